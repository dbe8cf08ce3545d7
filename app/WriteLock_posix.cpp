// Claims are advisory locks (flock) on small files in the user's runtime
// folder, one per result file, named by a hash of the file's canonical name:
// the folder of the results stays clean, and a lock dies with its process.
// The lock files stay: removing one would let two runs lock different files
// of one name.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/WriteLock.h"

namespace {

class FileLock final : public WriteLock {
public:
    explicit FileLock(int fd) : fd_(fd) {}
    ~FileLock() override {
        if (fd_ >= 0) close(fd_);
    }

private:
    int fd_;
};

std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') return runtime;
    return "/tmp";
}

}  // namespace

std::unique_ptr<WriteLock> ClaimForWriting(const std::string& path) {
    char name[64];
    std::snprintf(name, sizeof name, "/sifteron-%u-%016llx.lock", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(ClaimKey(path)));
    const int fd = open((LockFolder() + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::make_unique<FileLock>(-1);  // nowhere to claim: granted
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        if (held) return nullptr;
        return std::make_unique<FileLock>(-1);
    }
    return std::make_unique<FileLock>(fd);
}
