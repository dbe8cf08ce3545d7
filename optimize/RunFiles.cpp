#include "optimize/RunFiles.h"

#include <cstdio>

#include "app/FileSystem.h"
#include "base/Bytes.h"

namespace {

constexpr size_t kWriteBufferSize = 1 << 20;

class FileInput final : public InputStream {
public:
    FileInput(std::FILE* file, int64_t size) : file_(file), size_(size), regular_(IsRegularFile(file)) {}
    ~FileInput() override { std::fclose(file_); }

    int64_t Size() const override { return size_; }

    // Devices and pipes have no size to compare with.
    bool Read(char* buffer, size_t capacity, size_t& count) override {
        if (!ReadFromFile(file_, buffer, capacity, count)) return false;
        read_ += static_cast<int64_t>(count);
        if (regular_) {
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

private:
    std::FILE* file_;
    int64_t size_;
    bool regular_;
    int64_t read_ = 0;
    bool shrank_ = false;
};

// Lines are written a few bytes at a time; they are gathered here and handed
// to the system in large blocks.
class FileOutput final : public OutputStream {
public:
    explicit FileOutput(std::FILE* file) : file_(file), buffer_(new char[kWriteBufferSize]) {
        std::setvbuf(file_, nullptr, _IONBF, 0);
    }
    ~FileOutput() override { Close(); }

    bool Write(const char* data, size_t size) override {
        if (failed_ || !file_) return false;
        if (size == 0) return true;  // `data` may be no address at all
        if (used_ + size > kWriteBufferSize && !Flush()) return false;
        if (size >= kWriteBufferSize) return WriteThrough(data, size);
        CopyBytes(buffer_.get() + used_, data, size);
        used_ += size;
        return true;
    }

    bool WritePieces(std::string_view a, std::string_view b, std::string_view c) override {
        const size_t size = a.size() + b.size() + c.size();
        if (failed_ || !file_ || used_ + size > kWriteBufferSize) return OutputStream::WritePieces(a, b, c);
        for (const std::string_view piece : {a, b, c}) {
            CopyBytes(buffer_.get() + used_, piece.data(), piece.size());
            used_ += piece.size();
        }
        return true;
    }

    bool Close() override {
        if (!file_) return !failed_;
        Flush();
        if (std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
        return !failed_;
    }

private:
    bool WriteThrough(const char* data, size_t size) {
        if (!WriteToFile(file_, data, size)) failed_ = true;
        return !failed_;
    }

    bool Flush() {
        if (used_ > 0 && !failed_) WriteThrough(buffer_.get(), used_);
        used_ = 0;
        return !failed_;
    }

    std::FILE* file_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
};

class RealFiles final : public FileSystemAccess {
public:
    std::unique_ptr<InputStream> OpenInput(const std::string& path) override {
        std::FILE* file = OpenSharedForReading(path);
        if (!file) return nullptr;
        return std::make_unique<FileInput>(file, OpenFileSize(file));
    }

    std::unique_ptr<OutputStream> CreateOutput(const std::string& path) override {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return nullptr;
        return std::make_unique<FileOutput>(file);
    }

    bool SameFile(const std::string& a, const std::string& b) override { return IsSameFile(a, b); }
};

}  // namespace

FileSystemAccess& RealFileSystem() {
    static RealFiles files;
    return files;
}
