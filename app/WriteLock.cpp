/*
 * Derives the 64-bit key that names a claim by hashing the path's canonical name, one byte at a
 * time.
 */
#include "app/WriteLock.h"

#include "app/FileSystem.h"

uint64_t ClaimKey(const std::string& path) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : CanonicalName(path)) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}
