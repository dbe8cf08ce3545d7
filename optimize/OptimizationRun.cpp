#include "optimize/OptimizationRun.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "Version.h"
#include "analysis/AnalyzerClasses.h"
#include "analysis/HotSpots.h"
#include "base/Arithmetic.h"
#include "base/Text.h"
#include "optimize/CallTracking.h"
#include "optimize/LineCutter.h"
#include "optimize/LiteralScanner.h"
#include "optimize/Patterns.h"
#include "optimize/ReferenceFile.h"
#include "optimize/TraceGrammar.h"

std::string MessageLine(const RunMessage& message) {
    std::string line = message.text;
    if (!message.path.empty()) line += " '" + message.path + "'";
    if (!message.reason.empty()) line += ": " + message.reason;
    return line;
}

std::string BoxText(const RunMessage& message) {
    for (const RunMessage* fixed : {&kCannotOpenInput, &kCannotOpenOutput, &kCannotCreateFile})
        if (message.text == fixed->text) return message.text;
    return MessageLine(message);
}

std::string ReportSuffix(const std::string& setting, std::string_view defaultSuffix) {
    return setting.empty() ? std::string(defaultSuffix) : setting;
}

void ApplyUsedSuffixes(const RunOutcome& outcome, ExtraSettings& extra) {
    if (!outcome.usedFuncAddText.empty()) extra.FuncAddText = outcome.usedFuncAddText;
    if (!outcome.usedSQLsAddText.empty()) extra.SQLsAddText = outcome.usedSQLsAddText;
}

size_t ReportNamePlace(const std::string& outputPath) {
    // The file part starts after the last folder separator (npos + 1 is 0).
    const size_t fileStart = outputPath.find_last_of("\\/:") + 1;
    if (outputPath.size() - fileStart < 4) return outputPath.size();
    return outputPath.size() - 4;
}

std::string ReportFileName(const std::string& outputPath, const std::string& suffix) {
    const size_t at = ReportNamePlace(outputPath);
    return outputPath.substr(0, at) + suffix + outputPath.substr(at);
}

std::string ReportFileNameEndingIn(const std::string& outputPath, std::string_view ending) {
    return outputPath.substr(0, ReportNamePlace(outputPath)) + std::string(ending);
}

int64_t RoundedSeconds(int64_t ms) { return DivideRoundingToEven(ms, 1000); }

namespace {

// What one scan of a line finds; the steps look only at lines that hold
// their marker.
enum LineTags : uint32_t {
    kTagCall = 1u << 0,
    kTagReturn = 1u << 1,
    kTagSelect = 1u << 2,
    kTagFetch = 1u << 3,
    kTagDumpFrame = 1u << 4,
    kTagDumpStart = 1u << 5,
    kTagTextFrom = 1u << 6,
    kTagPattern = 1u << 7,
};

// Whole percent of done / total, halves to the even neighbour, at most 100.
int Percentage(int64_t done, int64_t total) {
    if (total <= 0 || done >= total) return 100;
    return static_cast<int>(DivideRoundingToEven(done * 100, total));
}

RunMessage CannotWrite(const std::string& path, std::string reason = {}) {
    return {"Cannot write to", "Error", path, std::move(reason)};
}
const RunMessage kCannotReadInput{"Cannot read input file", "Error", {}, {}};
const RunMessage kInputShrank{kCannotReadInput.text, kCannotReadInput.caption, {}, "it got shorter while it was read"};

RunMessage About(RunMessage message, const std::string& path) {
    message.path = path;
    return message;
}

// A line as it goes out: removing the module field joins two pieces.
struct OutputText {
    std::string_view head;
    std::string_view tail;

    void RemovePrefix(size_t count) {
        const size_t fromHead = std::min(count, head.size());
        head.remove_prefix(fromHead);
        tail.remove_prefix(std::min(count - fromHead, tail.size()));
    }
};

// One file of the run with the name the user sees in messages.
struct RunFile {
    std::string path;
    std::unique_ptr<OutputStream> stream;

    explicit operator bool() const { return stream != nullptr; }
};

class OptimizationPass {
public:
    OptimizationPass(const OptimizeOptions& options, const ExtraSettings& extra,
                     const RunEnvironment& environment, const RunObserver& observer)
        : options_(options),
          extra_(extra),
          files_(environment.files ? *environment.files : RealFileSystem()),
          environment_(environment),
          observer_(observer),
          today_(environment.today ? *environment.today : TodayDayNumber()) {}

    RunOutcome Run();

private:
    bool OpenInput();
    bool LoadPatterns();
    bool NamesAvoidInput();
    bool CreateOutput();
    void CreateReportFiles();
    void CreateHotSpotFiles();
    RunFile CreateResultFile(const std::string& path);
    RunMessage Unmade(const std::string& path) const;
    void StartState(std::string_view sample);
    void Pass(LineCutter& cutter);
    void HandleLine(LineCutter::Line& line);
    void PrepareScanner(std::string_view sample);
    void AnalyseLine(std::string_view line, uint32_t tags);
    std::string_view ApplyDumpStep(std::string_view line, uint32_t& tags);
    bool MeetsStartTime(std::string_view line) const;
    OutputText RemoveTimeAndModule(std::string_view line, const LineCutter::Line& cut) const;
    void WriteLine(const OutputText& text, const LineCutter::Line& line);
    void ShowProgress(int64_t bytesRead);
    void ReadAndWrite();
    void FailToRead();
    RunMessage OutOfMemory(size_t window);
    void FinishReports();
    void WriteReport(RunFile& file, bool functions);
    void CountAnalysed();
    void WriteHotSpots();
    void WriteWhole(RunFile& file, const std::function<bool(const HotSpotSink&)>& write);
    void CloseAll();
    void PutResultsInPlace();
    void Fail(RunMessage message);
    bool Failed() const { return outcome_.status == RunStatus::Failed; }

    const OptimizeOptions& options_;
    const ExtraSettings& extra_;
    FileSystemAccess& files_;
    const RunEnvironment& environment_;
    const RunObserver& observer_;
    const double today_;

    RunOutcome outcome_;
    std::unique_ptr<InputStream> input_;
    PatternList patterns_;
    LiteralScanner scanner_;  // markers, start text and patterns
    RunFile output_;
    RunFile funcsReport_;
    RunFile sqlReport_;
    std::unique_ptr<ReferenceFile> referenceFile_;
    bool referenceEnded_ = false;  // later offsets no longer fit its records
    RunFile hotSpotsPage_;
    RunFile hotSpotsFunctionsCsv_;
    RunFile hotSpotsStatementsCsv_;
    std::vector<std::string> createdFiles_;
    std::string unmadeReason_;  // why the last result file could not be created

    // Run state.
    TraceTime firstTime_;
    TraceTime lastTime_;
    bool waitingForTime_ = false;
    bool waitingForText_ = false;
    bool inDump_ = false;
    int frameCount_ = 0;
    int progressCounter_ = 0;
    std::string progressText_;
    int64_t capBytes_ = 0;
    int64_t outputBytes_ = 0;
    std::optional<int> timeFromSeconds_;
    std::string scratch_;  // a line rewritten by the dump step

    // The analyses of the run and the call tracking.
    Analyzer analyzer_;
    // Without the functions report the SQL report still needs the function
    // the trace is in: the tracker then only follows the levels. The
    // hot-spot page needs the analysis all the same.
    CallTracker callTracker_{options_.FunctionHierarchy || options_.HotSpotsReport ? &analyzer_ : nullptr, today_};
    // The hot-spot analysis, while its page is written. It needs both
    // analyses, which then also run for a report that is off; what they
    // find for it must not move the reports' end of the trace.
    std::unique_ptr<HotSpotRecorder> hotSpots_;
    TraceTime unreportedTime_;
    int64_t bytesCut_ = 0;  // the bytes of the lines the pass read
};

// The results are written under temporary names and put in place only when
// the run completes: a run that fails, runs out of memory or is interrupted
// leaves the earlier results as they were.
RunOutcome OptimizationPass::Run() {
    outcome_.status = RunStatus::Completed;
    try {
        ReadAndWrite();
    } catch (const std::bad_alloc&) {
        Fail(OutOfMemory(0));
    }
    CloseAll();
    if (outcome_.status == RunStatus::Completed || outcome_.status == RunStatus::EmptyInput) PutResultsInPlace();
    return outcome_;
}

void OptimizationPass::ReadAndWrite() {
    if (!OpenInput()) return;
    if (!LoadPatterns() || !NamesAvoidInput() || !CreateOutput()) return;
    CreateReportFiles();

    LineCutter cutter(*input_, environment_.windowSize ? environment_.windowSize
                                                       : LineCutter::kDefaultWindow);
    if (!cutter.Start()) {
        // Nothing to read is an empty input only when nothing failed before
        // and the input was empty when opened; a trace that had bytes then
        // has shrunk.
        if (cutter.ReadFailed()) {
            FailToRead();
        } else if (!Failed() && input_->Size() > 0) {
            Fail(About(kInputShrank, options_.inputPath));
        } else if (!Failed()) {
            outcome_.status = RunStatus::EmptyInput;
        }
        return;
    }
    capBytes_ = static_cast<int64_t>(options_.maxSizeKB) * 1024;
    try {
        StartState(cutter.Unread());
        cutter.SetScanner(&scanner_);
        Pass(cutter);
    } catch (const std::bad_alloc&) {
        Fail(OutOfMemory(cutter.WindowCapacity()));
        return;
    }
    outcome_.bytesRead = cutter.BytesRead();
    bytesCut_ = cutter.BytesCut();
    if (!Failed() && cutter.ReadFailed()) FailToRead();

    const bool capped = capBytes_ > 0 && outputBytes_ > capBytes_;
    if (!Failed() && !capped && cutter.BytesRead() < input_->Size()) {
        Fail(About(kInputShrank, options_.inputPath));
    }
    outcome_.capReached = capped && (!cutter.Unread().empty() || cutter.BytesRead() < input_->Size());
    outcome_.startTimeMet = !waitingForTime_;
    outcome_.startTextMet = !waitingForText_;
    if (!Failed()) FinishReports();
    if (observer_.Progress) observer_.Progress(100, "");
}

void OptimizationPass::FailToRead() {
    if (input_->Shrank()) {
        Fail(About(kInputShrank, options_.inputPath));
        return;
    }
    RunMessage message = About(kCannotReadInput, options_.inputPath);
    message.reason = input_->FailureReason();
    Fail(message);
}

// Names what filled the memory: the read window grows with the longest line,
// the analyses with the distinct functions and statements of the trace.
RunMessage OptimizationPass::OutOfMemory(size_t window) {
    const size_t functions = analyzer_.FunctionList ? analyzer_.FunctionList->size() : 0;
    const size_t statements = analyzer_.SqlList ? analyzer_.SqlList->size() : 0;
    analyzer_.FreeAnalysisLists();
    scratch_ = {};
    constexpr size_t kMiB = 1024 * 1024;
    if (window > 64 * kMiB) {
        return {"Not enough memory", "Error", options_.inputPath,
                "it holds a line of more than " + std::to_string(window / 2 / kMiB) + " MB"};
    }
    return {"Not enough memory", "Error", options_.inputPath,
            "the analyses held " + std::to_string(functions) + " distinct business functions and " +
                std::to_string(statements) + " distinct statements"};
}

bool OptimizationPass::OpenInput() {
    input_ = files_.OpenInput(options_.inputPath);
    if (input_) return true;
    outcome_.status = RunStatus::InputNotOpened;
    outcome_.error = About(kCannotOpenInput, options_.inputPath);
    outcome_.error.reason = files_.LastFailure();
    return false;
}

// Loaded before any file is created, so that a missing list replaces no
// earlier results.
bool OptimizationPass::LoadPatterns() {
    if (!options_.ExcludeNonsence) return true;
    std::optional<PatternList> list = LoadPatternList(environment_.patternFiles);
    if (list) {
        patterns_ = std::move(*list);
        return true;
    }
    std::string tried;
    for (const std::string& path : environment_.patternFiles) tried += "\r\n" + path;
    Fail({"Cannot load the list of irrelevant lines from:" + tried, "Error", {}, {}});
    return false;
}

// Creating a result file over the input would destroy the trace.
bool OptimizationPass::NamesAvoidInput() {
    std::vector<std::string> names{options_.outputPath};
    if (options_.FunctionHierarchy)
        names.push_back(ReportFileName(options_.outputPath, ReportSuffix(options_.FuncAddText, kDefaultFuncAddText)));
    if (options_.SQLList)
        names.push_back(ReportFileName(options_.outputPath, ReportSuffix(options_.SQLsAddText, kDefaultSQLsAddText)));
    if (options_.BuildRefFile) names.push_back(ReferenceFileName(options_.outputPath));
    if (options_.HotSpotsReport) {
        names.push_back(ReportFileNameEndingIn(options_.outputPath, kHotSpotsPageEnding));
        if (options_.HotSpotsCsv) {
            names.push_back(ReportFileNameEndingIn(options_.outputPath, kHotSpotsFunctionsCsvEnding));
            names.push_back(ReportFileNameEndingIn(options_.outputPath, kHotSpotsStatementsCsvEnding));
        }
    }
    for (const std::string& name : names) {
        if (files_.SameFile(name, options_.inputPath)) {
            outcome_.status = RunStatus::OutputNotCreated;
            outcome_.error = About(kCannotOpenOutput, name);
            outcome_.error.reason = "it is the input file";
            return false;
        }
    }
    return true;
}

bool OptimizationPass::CreateOutput() {
    output_.path = options_.outputPath;
    output_.stream = files_.CreateOutput(options_.outputPath);
    if (output_) {
        createdFiles_.push_back(output_.path);
        outcome_.results.outputFile = output_.path;
        return true;
    }
    outcome_.status = RunStatus::OutputNotCreated;
    outcome_.error = About(kCannotOpenOutput, options_.outputPath);
    outcome_.error.reason = files_.LastFailure();
    return false;
}

// A result file that would be one created before it in this run (an output
// name ending in "r", equal suffixes) is not created: it would overwrite it.
RunFile OptimizationPass::CreateResultFile(const std::string& path) {
    RunFile file{path, nullptr};
    unmadeReason_.clear();
    for (const std::string& earlier : createdFiles_) {
        if (files_.SameFile(path, earlier)) {
            unmadeReason_ = "it is the name of " + earlier + ", written by this run";
            return file;
        }
    }
    file.stream = files_.CreateOutput(path);
    if (file) {
        createdFiles_.push_back(path);
    } else {
        unmadeReason_ = files_.LastFailure();
    }
    return file;
}

RunMessage OptimizationPass::Unmade(const std::string& path) const {
    RunMessage message = About(kCannotCreateFile, path);
    message.reason = unmadeReason_;
    return message;
}

void OptimizationPass::CreateReportFiles() {
    bool ok = true;
    RunMessage problem = kCannotCreateFile;  // for the file that could not be created
    if (options_.FunctionHierarchy) {
        outcome_.usedFuncAddText = ReportSuffix(options_.FuncAddText, kDefaultFuncAddText);
        funcsReport_ = CreateResultFile(ReportFileName(options_.outputPath, outcome_.usedFuncAddText));
        ok = static_cast<bool>(funcsReport_);
        if (ok) outcome_.results.funcsFile = funcsReport_.path;
        if (!ok) problem = Unmade(funcsReport_.path);
    }
    if (ok && options_.SQLList) {
        outcome_.usedSQLsAddText = ReportSuffix(options_.SQLsAddText, kDefaultSQLsAddText);
        sqlReport_ = CreateResultFile(ReportFileName(options_.outputPath, outcome_.usedSQLsAddText));
        ok = static_cast<bool>(sqlReport_);
        if (ok) outcome_.results.sqlsFile = sqlReport_.path;
        if (!ok) problem = Unmade(sqlReport_.path);
    }
    if (ok && options_.BuildRefFile) {
        const std::string name = ReferenceFileName(options_.outputPath);
        RunFile file = CreateResultFile(name);
        ok = static_cast<bool>(file);
        if (!ok) problem = Unmade(name);
        if (ok) {
            referenceFile_ = std::make_unique<ReferenceFile>(std::move(file.stream), options_.inputAsTyped);
            if (referenceFile_->HeaderWritten()) {
                outcome_.referenceFile = name;
            } else {
                Fail(CannotWrite(name, referenceFile_->FailureReason()));
            }
        }
    }
    if (!ok && observer_.Problem) observer_.Problem(problem);
    if (options_.HotSpotsReport) CreateHotSpotFiles();
}

// A hot-spot file that cannot be created is named to the user; without the
// page nothing of it is written, without a CSV file the rest is.
void OptimizationPass::CreateHotSpotFiles() {
    const auto create = [this](std::string_view ending) {
        RunFile file = CreateResultFile(ReportFileNameEndingIn(options_.outputPath, ending));
        if (!file && observer_.Problem) observer_.Problem(Unmade(file.path));
        return file;
    };
    hotSpotsPage_ = create(kHotSpotsPageEnding);
    if (!hotSpotsPage_) return;
    outcome_.results.hotSpotsFile = hotSpotsPage_.path;
    if (options_.HotSpotsCsv) {
        hotSpotsFunctionsCsv_ = create(kHotSpotsFunctionsCsvEnding);
        hotSpotsStatementsCsv_ = create(kHotSpotsStatementsCsvEnding);
        for (const RunFile* file : {&hotSpotsFunctionsCsv_, &hotSpotsStatementsCsv_})
            if (*file) outcome_.hotSpotsCsvFiles.push_back(file->path);
    }
    hotSpots_ = std::make_unique<HotSpotRecorder>();
    analyzer_.SetListener(hotSpots_.get());
}

void OptimizationPass::StartState(std::string_view sample) {
    waitingForTime_ = !options_.timeFrom.empty() && options_.timeFrom != "00:00:00";
    waitingForText_ = !options_.textFrom.empty();
    timeFromSeconds_ = ClockSeconds(options_.timeFrom);
    PrepareScanner(sample);
}

// Only what this run's steps look for is scanned for. The first part of the
// trace shows which bytes of each text are rare enough to look for first.
void OptimizationPass::PrepareScanner(std::string_view sample) {
    if (options_.FunctionHierarchy || sqlReport_ || hotSpots_) {
        scanner_.Add(kCallMarker, kTagCall);
        scanner_.Add(kReturnMarker, kTagReturn);
    }
    if (sqlReport_ || hotSpots_) {
        scanner_.Add(kSqlSelectMarker, kTagSelect);
        scanner_.Add(kFetchedMarker, kTagFetch);
        scanner_.Add(kNoMoreDataMarker, kTagFetch);
    }
    if (options_.ExcludeDumping) {
        scanner_.Add(kDumpFrameMarker, kTagDumpFrame);
        scanner_.Add(kDumpStartMarker, kTagDumpStart);
    }
    if (waitingForText_) scanner_.Add(options_.textFrom, kTagTextFrom);
    for (const std::string& pattern : patterns_) scanner_.Add(pattern, kTagPattern);
    scanner_.Build(sample);
}

void OptimizationPass::Pass(LineCutter& cutter) {
    LineCutter::Line line;
    while (!Failed() && cutter.Next(line)) {
        HandleLine(line);
        ++outcome_.linesCut;
        ShowProgress(cutter.BytesRead());
        if (capBytes_ > 0 && outputBytes_ > capBytes_) break;
    }
}

void OptimizationPass::HandleLine(LineCutter::Line& cut) {
    std::string_view line = cut.view();
    if (!firstTime_.IsSet()) {
        firstTime_ = ParseTraceTime(line, today_);
        lastTime_ = firstTime_;
    }
    uint32_t tags = cut.tags;
    if (hotSpots_) hotSpots_->Line(line, cut.number, cut.offset);
    AnalyseLine(line, tags);

    if (options_.ExcludeDumping) line = ApplyDumpStep(line, tags);
    if (tags & kTagPattern) return;
    if (line.empty()) return;

    if (waitingForTime_ && MeetsStartTime(line)) waitingForTime_ = false;
    if (waitingForText_ && (tags & kTagTextFrom)) waitingForText_ = false;
    if (waitingForTime_ || waitingForText_) return;

    if (!IsTimedLine(line)) {
        WriteLine({line, {}}, cut);
        return;
    }
    OutputText text = RemoveTimeAndModule(line, cut);
    // A stamped line keeps hh:mm:ss.mmm but loses the month and day in front.
    if (!options_.ExcludeTime) text.RemovePrefix(7);
    WriteLine(text, cut);
}

// The analyses see every line before any filter.
void OptimizationPass::AnalyseLine(std::string_view line, uint32_t tags) {
    // Business-function calls and returns: the call tracking follows the
    // levels and hands them to the analysis; the call log goes into the
    // functions report while ExportAllFuncCalls is set.
    if ((options_.FunctionHierarchy || sqlReport_ || hotSpots_) && (tags & (kTagCall | kTagReturn))) {
        OutputStream* callLog = options_.ExportAllFuncCalls && funcsReport_ ? funcsReport_.stream.get() : nullptr;
        TraceTime& analysedTime = options_.FunctionHierarchy ? lastTime_ : unreportedTime_;
        if (((tags & kTagCall) && !callTracker_.CallStep(line, analysedTime, callLog)) ||
            ((tags & kTagReturn) && !callTracker_.ReturnStep(line, analysedTime, callLog))) {
            Fail(CannotWrite(funcsReport_.path, callLog->FailureReason()));
            return;
        }
    }

    // SQL statements come after the call and return steps, so that a fetch
    // is charged to the function the trace is in once this line is read.
    // A line with neither a statement nor a fetch result changes nothing there.
    if ((sqlReport_ || hotSpots_) && (tags & (kTagSelect | kTagFetch))) {
        // The scan found the texts exactly; the steps need not search again.
        const SqlLineMarks marks{(tags & kTagSelect) != 0, (tags & kTagFetch) != 0};
        if (auto start = analyzer_.FollowSqlProtocol(line, callTracker_.CurrentFunction(), extra_,
                                                     options_.SQL_DetailStatements, today_, marks);
            start && sqlReport_)
            lastTime_ = *start;
    }
}

// `tags` follow the line: a rewritten start line is scanned again.
std::string_view OptimizationPass::ApplyDumpStep(std::string_view line, uint32_t& tags) {
    if (tags & kTagDumpFrame) {
        if (!inDump_) {
            inDump_ = true;
            frameCount_ = 1;
        } else if (++frameCount_ >= 4) {
            inDump_ = false;
        }
        return {};
    }
    if (!inDump_) return line;
    if (!(tags & kTagDumpStart) || frameCount_ != 1) return {};
    const size_t at = line.find(kDumpStartMarker);
    scratch_.assign(line.substr(0, at));
    scratch_.append(kDumpSuppressedWord);
    scratch_.append(line.substr(at + kDumpStartWord.size()));
    tags = scanner_.ScanCopy(scratch_);
    return scratch_;
}

// The start time is met by the first stamped line whose time of day is at or
// after it and less than 12 hours later on the 24-hour clock, so that a gap
// in the stamps, a trace that starts later, or one that runs past midnight
// does not hold the output back for good. Texts that are no valid clock time
// are compared as they stand.
bool OptimizationPass::MeetsStartTime(std::string_view line) const {
    if (!IsTimedLine(line)) return false;
    const std::string_view text = TimeOfDayText(line);
    const std::optional<int> lineSeconds = ClockSeconds(text);
    if (!lineSeconds || !timeFromSeconds_) return text == options_.timeFrom;
    const int ahead = ((*lineSeconds - *timeFromSeconds_) % 86400 + 86400) % 86400;
    return ahead < 43200;
}

// A rewrite that needs a separator the line lacks leaves it unchanged.
OutputText OptimizationPass::RemoveTimeAndModule(std::string_view line, const LineCutter::Line& cut) const {
    if (!options_.ExcludeTime && !options_.ExcludeModule) return {line, {}};
    // The cutter noted the TABs of the line as read; a rewritten line is searched.
    const Separators seps = line.data() == cut.text ? SeparatorsFromTabs(line, cut.firstTab, cut.secondTab)
                                                    : FindSeparators(line);
    if (options_.ExcludeTime && options_.ExcludeModule) {
        if (seps.secondSep < 0) return {line, {}};
        return {line.substr(std::min<size_t>(line.size(), static_cast<size_t>(seps.secondSep) + 3)), {}};
    }
    if (options_.ExcludeTime) {
        if (seps.firstSep < 0) return {line, {}};
        return {line.substr(static_cast<size_t>(seps.firstSep) + 1), {}};
    }
    // Module removed, time kept: the second separator itself stays.
    if (seps.secondSep < 0) return {line, {}};
    return {line.substr(0, static_cast<size_t>(seps.firstSep)),
            line.substr(static_cast<size_t>(seps.secondSep))};
}

void OptimizationPass::WriteLine(const OutputText& text, const LineCutter::Line& cut) {
    OutputStream& out = *output_.stream;
    if (!out.WritePieces(text.head, text.tail, kCrLf)) {
        Fail(CannotWrite(output_.path, out.FailureReason()));
        return;
    }
    outputBytes_ += static_cast<int64_t>(text.head.size() + text.tail.size() + kCrLf.size());
    ++outcome_.linesWritten;
    if (!referenceFile_ || referenceEnded_) return;
    switch (referenceFile_->AppendRecord(cut.offset, cut.number)) {
        case ReferenceFile::Append::Written:
            break;
        case ReferenceFile::Append::DoesNotFit:
            // Its 32-bit fields cannot hold later offsets; a wrong offset would
            // point the user to the wrong place, so the file ends here.
            outcome_.notices.push_back(
                {"The reference file ends at line " + std::to_string(outcome_.linesWritten - 1) +
                     " of the optimized log",
                 "Information", outcome_.referenceFile, "later input offsets do not fit its 32-bit records"});
            referenceEnded_ = true;
            break;
        case ReferenceFile::Append::Failed:
            Fail(CannotWrite(outcome_.referenceFile, referenceFile_->FailureReason()));
            break;
    }
}

void OptimizationPass::ShowProgress(int64_t bytesRead) {
    if (++progressCounter_ <= 500) return;
    progressCounter_ = 0;
    const int percent = Percentage(bytesRead, input_->Size());
    std::string text = "  " + std::to_string(percent) + "%";
    if (text == progressText_) return;
    progressText_ = std::move(text);
    if (observer_.Progress) observer_.Progress(percent, progressText_);
}

void OptimizationPass::FinishReports() {
    // Stamps carry no date: a trace that runs past midnight would otherwise
    // report a negative span.
    outcome_.totalTraceMs = DurationMs(firstTime_, lastTime_);
    outcome_.TotalTraceSeconds = static_cast<double>(outcome_.totalTraceMs) / 1000.0;
    if (funcsReport_ && options_.ExportFuncSummary)
        WriteReport(funcsReport_, true);
    if (sqlReport_) WriteReport(sqlReport_, false);
    if (hotSpots_) WriteHotSpots();
    CountAnalysed();
    analyzer_.FreeAnalysisLists();
}

void OptimizationPass::CountAnalysed() {
    outcome_.firstStamp = firstTime_;
    outcome_.lastStamp = lastTime_;
    analyzer_.ApplyQueuedCalls();
    if (analyzer_.FunctionList) {
        for (const auto& function : *analyzer_.FunctionList) {
            outcome_.functionCalls += function->Calls;
            if (function->Calls > 0) ++outcome_.functionsCalled;
        }
    }
    if (analyzer_.SqlList) {
        for (const auto& statement : *analyzer_.SqlList) outcome_.statementRuns += statement->Calls;
        outcome_.statementKeys = static_cast<int64_t>(analyzer_.SqlList->size());
    }
}

void OptimizationPass::WriteHotSpots() {
    const HotSpotReport report = hotSpots_->Report(analyzer_);
    // The lines read, which a size cap or a trace that grows may make fewer than the file's.
    const HotSpotTrace trace{options_.inputPath, bytesCut_, outcome_.linesCut, "Sifteron " SIFTERON_VERSION};
    WriteWhole(hotSpotsPage_, [&](const HotSpotSink& put) { return WriteHotSpotsPage(report, trace, put); });
    if (hotSpotsFunctionsCsv_)
        WriteWhole(hotSpotsFunctionsCsv_, [&](const HotSpotSink& put) { return WriteHotSpotFunctionsCsv(report, put); });
    if (hotSpotsStatementsCsv_)
        WriteWhole(hotSpotsStatementsCsv_, [&](const HotSpotSink& put) { return WriteHotSpotStatementsCsv(report, put); });
    outcome_.hotSpots = LeadersOf(report);
}

void OptimizationPass::WriteWhole(RunFile& file, const std::function<bool(const HotSpotSink&)>& write) {
    OutputStream& out = *file.stream;
    if (!write([&out](std::string_view piece) { return out.Write(piece.data(), piece.size()); }))
        Fail(CannotWrite(file.path, out.FailureReason()));
}

// The report's text, block by block as it is built, then the closing
// total-time line (no line end after it).
void OptimizationPass::WriteReport(RunFile& file, bool functions) {
    OutputStream& out = *file.stream;
    const auto put = [&out](std::string_view piece) { return out.Write(piece.data(), piece.size()); };
    const bool written = functions ? analyzer_.WriteFunctionsReport(extra_, outcome_.TotalTraceSeconds, put)
                                   : analyzer_.WriteSqlReport(extra_, outcome_.TotalTraceSeconds, put);
    const std::string closing =
        "\r\n\r\nTotal processing time: " + std::to_string(RoundedSeconds(outcome_.totalTraceMs)) + " sec";
    if (!written || !out.Write(closing)) Fail(CannotWrite(file.path, out.FailureReason()));
}

// Closes every file; the results stay under their temporary names until
// PutResultsInPlace, and are removed with their streams otherwise.
void OptimizationPass::CloseAll() {
    input_.reset();
    auto close = [this](RunFile& file) {
        if (file && !file.stream->Close() && !Failed()) Fail(CannotWrite(file.path, file.stream->FailureReason()));
    };
    close(output_);
    close(funcsReport_);
    close(sqlReport_);
    close(hotSpotsPage_);
    close(hotSpotsFunctionsCsv_);
    close(hotSpotsStatementsCsv_);
    if (referenceFile_ && !referenceFile_->Close() && !Failed())
        Fail(CannotWrite(outcome_.referenceFile, referenceFile_->FailureReason()));
}

// The optimized log first, then the reports, the reference file and the
// hot-spot files; the first that cannot be put in place ends the run, and
// the rest are removed.
void OptimizationPass::PutResultsInPlace() {
    auto commit = [this](RunFile& file) {
        if (file && !Failed() && !file.stream->Commit()) Fail(CannotWrite(file.path, file.stream->FailureReason()));
    };
    commit(output_);
    commit(funcsReport_);
    commit(sqlReport_);
    if (referenceFile_ && !Failed() && !referenceFile_->Commit())
        Fail(CannotWrite(outcome_.referenceFile, referenceFile_->FailureReason()));
    commit(hotSpotsPage_);
    commit(hotSpotsFunctionsCsv_);
    commit(hotSpotsStatementsCsv_);
}

void OptimizationPass::Fail(RunMessage message) {
    outcome_.status = RunStatus::Failed;
    outcome_.error = std::move(message);
}

}  // namespace

RunOutcome RunOptimization(const OptimizeOptions& options, const ExtraSettings& extra,
                           const RunEnvironment& environment, const RunObserver& observer) {
    return OptimizationPass(options, extra, environment, observer).Run();
}
