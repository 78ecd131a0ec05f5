#pragma once

#include "gif/codec/FileStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumaroll {

// Writes a file so that it appears whole or not at all: the bytes go to a
// temporary file in the same folder, which replaces the target only on
// Commit. Destroyed without Commit, the temporary file is removed and an
// existing target is left untouched.
class AtomicFile {
public:
    // Raises when no file can be created in the target's folder.
    explicit AtomicFile(const std::string& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    Stream& stream() { return *stream_; }
    void Commit();

private:
    std::string target_;
    std::string temporary_;
    std::unique_ptr<FileStream> stream_;
    bool committed_ = false;
};

// Writes bytes made in memory to target so that they appear whole or not at
// all (through an AtomicFile); raises as AtomicFile does.
void WriteFileWhole(const std::string& target, const std::vector<std::uint8_t>& bytes);

} // namespace lumaroll
