/*
 * Provides the real-disk input and output streams and the file system access that creates them.
 * RealFiles opens the input for shared reading and creates each result under a temporary name
 * beside its target, holding a write lock on that name. FileOutput gathers writes in a
 * one-megabyte buffer; Close flushes and closes, and Commit then moves the temporary file onto the
 * target. Failures are recorded with the system's reason. RealFileSystem hands out one shared
 * instance.
 */
#include "optimize/RunFiles.h"

#include <cstdio>

#include "app/FileSystem.h"
#include "app/WriteLock.h"
#include "base/Bytes.h"

namespace {

constexpr size_t kWriteBufferSize = 1 << 20;

class FileInput final : public InputStream {
public:
    // Whether the file is regular is decided once at opening; only regular files are checked for
    // shrinking.
    FileInput(std::FILE* file, int64_t size) : file_(file), size_(size), regular_(IsRegularFile(file)) {}
    ~FileInput() override { std::fclose(file_); }

    int64_t Size() const override { return size_; }

    // Devices and pipes have no size to compare with.
    bool Read(char* buffer, size_t capacity, size_t& count) override {
        if (!ReadFromFile(file_, buffer, capacity, count)) {
            reason_ = LastSystemError();
            return false;
        }
        read_ += static_cast<int64_t>(count);
        if (regular_) {
            // After each read the file's current size is compared with the bytes read so far; a
            // size below them means the file was cut, so the read reports no bytes and fails with
            // Shrank set. A negative size, where none can be learned, skips the check.
            const int64_t now = OpenFileSize(file_);
            if (now >= 0 && now < read_) {
                shrank_ = true;
                count = 0;
                return false;
            }
        }
        return true;
    }

    bool Shrank() const override { return shrank_; }
    std::string FailureReason() const override { return reason_; }

private:
    std::FILE* file_;
    int64_t size_;
    bool regular_;
    int64_t read_ = 0;
    bool shrank_ = false;
    std::string reason_;
};

// Lines are written a few bytes at a time; they are gathered here and handed
// to the system in large blocks. A result goes to a temporary file beside its
// own name (`temporary_`) until Commit; a device is written straight.
class FileOutput final : public OutputStream {
public:
    FileOutput(std::FILE* file, std::string temporary = {}, std::string target = {},
               std::unique_ptr<WriteLock> lock = nullptr)
        : file_(file),
          buffer_(new char[kWriteBufferSize]),
          temporary_(std::move(temporary)),
          target_(std::move(target)),
          lock_(std::move(lock)) {
        // The C stream's own buffering is turned off because this class buffers; bytes reach the
        // system only through Flush and WriteThrough.
        std::setvbuf(file_, nullptr, _IONBF, 0);
    }
    ~FileOutput() override {
        // Destroying the stream without Commit closes it and removes the temporary file, so the
        // earlier result at the target stays.
        Close();
        if (!temporary_.empty()) DiscardReplacement(temporary_);
    }

    bool Write(const char* data, size_t size) override {
        if (failed_ || !file_) return false;
        if (size == 0) return true;  // `data` may be no address at all
        // Bytes that do not fit in what is left flush the buffer first; a piece of at least the
        // buffer size then bypasses it. With 1000 bytes buffered, a 2 MiB write flushes those 1000
        // bytes and then writes straight.
        if (used_ + size > kWriteBufferSize && !Flush()) return false;
        if (size >= kWriteBufferSize) return WriteThrough(data, size);
        CopyBytes(buffer_.get() + used_, data, size);
        used_ += size;
        return true;
    }

    bool WritePieces(std::string_view a, std::string_view b, std::string_view c) override {
        const size_t size = a.size() + b.size() + c.size();
        // When the three pieces do not fit, or the stream has failed or closed, the base version
        // sends them one by one through Write, which flushes as needed.
        if (failed_ || !file_ || used_ + size > kWriteBufferSize) return OutputStream::WritePieces(a, b, c);
        for (const std::string_view piece : {a, b, c}) {
            CopyBytes(buffer_.get() + used_, piece.data(), piece.size());
            used_ += piece.size();
        }
        return true;
    }

    bool Close() override {
        // A second Close only reports the earlier result.
        if (!file_) return !failed_;
        // A failed flush is kept in failed_, so Close still returns false for it.
        Flush();
        if (std::fclose(file_) != 0) Failed();
        file_ = nullptr;
        return !failed_;
    }

    bool Commit() override {
        // Commit requires a closed stream with no failure; a device has no temporary name and
        // counts as already in place.
        if (failed_ || file_) return false;
        if (temporary_.empty()) return true;
        if (!PutInPlace(temporary_, target_)) return Failed();
        temporary_.clear();
        return true;
    }

    std::string FailureReason() const override { return reason_; }

private:
    bool WriteThrough(const char* data, size_t size) {
        if (!WriteToFile(file_, data, size)) Failed();
        return !failed_;
    }

    bool Flush() {
        // The buffer is emptied even when the write failed, so it never holds bytes that were
        // already attempted.
        if (used_ > 0 && !failed_) WriteThrough(buffer_.get(), used_);
        used_ = 0;
        return !failed_;
    }

    // Notes the first failure and the system's reason for it.
    bool Failed() {
        // Later failures leave the first reason unchanged.
        if (!failed_) reason_ = LastSystemError();
        failed_ = true;
        return false;
    }

    std::FILE* file_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
    std::string reason_;
    std::string temporary_;  // empty once in place, or for a device
    std::string target_;
    std::unique_ptr<WriteLock> lock_;
};

class RealFiles final : public FileSystemAccess {
public:
    std::unique_ptr<InputStream> OpenInput(const std::string& path) override {
        std::FILE* file = OpenSharedForReading(path);
        if (!file) {
            failure_ = LastSystemError();
            // When the path is a folder, this text replaces the system's message.
            if (KindOfPath(path) == PathKind::Folder) failure_ = "it is a folder";
            return nullptr;
        }
        return std::make_unique<FileInput>(file, OpenFileSize(file));
    }

    std::unique_ptr<OutputStream> CreateOutput(const std::string& path) override {
        // Folders are refused, and devices (PathKind::Other) are opened directly with no lock and
        // no temporary file; every other path takes the replacement route below.
        switch (KindOfPath(path)) {
            case PathKind::Folder:
                failure_ = "it is a folder";
                return nullptr;
            case PathKind::Other:
                return OpenDevice(path);
            default:
                break;
        }
        // The lock is claimed before anything is created and moves into the FileOutput, which
        // holds it for as long as the stream lives.
        std::unique_ptr<WriteLock> lock = ClaimForWriting(path);
        if (!lock) {
            failure_ = "another run of Sifteron is writing it";
            return nullptr;
        }
        // ReplaceRefusal gives a reason when the target may not be replaced; an empty reason lets
        // creation go on and also clears failure_.
        failure_ = ReplaceRefusal(path);
        if (!failure_.empty()) return nullptr;
        std::string temporary;
        std::FILE* file = CreateReplacement(path, temporary);
        if (!file) {
            failure_ = LastSystemError();
            return nullptr;
        }
        return std::make_unique<FileOutput>(file, std::move(temporary), path, std::move(lock));
    }

    bool SameFile(const std::string& a, const std::string& b) override { return IsSameFile(a, b); }

    std::string LastFailure() const override { return failure_; }

private:
    // A device such as /dev/null is written as it is: there is nothing to
    // keep and nothing to put in place.
    std::unique_ptr<OutputStream> OpenDevice(const std::string& path) {
        std::FILE* file = OpenDeviceForWriting(path);
        if (!file) {
            failure_ = LastSystemError();
            return nullptr;
        }
        return std::make_unique<FileOutput>(file);
    }

    std::string failure_;
};

}  // namespace

FileSystemAccess& RealFileSystem() {
    // A function-local static, created on first use; every caller gets the same instance.
    static RealFiles files;
    return files;
}
