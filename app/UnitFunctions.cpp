#include "app/UnitFunctions.h"

#include "app/FileSystem.h"

namespace {

// value / unit rounded to the nearest whole number, ties to even.
int64_t DivideRoundingToEven(int64_t value, int64_t unit) {
    int64_t quotient = value / unit;
    const int64_t twiceRest = 2 * (value % unit);
    if (twiceRest > unit || (twiceRest == unit && quotient % 2 != 0)) ++quotient;
    return quotient;
}

}  // namespace

std::string SizeText(int64_t bytes) {
    constexpr int64_t kMiB = 1024 * 1024;
    if (bytes <= 3 * kMiB) return std::to_string(DivideRoundingToEven(bytes, 1024)) + " kB";
    return std::to_string(DivideRoundingToEven(bytes, kMiB)) + " MB";
}

std::string DefaultOutputName(const std::string& inputName) {
    const size_t cut = inputName.find_last_of("\\/:");
    const size_t fileStart = cut == std::string::npos ? 0 : cut + 1;
    return inputName.substr(0, fileStart) + "res_" + inputName.substr(fileStart);
}

int64_t FileSizeOf(const std::string& path) { return FileSizeOnDisk(path).value_or(0); }
