/*
 * Names the reference file and writes it: a zero-padded header with the input name as typed, then
 * fixed-size records of input offset and line number, appended in the order the lines are written.
 */
#include "optimize/ReferenceFile.h"

#include <algorithm>
#include <cstring>

std::string ReferenceFileName(const std::string& outputPath) {
    // An empty output name gives just "r"; "res.log" gives "res.lor".
    if (outputPath.empty()) return "r";
    return outputPath.substr(0, outputPath.size() - 1) + "r";
}

ReferenceFile::ReferenceFile(std::unique_ptr<OutputStream> file, const std::string& inputAsTyped)
    : file_(std::move(file)) {
    // The array starts zeroed, so a shorter name is padded with zero bytes to the full header
    // size.
    char header[kReferenceHeaderSize] = {};
    std::memcpy(header, inputAsTyped.data(), std::min(inputAsTyped.size(), kReferenceHeaderSize - 1));
    headerWritten_ = file_->Write(header, sizeof header);
}

namespace {

void PutLittleEndian32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

ReferenceFile::Append ReferenceFile::AppendRecord(int64_t lineOffset, int64_t lineNumber) {
    // Both values are checked before anything is written, so an out-of-range pair leaves the file
    // unchanged.
    if (lineOffset > INT32_MAX || lineNumber > INT32_MAX) return Append::DoesNotFit;
    char record[8];
    PutLittleEndian32(record, static_cast<uint32_t>(lineOffset));
    PutLittleEndian32(record + 4, static_cast<uint32_t>(lineNumber));
    return file_->Write(record, sizeof record) ? Append::Written : Append::Failed;
}
