// The whole optimization pass on arbitrary bytes. Every option, the size cap,
// the start time and text, the report suffixes, the names, the pattern list,
// the read window and the size of each read are drawn from the input; so are
// faults of the files (a write or a close refused, a read error, an input
// that shrank) and an input that grew. The files live in memory.
//
// Each input runs twice, the second time with a window that holds all of it,
// whole reads and no faults: without faults both runs must write the same
// bytes, since lines, offsets and line numbers never depend on buffering.
// The lines written are also checked against a plain reading of the input.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/PlainReading.h"
#include "optimize/OptimizationRun.h"
#include "optimize/Patterns.h"
#include "optimize/ReferenceFile.h"
#include "optimize/TraceGrammar.h"

namespace {

// A fixed day for the run environment, so both runs of an input see the same date.
constexpr double kToday = 46000.0;
const std::string kInputName = "jdedebug.log";
// One pattern file for the whole fuzzer process, rewritten before the runs of each input, so both
// runs of an input read the same list.
const ScratchFile patternFile("irrelevant.txt");

// Where the files of one run fail; SIZE_MAX: never.
struct Faults {
    size_t writableBytes = SIZE_MAX;  // over all outputs: then the disk is full
    size_t failingClose = SIZE_MAX;   // the n-th created file cannot be closed
    size_t readableBytes = SIZE_MAX;  // then a read error
    int64_t claimedExtra = 0;         // the size at opening exceeds the bytes by this (below 0: it grew)
};

// An in-memory result file; open turns false at its first Close, and a Write after that breaks a
// promise.
struct MemoryFile {
    std::string bytes;
    bool open = true;
};

// Serves the pass's file access from memory. Only kInputName opens, and it reads the trace. Each
// created output is kept in files_ by name and in order_ by creation. The faults are applied by
// byte counts over all outputs and by creation index.
class MemoryFiles final : public FileSystemAccess {
public:
    MemoryFiles(std::string_view input, size_t readChunk, Faults faults)
        : input_(input), chunk_(readChunk), faults_(faults) {}

    std::unique_ptr<InputStream> OpenInput(const std::string& path) override {
        if (path != kInputName) return nullptr;
        // Open at most once at a time: the Input's destructor clears the flag, and Run requires it
        // clear once the run returns.
        Require(!inputOpen_, "the input is opened once");
        inputOpen_ = true;
        return std::make_unique<Input>(*this);
    }

    std::unique_ptr<OutputStream> CreateOutput(const std::string& path) override {
        Require(path != kInputName, "the input is never created over");
        Require(files_.count(path) == 0, "no result file is created twice in a run", path);
        // An empty path passes the duplicate check, since files_ never holds it, but creates
        // nothing, and the pass gets a null stream.
        if (path.empty()) return nullptr;
        files_[path] = MemoryFile{};
        order_.push_back(path);
        // The index counts creations from 0 and is compared with failingClose when the file
        // closes.
        return std::make_unique<Output>(*this, path, order_.size() - 1);
    }

    // Two names are the same file only when they are equal and name something that exists: the
    // input or an output already created.
    bool SameFile(const std::string& a, const std::string& b) override {
        return a == b && (a == kInputName || files_.count(a) != 0);
    }

    bool InputOpen() const { return inputOpen_; }
    const std::map<std::string, MemoryFile>& Files() const { return files_; }
    const std::set<std::string>& Refused() const { return refused_; }
    bool ReadRefused() const { return readRefused_; }
    const std::string* File(const std::string& name) const {
        const auto it = files_.find(name);
        return it == files_.end() ? nullptr : &it->second.bytes;
    }

private:
    class Input final : public InputStream {
    public:
        explicit Input(MemoryFiles& owner) : owner_(owner) {}
        ~Input() override { owner_.inputOpen_ = false; }

        // A positive claimedExtra reports more bytes than there are, as a file that shrank after
        // opening would; a negative one reports fewer, as one that grew would.
        int64_t Size() const override {
            return static_cast<int64_t>(owner_.input_.size()) + owner_.faults_.claimedExtra;
        }

        bool Read(char* buffer, size_t capacity, size_t& count) override {
            Require(capacity > 0, "a read asks for at least one byte");
            // Once the position reaches readableBytes, every read fails with no bytes; with
            // SIZE_MAX this never happens.
            if (position_ >= owner_.faults_.readableBytes) {
                owner_.readRefused_ = true;
                count = 0;
                return false;
            }
            // The count is the smallest of the caller's capacity, the chunk, what is left of the
            // trace and what is left before the read error. For example, capacity 4096, chunk 7
            // and 20 bytes left give 7. At the end of the trace the count is 0 and the read still
            // succeeds.
            count = std::min({capacity, owner_.chunk_, owner_.input_.size() - position_,
                              owner_.faults_.readableBytes - position_});
            std::copy_n(owner_.input_.data() + position_, count, buffer);
            position_ += count;
            return true;
        }

    private:
        MemoryFiles& owner_;
        size_t position_ = 0;
    };

    class Output final : public OutputStream {
    public:
        Output(MemoryFiles& owner, std::string name, size_t index)
            : owner_(owner), name_(std::move(name)), index_(index) {}
        ~Output() override { Close(); }

        bool Write(const char* data, size_t size) override {
            MemoryFile& file = owner_.files_.at(name_);
            Require(file.open, "nothing is written after a close", name_);
            // Bytes are counted over all outputs. A write that would pass writableBytes is refused
            // whole, nothing is appended and the file is marked refused. written_ never exceeds
            // writableBytes, so the subtraction cannot wrap.
            if (size > owner_.faults_.writableBytes - owner_.written_) {
                owner_.refused_.insert(name_);
                return false;
            }
            owner_.written_ += size;
            file.bytes.append(data, size);
            return true;
        }

        bool Close() override {
            MemoryFile& file = owner_.files_.at(name_);
            // A second close, called directly or by the destructor, succeeds without effect, so
            // only a file's first close can fail.
            if (!file.open) return true;
            file.open = false;
            // Only the output created at index failingClose fails to close, and it stays closed
            // all the same.
            if (index_ != owner_.faults_.failingClose) return true;
            owner_.refused_.insert(name_);
            return false;
        }

    private:
        MemoryFiles& owner_;
        std::string name_;
        size_t index_;
    };

    // A view of the caller's trace, which must outlive this object.
    std::string_view input_;
    size_t chunk_;
    Faults faults_;
    bool inputOpen_ = false;
    bool readRefused_ = false;
    size_t written_ = 0;
    std::map<std::string, MemoryFile> files_;
    std::vector<std::string> order_;
    std::set<std::string> refused_;
};

// Everything one run is given; the second run of an input copies it and changes only the window,
// the chunk and the faults.
struct RunSetup {
    OptimizeOptions options;
    ExtraSettings extra;
    std::string patterns;
    size_t windowSize = 0;
    size_t readChunk = SIZE_MAX;
    Faults faults;
};

// Names that reach every branch of the naming rules: report names that meet
// the input or each other, an output ending in "r", names shorter than four.
constexpr const char* kOutputNames[] = {"res_jdedebug.log", "out", "o.r", "jdedebug.log", "res.lor",
                                        "a", "x_funcs.log", "x.log"};
// Drawn separately for each report, so both reports can get the same suffix.
constexpr const char* kSuffixes[] = {"_funcs", "_SQLs", "", "_same", "r", "_funcs.log", ".log"};

std::string DrawText(FuzzedDataProvider& provider, std::string_view trace, size_t maxLength) {
    // Two of the four choices take raw bytes; the others give nothing or a piece of the trace.
    switch (provider.ConsumeIntegralInRange(0, 3)) {
        case 0: return {};
        case 1: return SliceOf(provider, trace, maxLength);
        default: return provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<size_t>(0, maxLength));
    }
}

std::string DrawTimeFrom(FuzzedDataProvider& provider, std::string_view trace) {
    // Five kinds of start time: midnight, none, a valid clock time, a time of day that
    // TimeOfDayText finds in a piece of the trace, or up to 9 raw bytes. In case 2, 3725 seconds
    // gives 01:02:05.
    switch (provider.ConsumeIntegralInRange(0, 4)) {
        case 0: return "00:00:00";
        case 1: return {};
        case 2: {
            const int seconds = provider.ConsumeIntegralInRange(0, 86399);
            return ZeroPad(seconds / 3600, 2) + ":" + ZeroPad(seconds / 60 % 60, 2) + ":" + ZeroPad(seconds % 60, 2);
        }
        case 3: {
            const std::string slice = SliceOf(provider, trace, 40);
            return std::string(TimeOfDayText(slice));
        }
        default: return provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<size_t>(0, 9));
    }
}

std::string DrawPatterns(FuzzedDataProvider& provider, std::string_view trace) {
    std::string list;
    const int count = provider.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        // Each pattern is a piece of the trace, so it often matches lines, and it ends with one of
        // the three line ends.
        list += SliceOf(provider, trace, 24);
        list += provider.PickValueInArray({"\r\n", "\n", "\r"});
    }
    return list;
}

Faults DrawFaults(FuzzedDataProvider& provider, size_t traceSize) {
    Faults faults;
    // An input whose first drawn bool is false gets no fault; any other gets exactly one fault
    // kind.
    if (!provider.ConsumeBool()) return faults;
    switch (provider.ConsumeIntegralInRange(0, 4)) {
        // With 0, the first write that holds a byte is refused; larger values cut the outputs at
        // any point up to about twice the trace.
        case 0: faults.writableBytes = provider.ConsumeIntegralInRange<size_t>(0, 2 * traceSize + 2000); break;
        // The index of a created file from 0 to 3; an index beyond the files the run creates makes
        // no close fail.
        case 1: faults.failingClose = provider.ConsumeIntegralInRange<size_t>(0, 3); break;
        // A value equal to the trace size still fails: once everything is read, the next read is
        // refused instead of returning 0 bytes.
        case 2: faults.readableBytes = provider.ConsumeIntegralInRange<size_t>(0, traceSize); break;
        case 3: faults.claimedExtra = provider.ConsumeIntegralInRange<int64_t>(1, 100000); break;
        // Not a fault: the trace grew after it was opened, as a client's does.
        default: faults.claimedExtra = -provider.ConsumeIntegralInRange<int64_t>(0, static_cast<int64_t>(traceSize)); break;
    }
    return faults;
}

RunSetup DrawSetup(FuzzedDataProvider& provider, std::string_view trace) {
    RunSetup setup;
    OptimizeOptions& o = setup.options;
    ExtraSettings& e = setup.extra;
    // The typed name is either the input name or 990 to 1010 'n's, which CheckReferenceFile cuts
    // to the header's room.
    o.inputAsTyped = provider.ConsumeBool() ? kInputName : std::string(provider.ConsumeIntegralInRange<size_t>(990, 1010), 'n');
    o.inputPath = kInputName;
    o.outputPath = provider.PickValueInArray(kOutputNames);
    o.ExcludeNonsence = provider.ConsumeBool();
    o.ExcludeTime = provider.ConsumeBool();
    o.ExcludeModule = provider.ConsumeBool();
    o.ExcludeDumping = provider.ConsumeBool();
    o.BuildRefFile = provider.ConsumeBool();
    o.FunctionHierarchy = provider.ConsumeBool();
    o.SQLList = provider.ConsumeBool();
    // Half the bool draws give 0, the others -2 to 6; the checks below treat only a value above 0
    // as a cap.
    o.maxSizeKB = provider.ConsumeBool() ? 0 : provider.ConsumeIntegralInRange<int32_t>(-2, 6);
    o.timeFrom = DrawTimeFrom(provider, trace);
    o.textFrom = DrawText(provider, trace, 20);
    // The report options are set alike in both structures, so the options and the extra settings
    // agree.
    o.FuncAddText = e.FuncAddText = provider.PickValueInArray(kSuffixes);
    o.SQLsAddText = e.SQLsAddText = provider.PickValueInArray(kSuffixes);
    o.ExportAllFuncCalls = e.ExportAllFuncCalls = provider.ConsumeBool();
    o.ExportFuncSummary = e.ExportFuncSummary = provider.ConsumeBool();
    o.SQL_DetailStatements = e.SQL_DetailStatements = provider.ConsumeBool();
    e.ExportCallFrom = provider.ConsumeBool();
    e.ExportCalledFuncs = provider.ConsumeBool();
    e.SuppressFastFunctions = provider.ConsumeBool();
    e.SQL_IgnoreSystemTables = provider.ConsumeBool();
    e.SQL_SuppressFast = provider.ConsumeBool();
    e.SQL_ShowCallFuncsList = provider.ConsumeBool();
    e.SQL_ShowNumOfRecs = provider.ConsumeBool();
    o.HotSpotsReport = provider.ConsumeBool();
    o.HotSpotsCsv = provider.ConsumeBool();
    setup.patterns = DrawPatterns(provider, trace);
    // Windows from 0 to 4096 bytes and chunks from 1 byte to unlimited vary the buffering; the
    // second run checks that this changes nothing.
    setup.windowSize = provider.PickValueInArray<size_t>({0, 1, 16, 17, 64, 1000, 4096});
    setup.readChunk = provider.PickValueInArray<size_t>({1, 2, 7, 100, 999, SIZE_MAX});
    setup.faults = DrawFaults(provider, trace.size());
    return setup;
}

// With SIFTERON_FUZZ_SHOW set, what a run was given: for reading a crash.
void Show(const RunSetup& setup) {
    if (!std::getenv("SIFTERON_FUZZ_SHOW")) return;
    const OptimizeOptions& o = setup.options;
    const ExtraSettings& e = setup.extra;
    std::fprintf(stderr,
                 "output=%s typed=%zu chars nonsense=%d time=%d module=%d dumping=%d ref=%d funcs=%d sql=%d cap=%d\n"
                 "timeFrom=[%s] textFrom=[%s] funcsSuffix=[%s] sqlSuffix=[%s] calls=%d summary=%d detail=%d\n"
                 "callFrom=%d called=%d suppressFast=%d ignoreSystem=%d sqlSuppress=%d callers=%d recs=%d\n"
                 "hotSpots=%d csv=%d\n"
                 "window=%zu chunk=%zu writable=%zu failingClose=%zu readable=%zu claimedExtra=%lld\npatterns=[%s]\n",
                 o.outputPath.c_str(), o.inputAsTyped.size(), o.ExcludeNonsence, o.ExcludeTime, o.ExcludeModule,
                 o.ExcludeDumping, o.BuildRefFile, o.FunctionHierarchy, o.SQLList, o.maxSizeKB, o.timeFrom.c_str(),
                 o.textFrom.c_str(), o.FuncAddText.c_str(), o.SQLsAddText.c_str(), o.ExportAllFuncCalls,
                 o.ExportFuncSummary, o.SQL_DetailStatements, e.ExportCallFrom, e.ExportCalledFuncs,
                 e.SuppressFastFunctions, e.SQL_IgnoreSystemTables, e.SQL_SuppressFast, e.SQL_ShowCallFuncsList,
                 e.SQL_ShowNumOfRecs, o.HotSpotsReport, o.HotSpotsCsv, setup.windowSize, setup.readChunk, setup.faults.writableBytes,
                 setup.faults.failingClose, setup.faults.readableBytes,
                 static_cast<long long>(setup.faults.claimedExtra), setup.patterns.c_str());
}

// What a run left behind: its outcome, each file's final bytes by name, the names whose write or
// close was refused, whether a read was refused, and every percentage reported.
struct RunResult {
    RunOutcome outcome;
    std::map<std::string, std::string> files;
    std::set<std::string> refused;
    bool readRefused = false;
    std::vector<int> percents;
};

RunResult Run(const RunSetup& setup, std::string_view trace) {
    // A fresh MemoryFiles for each run, so nothing the first run created is seen by the second.
    MemoryFiles files(trace, setup.readChunk, setup.faults);
    RunEnvironment environment;
    environment.files = &files;
    environment.patternFiles = {patternFile.Path()};
    environment.windowSize = setup.windowSize;
    environment.today = kToday;
    RunResult result;
    RunObserver observer;
    // The text is either empty or two blanks and the percentage, as 42 gives "  42%".
    observer.Progress = [&result](int percent, const std::string& text) {
        Require(text.empty() || text == "  " + std::to_string(percent) + "%", "the progress text shows the percentage");
        result.percents.push_back(percent);
    };
    // Any problem reported through the observer must be a file that could not be created.
    observer.Problem = [](const RunMessage& message) {
        Require(message.text == "Cannot create a file", "a problem during opening is a file that cannot be created",
                message.text);
    };
    ExtraSettings extra = setup.extra;
    result.outcome = RunOptimization(setup.options, extra, environment, observer);

    // Checked after RunOptimization returns: by then the Input's destructor has run and each
    // output has been closed, or a promise breaks.
    Require(!files.InputOpen(), "the input is closed at the end");
    for (const auto& [name, file] : files.Files()) {
        Require(!file.open, "every file is closed at the end", name);
        result.files[name] = file.bytes;
    }
    result.refused = files.Refused();
    result.readRefused = files.ReadRefused();
    return result;
}

// Lines end with CR LF, and nothing else in them ends a line.
void RequireCrLfLines(const std::string& text, const std::string& name) {
    // A CR as the last byte fails, as does an LF at index 0 or after any byte other than CR.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') Require(i + 1 < text.size() && text[i + 1] == '\n', "a CR is followed by LF", name);
        if (text[i] == '\n') Require(i > 0 && text[i - 1] == '\r', "an LF follows a CR", name);
    }
}

std::vector<std::string_view> SplitCrLfLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        // A last line without CR LF breaks the promise instead of being dropped.
        Require(end != std::string_view::npos, "the optimized log ends with a line end");
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// The lines a run writes when nothing but the pattern list and the start
// time and text hold lines back; nothing when other options decide too.
std::optional<std::vector<CutLine>> ExpectedWrittenLines(const RunSetup& setup, std::string_view trace) {
    const OptimizeOptions& o = setup.options;
    // Dumping exclusion and a positive cap also decide which lines are written, so no expectation
    // is built then.
    if (o.ExcludeDumping || o.maxSizeKB > 0) return std::nullopt;
    // Patterns count only with ExcludeNonsence, and an empty pattern matches nothing.
    const PatternList patterns = o.ExcludeNonsence ? ParsePatternList(setup.patterns) : PatternList{};
    bool waitingForText = !o.textFrom.empty();
    // "00:00:00" means no start time, just as an empty text does.
    bool waitingForTime = !o.timeFrom.empty() && o.timeFrom != "00:00:00";
    std::vector<CutLine> written;
    for (CutLine& line : CutLines(trace)) {
        // A line that began with a skipped control byte has no text and is never expected.
        if (line.text.empty()) continue;
        const bool irrelevant = std::any_of(patterns.begin(), patterns.end(), [&line](const std::string& pattern) {
            return !pattern.empty() && line.text.find(pattern) != std::string::npos;
        });
        if (irrelevant) continue;
        // Once a wait ends it never starts again. The time and the text are each met once, in
        // either order, and the line that meets the later one is the first written. Irrelevant
        // lines are dropped before they can end a wait.
        if (waitingForTime && MeetsStartTime(line.text, o.timeFrom)) waitingForTime = false;
        if (waitingForText && line.text.find(o.textFrom) != std::string::npos) waitingForText = false;
        if (!waitingForTime && !waitingForText) written.push_back(std::move(line));
    }
    return written;
}

int32_t ReadLittleEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Bytes at, at+1, at+2 and at+3 run from least to most significant: 01 02 00 00 reads 513.
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(value);
}

void CheckReferenceFile(const RunSetup& setup, const RunResult& run, std::string_view trace,
                        const std::vector<std::string_view>& lines) {
    const OptimizeOptions& o = setup.options;
    const std::string* bytes = nullptr;
    if (const auto it = run.files.find(run.outcome.referenceFile); it != run.files.end()) bytes = &it->second;
    // A reference file that was never created, or whose write or close was refused, is not
    // checked.
    if (!bytes || run.refused.count(run.outcome.referenceFile) != 0) return;
    // After the header, each record is 8 bytes: a 32-bit little-endian offset, then a line number.
    Require(bytes->size() >= kReferenceHeaderSize && (bytes->size() - kReferenceHeaderSize) % 8 == 0,
            "the reference file is a header and whole records");
    // At most kReferenceHeaderSize - 1 bytes of the typed name fit, so at least one zero byte
    // follows it in the header.
    const std::string named = o.inputAsTyped.substr(0, kReferenceHeaderSize - 1);
    Require(bytes->compare(0, named.size(), named) == 0 &&
                std::all_of(bytes->begin() + static_cast<long>(named.size()), bytes->begin() + kReferenceHeaderSize,
                            [](char c) { return c == '\0'; }),
            "the header holds the input name as typed, ended by zero bytes");
    const size_t records = (bytes->size() - kReferenceHeaderSize) / 8;
    // The header checks hold for any run; the record count and contents are checked only for a
    // completed one.
    if (run.outcome.status != RunStatus::Completed) return;
    Require(records == static_cast<size_t>(run.outcome.linesWritten) && records == lines.size(),
            "one record per written line");
    int64_t lastOffset = -1, lastNumber = -1;
    const std::optional<std::vector<CutLine>> expectedLines = ExpectedWrittenLines(setup, trace);
    if (expectedLines) Require(expectedLines->size() == records, "a record for every line that passes the filters");
    for (size_t r = 0; r < records; ++r) {
        const int32_t offset = ReadLittleEndian32(*bytes, kReferenceHeaderSize + 8 * r);
        const int32_t number = ReadLittleEndian32(*bytes, kReferenceHeaderSize + 8 * r + 4);
        Require(offset > lastOffset && number > lastNumber, "records go forward through the input");
        Require(static_cast<size_t>(offset) < trace.size() && number < run.outcome.linesCut,
                "records point into the input");
        if (expectedLines) {
            Require(static_cast<size_t>(offset) == (*expectedLines)[r].offset && number == (*expectedLines)[r].number,
                    "a record holds its line's offset and number", (*expectedLines)[r].text);
        }
        const size_t at = static_cast<size_t>(offset);
        // A line starts at byte 0, after a CR or LF, or at a NUL, which CutLines takes as ending
        // one line and starting the next.
        Require(at == 0 || trace[at] == '\0' || trace[at - 1] == '\r' || trace[at - 1] == '\n',
                "a record points at the start of a line");
        // Only without ExcludeDumping is each written line compared with its input line as Shown
        // renders it.
        if (!o.ExcludeDumping) {
            const std::string original = InputLineAt(trace, at);
            Require(lines[r] == Shown(original, o.ExcludeTime, o.ExcludeModule),
                    "the record's input line is the written line", original);
        }
        lastOffset = offset;
        lastNumber = number;
    }
}

// The number after `label` at the start of a report line, or -1.
long long NumberAfter(std::string_view line, std::string_view label) {
    if (!line.starts_with(label)) return -1;
    line.remove_prefix(label.size());
    long long value = 0;
    size_t digits = 0;
    // At most 12 digits are read, so the value fits in long long, and trailing text is ignored:
    // "7x" gives 7.
    while (digits < line.size() && digits < 12 && line[digits] >= '0' && line[digits] <= '9') {
        value = value * 10 + (line[digits++] - '0');
    }
    // When no digit follows the label right away, the result is -1, which the callers take as no
    // match.
    return digits == 0 ? -1 : value;
}

// The numbers of the report blocks keep their rules: a function listed was
// called, at levels 0 to 50; a statement's executions are its fetched and
// its not found ones.
void CheckReportNumbers(std::string_view report) {
    long long calls = -1;
    size_t pos = 0;
    while (pos < report.size()) {
        size_t end = report.find("\r\n", pos);
        if (end == std::string_view::npos) end = report.size();
        const std::string_view line = report.substr(pos, end - pos);
        pos = end + 2;
        if (const long long low = NumberAfter(line, "  Levels: "); low >= 0) {
            // A levels line reads low, a dash, then high: "  Levels: 2-5" gives 2 and 5.
            const long long high = NumberAfter(line.substr(line.find('-') + 1), "");
            Require(low <= high && high <= kMaxTrackedLevel, "levels run from 0 to 50", line);
        }
        // A callee's line reads "   Calls: <name> (..."; only a count stands alone.
        const bool countOnly = line.find_first_not_of("0123456789", 10) == std::string_view::npos;
        // The label is 10 characters, so countOnly means everything after it is digits. A line too
        // short for that also counts, but then NumberAfter gives -1.
        if (countOnly && NumberAfter(line, "   Calls: ") >= 0) {
            Require(NumberAfter(line, "   Calls: ") >= 1, "a listed function was called", line);
        }
        if (const long long n = NumberAfter(line, "        Calls: "); n >= 0) {
            Require(n >= 1, "a listed statement ran", line);
            // calls keeps the last statement's count for the Recs line that follows it.
            calls = n;
        }
        if (const long long fetched = NumberAfter(line, "         Recs: "); fetched >= 0) {
            const long long notFound = NumberAfter(line.substr(line.find(" / ") + 3), "");
            // For example, "         Recs: 3 / 2" after a count of 5 holds, since 3 + 2 = 5.
            Require(fetched + notFound == calls, "executions are the fetched and the not found", line);
        }
    }
}

void CheckReport(const RunResult& run, const std::string& name, bool summaryExpected) {
    const auto it = run.files.find(name);
    // A report with no name, one never created, or one whose write or close was refused is not
    // checked.
    if (name.empty() || it == run.files.end() || run.refused.count(name) != 0) return;
    RequireCrLfLines(it->second, name);
    // The closing total and the numbers are checked only on a completed run, and only when a
    // summary is expected.
    if (!summaryExpected || run.outcome.status != RunStatus::Completed) return;
    const size_t closing = it->second.rfind("Total processing time: ");
    // The last "Total processing time: " must exist, and the file must end in " sec".
    Require(closing != std::string::npos && it->second.ends_with(" sec"), "a report ends with the total time", name);
    CheckReportNumbers(it->second);
}

// Which lines are written, and that no written line holds a pattern: a
// pattern is looked for in the whole line, of which the written text is a
// part unless the module removal joined two pieces.
void CheckWrittenLines(const RunSetup& setup, const std::vector<std::string_view>& lines, std::string_view trace) {
    const OptimizeOptions& o = setup.options;
    // Module removal joins two pieces of a line, and the joint may form a pattern the line never
    // held, so this check runs only without it.
    if (o.ExcludeNonsence && !o.ExcludeModule) {
        for (const std::string& pattern : ParsePatternList(setup.patterns)) {
            if (pattern.empty()) continue;
            for (const std::string_view line : lines) {
                Require(line.find(pattern) == std::string_view::npos, "no written line holds a pattern", line);
            }
        }
    }
    const std::optional<std::vector<CutLine>> expected = ExpectedWrittenLines(setup, trace);
    if (!expected) return;
    Require(expected->size() == lines.size(), "every line that passes the filters is written");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = (*expected)[i].text;
        Require(lines[i] == Shown(text, o.ExcludeTime, o.ExcludeModule), "a line is written as it was read", text);
    }
}

void CheckOptimizedLog(const RunSetup& setup, const RunResult& run, std::string_view trace) {
    const OptimizeOptions& o = setup.options;
    const auto it = run.files.find(o.outputPath);
    if (it == run.files.end()) return;
    // A write refused halfway through a line leaves that part behind.
    if (run.refused.count(o.outputPath) != 0) return;
    const std::string& log = it->second;
    RequireCrLfLines(log, o.outputPath);
    const std::vector<std::string_view> lines = SplitCrLfLines(log);
    for (const std::string_view line : lines) {
        // IsLineEndByte covers bytes 0 to 8 and 10 to 13, so no such byte may appear inside a
        // written line.
        Require(std::none_of(line.begin(), line.end(), IsLineEndByte), "a written line holds no line-ending byte");
    }
    if (run.outcome.status == RunStatus::Completed) {
        Require(static_cast<int64_t>(lines.size()) == run.outcome.linesWritten, "every written line is counted");
        CheckWrittenLines(setup, lines, trace);
        const int64_t cap = static_cast<int64_t>(o.maxSizeKB) * 1024;
        if (cap > 0 && !lines.empty()) {
            // The size without the last line and its CR LF: only the last line may pass the cap.
            // For example, with a cap of 1024 and a log of 1100 whose last line is 98 bytes, 1100
            // - 98 - 2 = 1000, which is within the cap.
            const auto withoutLast = static_cast<int64_t>(log.size() - lines.back().size() - 2);
            Require(withoutLast <= cap, "the run stops at the first line that passes the cap");
        }
        // A completed run whose log never passed the cap must have read the whole trace.
        if (cap <= 0 || static_cast<int64_t>(log.size()) <= cap) {
            Require(run.outcome.bytesRead == static_cast<int64_t>(trace.size()), "an uncapped run reads everything");
        }
    }
    CheckReferenceFile(setup, run, trace, lines);
}

// What a run must say about the faults it met: a refused write or close, a
// read error or a shrunken input never ends as a success.
void CheckFaultOutcome(const RunSetup& setup, const RunResult& run) {
    const RunOutcome& outcome = run.outcome;
    // Only a positive claimedExtra is a fault, a size claimed larger than the bytes; a grown input
    // is not.
    const bool shrank = setup.faults.claimedExtra > 0;
    if (run.refused.empty() && !run.readRefused && !shrank) {
        Require(outcome.status != RunStatus::Failed, "a run without faults does not fail", outcome.error.text);
        return;
    }
    // A run that could not create its output ends without the failure checks below.
    if (outcome.status == RunStatus::OutputNotCreated) return;
    // A run that stops at the cap reads no further and cannot see the end shrink.
    const auto log = run.files.find(setup.options.outputPath);
    const int64_t cap = static_cast<int64_t>(setup.options.maxSizeKB) * 1024;
    if (run.refused.empty() && !run.readRefused && cap > 0 && log != run.files.end() &&
        static_cast<int64_t>(log->second.size()) > cap) {
        return;
    }
    // From here each faulted run must fail and name one fault it met: the read error, the shrink,
    // or a refused file by its path.
    Require(outcome.status == RunStatus::Failed, "a fault ends in a failure");
    bool named = (run.readRefused && outcome.error.text == "Cannot read input file") ||
                 (shrank && outcome.error.reason == "it got shorter while it was read");
    for (const std::string& file : run.refused)
        named = named || (outcome.error.text == "Cannot write to" && outcome.error.path == file);
    Require(named, "the failure names what went wrong", outcome.error.text);
}

void RequireSameRuns(const RunResult& a, const RunResult& b) {
    Require(a.outcome.status == b.outcome.status, "the window leaves the outcome alone");
    Require(a.files == b.files, "the window leaves the files alone");
    // Lines cut, lines written and the total trace time must match as well as the status and the
    // files.
    Require(a.outcome.linesCut == b.outcome.linesCut && a.outcome.linesWritten == b.outcome.linesWritten &&
                a.outcome.totalTraceMs == b.outcome.totalTraceMs,
            "the window leaves the counts alone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    // The options come from the end of the input, the trace is the rest, so a
    // generated trace is a good start as it stands.
    const size_t traceSize = provider.remaining_bytes() > 64 ? provider.remaining_bytes() - 64 : 0;
    // The last 64 bytes feed DrawSetup; an input of 64 bytes or less gives an empty trace and
    // gives everything to the setup.
    const std::vector<uint8_t> head = provider.ConsumeBytes<uint8_t>(traceSize);
    const std::string trace(head.begin(), head.end());
    const RunSetup setup = DrawSetup(provider, trace);
    // Written before both runs, which read it through the path Run puts into the environment.
    patternFile.Write(setup.patterns);
    Show(setup);

    const RunResult run = Run(setup, trace);
    const RunOutcome& outcome = run.outcome;
    for (const int percent : run.percents) Require(percent >= 0 && percent <= 100, "the progress stays within 0-100");
    // A run that cannot open its input or create its output must leave no file behind.
    if (outcome.status == RunStatus::InputNotOpened || outcome.status == RunStatus::OutputNotCreated) {
        Require(run.files.empty(), "a run that cannot start creates nothing");
    }
    CheckFaultOutcome(setup, run);
    CheckOptimizedLog(setup, run, trace);
    const bool funcsSummary = setup.extra.ExportFuncSummary;
    // The SQL report's closing total is always expected, the functions report's only with its
    // summary exported.
    CheckReport(run, outcome.results.funcsFile, funcsSummary);
    CheckReport(run, outcome.results.sqlsFile, true);

    RunSetup plain = setup;
    // A window 64 bytes larger than the trace takes the whole input in one go.
    plain.windowSize = trace.size() + 64;  // the whole input at once
    plain.readChunk = SIZE_MAX;
    plain.faults = {};
    const RunResult reference = Run(plain, trace);
    // The runs are compared only when the first had no fault; a negative claimedExtra is a grown
    // input, not a fault, so it is compared too.
    if (setup.faults.writableBytes == SIZE_MAX && setup.faults.failingClose == SIZE_MAX &&
        setup.faults.readableBytes == SIZE_MAX && setup.faults.claimedExtra <= 0) {
        RequireSameRuns(run, reference);
    }
    return 0;
}
