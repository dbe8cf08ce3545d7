// Claims are named mutexes of the user's session, one per result file,
// named by a hash of the file's canonical name; the system removes a mutex
// when the last process that holds a handle to it ends.
#include <windows.h>

#include <cstdio>

#include "app/WriteLock.h"

namespace {

class MutexLock final : public WriteLock {
public:
    explicit MutexLock(HANDLE mutex) : mutex_(mutex) {}
    ~MutexLock() override {
        if (mutex_) CloseHandle(mutex_);
    }

private:
    HANDLE mutex_;
};

}  // namespace

std::unique_ptr<WriteLock> ClaimForWriting(const std::string& path) {
    char name[64];
    std::snprintf(name, sizeof name, "Local\\Sifteron-%016llx",
                  static_cast<unsigned long long>(ClaimKey(path)));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (!mutex) return std::make_unique<MutexLock>(nullptr);  // nowhere to claim: granted
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<MutexLock>(mutex);
}
