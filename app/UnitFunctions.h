// Small routines shared by the windows, the command line and the run.
#pragma once

#include <cstdint>
#include <string>

// The size of a file in bytes (64-bit), also of one that is read-only or held
// open by another program; 0 only when it does not exist or cannot be examined.
int64_t FileSizeOf(const std::string& path);

// Bytes as text: up to 3 MiB in whole kB, above that in whole MB, each
// rounded to the nearest whole number with ties to the even neighbour.
std::string SizeText(int64_t bytes);

// The name the main window offers for the optimized log: the input's folder
// (everything up to its last backslash, slash or colon) + "res_" + its file name.
std::string DefaultOutputName(const std::string& inputName);
