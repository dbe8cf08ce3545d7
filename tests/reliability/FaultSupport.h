// What the injected-fault tests share: files that fail on demand and keep
// count of what is open, a small trace that reaches every writer of a run,
// and a way to see that a run left no file open.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "optimize/OptimizationRun.h"
#include "optimize/RunFiles.h"

namespace reliability {

// Files in memory whose input and outputs fail as a test asks. Names are
// compared as given.
class FaultyFiles final : public FileSystemAccess {
public:
    std::string input;
    int64_t claimedSize = -1;            // the size at opening; -1: the bytes' count
    size_t readableBytes = SIZE_MAX;     // then every read fails (the file is gone)
    bool emptiedThen = false;            // ... because the file was emptied and begun anew
    std::set<std::string> notCreatable;  // CreateOutput fails for these names
    std::map<std::string, size_t> room;  // bytes a file takes before its disk is full
    std::set<std::string> failingClose;  // their last bytes cannot be flushed
    size_t blankBytes = 0;               // line-end bytes inserted after the first line of `input`

    std::unique_ptr<InputStream> OpenInput(const std::string& path) override;
    std::unique_ptr<OutputStream> CreateOutput(const std::string& path) override;
    bool SameFile(const std::string& a, const std::string& b) override { return a == b; }

    // Everything written to a file, in the order of creation.
    const std::map<std::string, std::string>& Written() const { return written_; }
    const std::vector<std::string>& Created() const { return created_; }
    int OpenStreams() const { return openStreams_; }

private:
    class Input;
    class Output;

    std::map<std::string, std::string> written_;
    std::vector<std::string> created_;
    int openStreams_ = 0;
};

// A trace in which every kind of line occurs: nested calls and returns, a
// statement with its fetch result, a dump block and a line the installed
// patterns drop; `copies` times over, about 1.2 kB each.
std::string SmallTrace(int copies);

// Every option that writes something is on, with the reference file and the
// call log; the names are <folder>/out.log and the files beside it.
OptimizeOptions EveryWriterOn(const std::string& input, const std::string& output);

// The files this process holds open, or -1 where that cannot be counted.
int OpenFileCount();

}  // namespace reliability

// The values a main window would hold at its defaults, with folders of its own.
inline Settings DefaultWindowSettings() {
    Settings settings;
    settings.SourcePath = "C:\\in\\";
    settings.DestinationPath = "C:\\out\\";
    return settings;
}
