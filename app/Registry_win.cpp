/*
 * Reads text values from the registry through the ANSI calls. ReadRegistryText opens the key for
 * reading and hands it to QueryText, then closes it whatever the query returned. QueryText asks
 * first for the value's type and size, then reads the value into a zeroed buffer sized from that
 * first answer.
 */
#include "app/Registry_win.h"

#include <vector>

namespace {

std::optional<std::string> QueryText(HKEY key, const char* valueName) {
    DWORD type = 0;
    DWORD size = 0;
    LONG status = RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::string();
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    // The value may grow between the two calls; the terminating zero may be missing.
    std::vector<char> buffer(size + 2, '\0');
    // Offering one byte less than the buffer holds keeps its last byte zero. The constructor on
    // the return line therefore always finds a terminator, and it stops at the first zero byte of
    // the value.
    size = static_cast<DWORD>(buffer.size() - 1);
    status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return std::string(buffer.data());
}

}  // namespace

bool RegistryKeyExists(HKEY root, const char* keyName) {
    HKEY key;
    if (RegOpenKeyExA(root, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::optional<std::string> ReadRegistryText(HKEY root, const char* keyName, const char* valueName) {
    HKEY key;
    const LONG status = RegOpenKeyExA(root, keyName, 0, KEY_READ, &key);
    if (status == ERROR_FILE_NOT_FOUND) return std::string();
    if (status != ERROR_SUCCESS) return std::nullopt;
    std::optional<std::string> text = QueryText(key, valueName);
    RegCloseKey(key);
    return text;
}
