// A claim on a result file while a run writes it, so that a second run that
// would write the same file (from this program or another one) is refused
// instead of mixing its bytes with the first run's. The claim ends with the
// object, and with the process however it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class WriteLock {
public:
    virtual ~WriteLock() = default;
};

// A number for the file's canonical name, which names its claim.
uint64_t ClaimKey(const std::string& path);

// The claim on `path` (any spelling of the same file counts as the same), or
// nothing when another run holds it. Where the system offers no place for
// claims, the claim is granted.
std::unique_ptr<WriteLock> ClaimForWriting(const std::string& path);
