// The reference file beside the optimized log: a 1000-byte header holding the
// input name as typed, then one 8-byte record per written line, each the
// line's input offset and line number as little-endian signed 32-bit values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "optimize/RunFiles.h"

inline constexpr size_t kReferenceHeaderSize = 1000;

// The optimized log's name with its last character replaced by "r".
std::string ReferenceFileName(const std::string& outputPath);

class ReferenceFile {
public:
    // Takes the created file and writes the header at once. A name of 1000
    // characters or more is cut to 999 so that a zero byte still ends it.
    ReferenceFile(std::unique_ptr<OutputStream> file, const std::string& inputAsTyped);

    enum class Append { Written, DoesNotFit, Failed };

    // The record of one written line. Offsets and numbers beyond the signed
    // 32-bit range cannot be stored: DoesNotFit, and nothing is written.
    Append AppendRecord(int64_t lineOffset, int64_t lineNumber);

    bool HeaderWritten() const { return headerWritten_; }
    bool Close() { return file_->Close(); }
    bool Commit() { return file_->Commit(); }
    std::string FailureReason() const { return file_->FailureReason(); }

private:
    std::unique_ptr<OutputStream> file_;
    bool headerWritten_ = false;
};
