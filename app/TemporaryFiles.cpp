#include "app/TemporaryFiles.h"

#include <atomic>
#include <cstring>

#include "app/TemporaryFiles_platform.h"

namespace {

// Fixed slots, written before they are marked in use, so that a handler
// that runs at any moment reads only whole names.
struct Slot {
    std::atomic<bool> inUse{false};
    char path[kMaxTemporaryPathLength];
};

Slot slots[kMaxTemporaryFiles];

}  // namespace

void NoteTemporaryFile(const std::string& path) {
    if (path.size() >= kMaxTemporaryPathLength) return;
    for (Slot& slot : slots) {
        if (slot.inUse.load(std::memory_order_acquire)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.inUse.store(true, std::memory_order_release);
        return;
    }
}

void ForgetTemporaryFile(const std::string& path) {
    for (Slot& slot : slots) {
        if (slot.inUse.load(std::memory_order_acquire) && path == slot.path) {
            slot.inUse.store(false, std::memory_order_release);
            return;
        }
    }
}

void RemoveNotedTemporaryFiles() {
    for (Slot& slot : slots) {
        if (slot.inUse.exchange(false, std::memory_order_acq_rel)) RemoveFileNow(slot.path);
    }
}
