// Reading text values of the registry (the ...A calls; read only).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// True when the key can be opened for reading.
bool RegistryKeyExists(HKEY root, const char* keyName);

// The text of a value (valueName nullptr: the key's default value) of a key
// opened without creating it. A missing key or value reads as empty text; a
// value that is not text, or any other failure, gives nothing.
std::optional<std::string> ReadRegistryText(HKEY root, const char* keyName, const char* valueName);
