// POSIX stand-ins for the file calls of app/FileSystem.h.
#include "app/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/TemporaryFiles.h"

std::FILE* OpenSharedForReading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    struct stat info {};
    // A folder may open for reading, so fstat turns it away and sets errno to EISDIR for
    // LastSystemError.
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

std::string LastSystemError() { return std::strerror(errno); }

PathKind KindOfPath(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
    if (S_ISREG(info.st_mode)) return PathKind::File;
    if (S_ISDIR(info.st_mode)) return PathKind::Folder;
    return PathKind::Other;
}

std::string CanonicalName(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "/a/b.txt" splits into "/a" and "b.txt". Only the folder goes through realpath, so the file
    // itself need not exist. A folder that cannot be resolved leaves the path unchanged.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return path;
    std::string canonical = real;
    std::free(real);
    // realpath gives "/" for the root, which already ends in a separator.
    if (canonical.back() != '/') canonical += '/';
    return canonical + name;
}

bool WriteToFile(std::FILE* file, const char* data, size_t size) {
    return std::fwrite(data, 1, size, file) == size;
}

bool ReadFromFile(std::FILE* file, char* buffer, size_t capacity, size_t& count) {
    count = std::fread(buffer, 1, capacity, file);
    // A short read without the error flag is the end of the file: count 0 and true.
    return count > 0 || !std::ferror(file);
}

int64_t OpenFileSize(std::FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool IsRegularFile(std::FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    // Inodes can be compared only when both names exist; otherwise the canonical names decide.
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return CanonicalName(a) == CanonicalName(b);
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<int64_t> FileSizeOnDisk(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
    return static_cast<int64_t>(info.st_size);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink does not terminate the text, hence the byte kept free. Failure falls back to the
    // current folder.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

namespace {

// A file without any write permission is read-only for us even when we run
// as root, who may write it anyway: the user made it read-only on purpose.
bool MayReplace(const std::string& path, const struct stat& info) {
    // access W_OK adds what the system itself allows, such as ownership or a read-only mount.
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           access(path.c_str(), W_OK) == 0;
}

// A new file beside `path` that no other writer uses; -1 when the folder
// takes no new file.
int CreateFileBeside(const std::string& path, mode_t mode, std::string& name) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name joins the process id and a counter. O_EXCL makes a taken name fail rather than
        // be reused.
        name = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only EEXIST leads to another name; any other error returns -1 with errno kept for the
        // caller.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes ends the loop as a failure instead of spinning.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the new name in the folder last through a power cut.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // A failed folder sync is ignored; the rename has already happened.
    fsync(fd);
    close(fd);
}

}  // namespace

bool CopyFileIfAbsent(const std::string& from, const std::string& to) {
    const std::optional<std::string> bytes = ReadWholeFile(from);
    if (!bytes) return false;
    // O_EXCL makes the copy fail when the target exists, so no file is overwritten. The mode 0666
    // is still masked by the umask.
    const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, *bytes);
    // A failed close counts as a failed copy too.
    if (close(fd) == 0 && written) return true;
    // Half a copy would pass for the user's own file from then on.
    unlink(to.c_str());
    return false;
}

std::string ReplaceRefusal(const std::string& path) {
    struct stat info {};
    // A missing file gives no refusal; read-only is the only reason reported.
    if (stat(path.c_str(), &info) != 0 || MayReplace(path, info)) return {};
    return "it is read-only";
}

namespace {

// The file a name stands for: the target of a link, so that the link stays.
std::string ResolvedTarget(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    // realpath fails for a name that does not exist yet, which then stands for itself.
    if (!real) return path;
    std::string target = real;
    std::free(real);
    return target;
}

}  // namespace

std::FILE* CreateReplacement(const std::string& path, std::string& temporaryName) {
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    // The new file goes beside the link's target, so the rename replaces the target and the link
    // stays.
    const int fd = CreateFileBeside(ResolvedTarget(path), exists ? (info.st_mode & 07777) : 0666, temporaryName);
    if (fd < 0) return nullptr;
    // fchmod runs again because open's mode was masked by the umask.
    if (exists && fchmod(fd, info.st_mode & 07777) != 0) {
        // The umask took permissions the old file had; the file is usable all the same.
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        unlink(temporaryName.c_str());
        // errno is restored after close and unlink so the caller sees fdopen's error.
        errno = error;
        return nullptr;
    }
    // The name is recorded until PutInPlace or DiscardReplacement forgets it.
    NoteTemporaryFile(temporaryName);
    return file;
}

bool PutInPlace(const std::string& temporaryName, const std::string& path) {
    // rename within one folder swaps the name in one step; on failure the old file stays.
    if (rename(temporaryName.c_str(), ResolvedTarget(path).c_str()) != 0) return false;
    ForgetTemporaryFile(temporaryName);
    return true;
}

void DiscardReplacement(const std::string& temporaryName) {
    unlink(temporaryName.c_str());
    ForgetTemporaryFile(temporaryName);
}

bool EmptyFile(const std::string& path) {
    // There is no O_TRUNC; ftruncate cuts the length while other handles stay open.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool cut = ftruncate(fd, 0) == 0;
    close(fd);
    return cut;
}

std::FILE* OpenDeviceForWriting(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

Replacement ReplaceWithNewFile(const std::string& path, std::string_view bytes) {
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (exists && !MayReplace(path, info)) return Replacement::Refused;
    const std::string target = exists ? ResolvedTarget(path) : path;
    std::string temporary;
    const int fd = CreateFileBeside(target, exists ? (info.st_mode & 07777) : 0666, temporary);
    // Permission and read-only-mount errors mean the folder takes no new file, so the caller may
    // rewrite in place. Any other error, including 100 names all taken, is Refused.
    if (fd < 0) return errno == EACCES || errno == EROFS || errno == EPERM ? Replacement::NoNewFile : Replacement::Refused;
    bool written = WriteAll(fd, bytes);
    if (written && exists) {
        // The new file keeps the old one's owner and permissions (a failure
        // to keep the owner is no reason to lose the write).
        if (fchown(fd, info.st_uid, info.st_gid) != 0) {
        }
        // Losing the permissions counts as a failed write.
        written = fchmod(fd, info.st_mode & 07777) == 0;
    }
    // The data reaches the disk before the rename, so after a power cut the name never points at
    // partial content.
    written = written && fsync(fd) == 0;
    // close runs even after a failure, because it comes first in the condition.
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return Replacement::Refused;
    }
    // Syncing the folder makes the rename itself last through a power cut.
    SyncFolderOf(target);
    return Replacement::Done;
}

namespace {

bool WriteFrom(int fd, std::string_view bytes) {
    // Seeks to the start, writes, cuts off any longer old tail, then flushes to the disk.
    return lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           fsync(fd) == 0;
}

}  // namespace

bool RewriteInPlace(const std::string& path, std::string_view bytes, std::string_view earlier) {
    struct stat info {};
    // The same read-only check as ReplaceWithNewFile, so neither path writes a protected file.
    if (stat(path.c_str(), &info) != 0 || !MayReplace(path, info)) return false;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteFrom(fd, bytes);
    // Restoring the earlier bytes is attempted once and its result is ignored; the answer reports
    // the first write.
    if (!written) WriteFrom(fd, earlier);
    close(fd);
    return written;
}
