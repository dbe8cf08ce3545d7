// The files of a run, behind small interfaces so that tests can put a failing
// disk or a shrinking input in their place. Every file is binary: what is
// written is exactly the bytes given (lines end with CR LF on every platform).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class InputStream {
public:
    virtual ~InputStream() = default;
    // Size of the file when it was opened; the progress is measured against it.
    virtual int64_t Size() const = 0;
    // Reads up to `capacity` bytes; `count` is 0 at the end of the input.
    // Returns false on a read error.
    virtual bool Read(char* buffer, size_t capacity, size_t& count) = 0;
    // True once a read failed because the file had become shorter than what
    // was read of it (the client emptied its trace and began anew): reading
    // on would join two traces.
    virtual bool Shrank() const { return false; }
    // The system's reason for a failed read, where it gave one.
    virtual std::string FailureReason() const { return {}; }
};

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Returns false when the bytes could not be written (disk full, ...).
    virtual bool Write(const char* data, size_t size) = 0;
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Three pieces in a row (a line's parts and its end), in one step where
    // the stream can.
    virtual bool WritePieces(std::string_view a, std::string_view b, std::string_view c) {
        return Write(a.data(), a.size()) && Write(b.data(), b.size()) && Write(c.data(), c.size());
    }
    // Flushes and closes; false when something could not be written.
    virtual bool Close() = 0;
    // Puts the closed file in its place. A result is written under a
    // temporary name beside its own, so that the earlier result stays until
    // the new one is whole; a stream destroyed without this removes it.
    // False when the file could not be put in place.
    virtual bool Commit() { return true; }
    // The system's reason for the first failure, where it gave one.
    virtual std::string FailureReason() const { return {}; }
};

class FileSystemAccess {
public:
    virtual ~FileSystemAccess() = default;
    // Opens for reading while other programs go on reading and writing the file.
    virtual std::unique_ptr<InputStream> OpenInput(const std::string& path) = 0;
    // Starts the file that Commit puts in the place of any file of that
    // name; nullptr when it cannot be written: the name is a folder, an
    // existing file is read-only or held by another program, another run is
    // writing it, or its folder takes no new file.
    virtual std::unique_ptr<OutputStream> CreateOutput(const std::string& path) = 0;
    // True when both names lead to one file (links, case, ".." and other
    // spellings included), also one that does not exist yet.
    virtual bool SameFile(const std::string& a, const std::string& b) = 0;
    // Why the last OpenInput or CreateOutput failed, where known.
    virtual std::string LastFailure() const { return {}; }
};

// The real files of this machine.
FileSystemAccess& RealFileSystem();
