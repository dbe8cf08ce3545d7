/*
 * Implements the in-memory files of the fault tests and the shared trace and option helpers. Each
 * Input and Output stream raises its owner's openStreams_ when made and lowers it once when it
 * ends or closes. A test can therefore see whether a run left anything open. Input serves `input`
 * with blankBytes newlines spliced in after its first line; Output appends to written_ within the
 * limits set by room and failingClose.
 */
#include "tests/reliability/FaultSupport.h"

#include <algorithm>
#include <filesystem>

namespace reliability {

class FaultyFiles::Input final : public InputStream {
public:
    explicit Input(FaultyFiles& owner) : owner_(owner) { ++owner_.openStreams_; }
    ~Input() override { --owner_.openStreams_; }

    int64_t Size() const override {
        // A claimedSize of 0 or more stands for the size seen at opening, which may differ from
        // the bytes served.
        return owner_.claimedSize >= 0 ? owner_.claimedSize : static_cast<int64_t>(Bytes());
    }

    // Small reads, so that a fault can strike in the middle of the pass; the
    // blank bytes come in whole windows, so that gigabytes pass quickly.
    bool Read(char* buffer, size_t capacity, size_t& count) override {
        count = 0;
        // position_ counts only bytes of `input`, not the blanks, so readableBytes is an offset
        // into `input`; this failure also reports shrinking when emptiedThen is set.
        if (position_ >= owner_.readableBytes) {
            shrank_ = owner_.emptiedThen;
            return false;
        }
        const size_t firstLineEnd = owner_.input.find('\n');
        const size_t blanksFrom = firstLineEnd == std::string::npos ? owner_.input.size() : firstLineEnd + 1;
        if (position_ >= blanksFrom && blanksDone_ < owner_.blankBytes) {
            count = std::min(capacity, owner_.blankBytes - blanksDone_);
            std::fill_n(buffer, count, '\n');
            blanksDone_ += count;
            return true;
        }
        // Real bytes come at most 100 at a time and never cross blanksFrom, so the blanks begin
        // right after the first line. For "ab\ncd" with blankBytes 5, the reads give 3 bytes, 5
        // newlines, 2 bytes, and then succeed with count 0.
        const size_t limit = position_ < blanksFrom ? blanksFrom : owner_.input.size();
        count = std::min({capacity, size_t{100}, limit - position_, owner_.readableBytes - position_});
        std::copy_n(owner_.input.data() + position_, count, buffer);
        position_ += count;
        return true;
    }

    bool Shrank() const override { return shrank_; }

private:
    size_t Bytes() const { return owner_.input.size() + owner_.blankBytes; }

    FaultyFiles& owner_;
    size_t position_ = 0;  // in `input`
    size_t blanksDone_ = 0;
    bool shrank_ = false;
};

class FaultyFiles::Output final : public OutputStream {
public:
    Output(FaultyFiles& owner, std::string name) : owner_(owner), name_(std::move(name)) { ++owner_.openStreams_; }
    ~Output() override { Close(); }

    bool Write(const char* data, size_t size) override {
        if (closed_) return false;
        const auto limit = owner_.room.find(name_);
        std::string& bytes = owner_.written_[name_];
        // A write that would pass the file's room is refused whole, leaving what was written
        // before unchanged.
        if (limit != owner_.room.end() && bytes.size() + size > limit->second) return false;
        bytes.append(data, size);
        return true;
    }

    bool Close() override {
        // Closing twice lowers openStreams_ once, which the destructor relies on. A name in
        // failingClose reports failure but still counts as closed.
        if (closed_) return true;
        closed_ = true;
        --owner_.openStreams_;
        return owner_.failingClose.count(name_) == 0;
    }

private:
    FaultyFiles& owner_;
    std::string name_;
    bool closed_ = false;
};

std::unique_ptr<InputStream> FaultyFiles::OpenInput(const std::string&) { return std::make_unique<Input>(*this); }

std::unique_ptr<OutputStream> FaultyFiles::CreateOutput(const std::string& path) {
    // A refused name gets no entry in created_ or written_, and creating a name again empties what
    // it held.
    if (notCreatable.count(path) != 0) return nullptr;
    created_.push_back(path);
    written_[path].clear();
    return std::make_unique<Output>(*this, path);
}

std::string SmallTrace(int copies) {
    const std::string stamp = "Dec 12 10:00:00.";
    const std::string module = "\t4512/3340 WRK:Starting jdeCallObject\t- ";
    std::string trace;
    for (int i = 0; i < copies; ++i) {
        trace += stamp + "010" + module +
                 "Calling Business function F4211FSEndDoc for JDE. Application Name [P4210] (BSFNLevel = 1)\r\n";
        trace += stamp + "020" + module + "Entering JDB_OpenTable( Table = F4211)\r\n";
        trace += stamp + "030" + module + "SELECT * FROM PRODDTA.F4211  WHERE  ( SDDOCO = 12345.000000 )\r\n";
        trace += stamp + "040" + module + "Fetched the record (hRequest 2B341CA8)\r\n";
        trace += std::string(82, '*') + "\r\n*** Start dumping data structure for business function F4211FSEndDoc\r\n";
        trace += std::string(82, '*') + "\r\n   mnOrderNumber          [12345]\r\n" + std::string(82, '*') + "\r\n";
        trace += std::string(82, '*') + "\r\n";
        trace += stamp + "500" + module + "Return value is 0 for F4211FSEndDoc. (BSFNLevel = 1)\r\n\r\n";
    }
    return trace;
}

OptimizeOptions EveryWriterOn(const std::string& input, const std::string& output) {
    OptimizeOptions options;
    options.inputAsTyped = options.inputPath = input;
    options.outputPath = output;
    options.ExcludeNonsence = false;
    options.BuildRefFile = true;
    options.FunctionHierarchy = true;
    options.SQLList = true;
    options.ExportAllFuncCalls = true;
    return options;
}

// The listing itself holds /proc/self/fd open, so only comparisons between counts taken this way
// are meaningful.
int OpenFileCount() {
#ifdef _WIN32
    return -1;
#else
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return error ? -1 : count;
#endif
}

}  // namespace reliability
