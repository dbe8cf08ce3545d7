// Windows versions of the file calls of app/FileSystem.h (ANSI ...A calls).
#include "app/FileSystem.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <algorithm>

#include "app/TemporaryFiles.h"

// Opens an existing file with every sharing mode, so other programs can still write, rename or
// delete it, and returns it as a binary read stream. It returns null if the file cannot be opened
// or wrapped.
std::FILE* OpenSharedForReading(const std::string& path) {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    // Until _open_osfhandle succeeds, the raw handle must be closed by hand. After that the
    // descriptor owns it, so the _close below also releases the handle.
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (!file) _close(fd);
    return file;
}

// The runtime's fwrite hands an unbuffered stream to the system in small
// pieces; one WriteFile per block is many times cheaper.
bool WriteToFile(std::FILE* file, const char* data, size_t size) {
    // Bytes still in the stream's buffer must reach the file before the direct write, or they
    // would land after the new data.
    if (std::fflush(file) != 0) return false;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) return false;
    while (size > 0) {
        // WriteFile takes a 32-bit count, so the data goes in pieces of at most 2^30 bytes; for
        // example, 3 GiB takes three calls.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        // A call that succeeds but writes nothing counts as failure; otherwise the loop would
        // never end.
        if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// The runtime's fread goes through its small buffer; large reads are cheaper
// straight from the system.
bool ReadFromFile(std::FILE* file, char* buffer, size_t capacity, size_t& count) {
    // Makes one ReadFile call of at most 2^30 bytes at the handle's current position. The count
    // may be smaller than the capacity, and true with a count of 0 means end of file.
    count = 0;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) return false;
    const DWORD chunk = capacity > (1u << 30) ? (1u << 30) : static_cast<DWORD>(capacity);
    DWORD read = 0;
    if (!ReadFile(handle, buffer, chunk, &read, nullptr)) return false;
    count = read;
    return true;
}

int64_t OpenFileSize(std::FILE* file) {
    LARGE_INTEGER size;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    // -1 when the stream has no system handle or the size cannot be queried.
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size)) return -1;
    return size.QuadPart;
}

bool IsRegularFile(std::FILE* file) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    // Pipes, consoles and character devices such as NUL report other types, so only disk files
    // answer true.
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

namespace {

bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    // No access rights are needed to read the identity, and every sharing
    // mode is allowed, so a file that another program holds open still answers.
    HANDLE handle = CreateFileA(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return ok;
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    // If either path cannot be opened, the full lowercased names are compared instead. Otherwise
    // the volume serial number and the 64-bit file index identify the file, so two spellings of
    // one file compare equal.
    if (!FileIdentity(a, ia) || !FileIdentity(b, ib)) return CanonicalName(a) == CanonicalName(b);
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::optional<int64_t> FileSizeOnDisk(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // Joins the two 32-bit halves; a high part of 1 and a low part of 16 give 4294967312. Folders
    // give nothing.
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // False for folders and for paths whose attributes cannot be read.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CopyFileIfAbsent(const std::string& from, const std::string& to) {
    // TRUE makes the copy fail when the destination exists, so an existing file is never
    // overwritten; the result is then false.
    return CopyFileA(from.c_str(), to.c_str(), TRUE) != FALSE;
}

std::string ExecutableFolder() {
    char buffer[MAX_PATH + 1];
    // A null module means the running executable. The name is cut off at MAX_PATH characters.
    const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n);
    // Keeps everything through the last separator: "C:\Tools\app.exe" gives "C:\Tools\". A name
    // without any separator gives an empty string, because npos + 1 is 0.
    return path.substr(0, path.find_last_of("\\/:") + 1);
}

namespace {

// A new file beside `path` that no other writer uses.
HANDLE CreateFileBeside(const std::string& path, std::string& name, DWORD sharing = 0) {
    // The static counter persists across calls. Together with the process id it makes names such
    // as "a.ini.tmp4120-3". Only a name that already exists leads to another try, up to 100 of
    // them. Any other error returns at once, leaving GetLastError for the caller.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, sharing, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        // Writes in pieces of at most 1 MiB. A write that succeeds with nothing written counts as
        // failure, so the loop cannot stall.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// A C stream over a handle opened for writing; the handle is closed when
// that fails.
std::FILE* StreamForWriting(HANDLE handle) {
    // On success the descriptor owns the handle, and _close on a failed _fdopen releases both.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

// Hidden and system files stay so when their content is replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

std::string LastSystemError() {
    // The error code is read first, before any other call can overwrite it.
    const DWORD error = GetLastError();
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  0, text, sizeof text, nullptr);
    // Trailing line breaks, blanks and the final period are cut, so "Access is denied.\r\n"
    // becomes "Access is denied". A code with no text gives "error 5" style text.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ' ||
                          text[length - 1] == '.'))
        --length;
    if (length == 0) return "error " + std::to_string(error);
    return std::string(text, length);
}

PathKind KindOfPath(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Folders are settled from their attributes alone.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return PathKind::Folder;
    // Devices (NUL, CON) answer only when opened.
    HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A path that has attributes but cannot be opened still counts as a file. Only a path with
    // neither is Missing.
    if (handle == INVALID_HANDLE_VALUE) return attributes == INVALID_FILE_ATTRIBUTES ? PathKind::Missing : PathKind::File;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    // Character devices and pipes open without being disk files, so they count as Other.
    return type == FILE_TYPE_DISK ? PathKind::File : PathKind::Other;
}

std::string CanonicalName(const std::string& path) {
    char full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // GetFullPathNameA returns the size it needs when the buffer is too small. In that case, or on
    // failure, the path comes back unchanged.
    if (length == 0 || length >= sizeof full) return path;
    CharLowerBuffA(full, length);
    return std::string(full, length);
}

// Asking for the right to delete the file fails while another program holds
// it without letting it be deleted, as moving a new file over it would.
std::string ReplaceRefusal(const std::string& path) {
    // An empty string means nothing stands in the way, including when the file is missing.
    // Otherwise the result is the reason as text.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if (attributes & FILE_ATTRIBUTE_READONLY) return "it is read-only";
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastSystemError();
    CloseHandle(handle);
    return {};
}

// Read and delete sharing: others may look at the file while it grows, and
// an interruption can remove it while it is open.
std::FILE* CreateReplacement(const std::string& path, std::string& temporaryName) {
    // The caller writes the stream and then calls PutInPlace or DiscardReplacement with the same
    // name. The name is recorded through NoteTemporaryFile only once the stream exists.
    HANDLE handle = CreateFileBeside(path, temporaryName, FILE_SHARE_READ | FILE_SHARE_DELETE);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    std::FILE* file = StreamForWriting(handle);
    if (!file) {
        DeleteFileA(temporaryName.c_str());
        return nullptr;
    }
    NoteTemporaryFile(temporaryName);
    return file;
}

bool PutInPlace(const std::string& temporaryName, const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Carries the old file's hidden, system and archive bits over. A read-only bit is not kept.
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(temporaryName.c_str(), attributes & kKeptAttributes);
    // When the move fails, the temporary file stays recorded, for DiscardReplacement to remove.
    if (!MoveFileExA(temporaryName.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    ForgetTemporaryFile(temporaryName);
    return true;
}

void DiscardReplacement(const std::string& temporaryName) {
    // Clears any attributes copied onto the temporary file before it is deleted.
    SetFileAttributesA(temporaryName.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(temporaryName.c_str());
    ForgetTemporaryFile(temporaryName);
}

bool EmptyFile(const std::string& path) {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // SetFilePointer returns the new position, 0 here. SetEndOfFile then cuts the file to zero
    // length.
    const bool cut = SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(handle);
    CloseHandle(handle);
    return cut;
}

std::FILE* OpenDeviceForWriting(const std::string& path) {
    // OPEN_EXISTING never creates a file. Without delete sharing, the device cannot be removed
    // while the stream is open.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return StreamForWriting(handle);
}

Replacement ReplaceWithNewFile(const std::string& path, std::string_view bytes) {
    // The content is written and flushed to a new file beside the path, which then moves over the
    // old one. On any failure the new file is deleted and the old one is left as it was.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // Moving over a read-only file may succeed where writing it would not.
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return Replacement::Refused;
    std::string temporary;
    HANDLE handle = CreateFileBeside(path, temporary);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_ACCESS_DENIED ? Replacement::NoNewFile : Replacement::Refused;
    // The data is flushed before the move, so the file that replaces the old one is already on
    // disk. A failed close also counts as failure.
    bool written = WriteAll(handle, bytes) && FlushFileBuffers(handle);
    written = CloseHandle(handle) && written;
    if (written && exists) SetFileAttributesA(temporary.c_str(), attributes & kKeptAttributes);
    if (!written || !MoveFileExA(temporary.c_str(), path.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(temporary.c_str());
        return Replacement::Refused;
    }
    return Replacement::Done;
}

namespace {

bool WriteFrom(HANDLE handle, std::string_view bytes) {
    // Rewinds, writes, cuts off any longer tail of the old content and flushes. Each step runs
    // only if the one before it succeeded.
    return SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == 0 && WriteAll(handle, bytes) &&
           SetEndOfFile(handle) && FlushFileBuffers(handle);
}

}  // namespace

bool RewriteInPlace(const std::string& path, std::string_view bytes, std::string_view earlier) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Missing files, read-only files and folders are left alone.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    // Read sharing only: nobody else may write while the file is rewritten in place.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool written = WriteFrom(handle, bytes);
    // After a failed write, the earlier content is written back with the same steps. The result
    // stays false whether or not that succeeds.
    if (!written) WriteFrom(handle, earlier);
    CloseHandle(handle);
    return written;
}
