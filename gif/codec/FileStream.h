#pragma once

#include "gif/codec/Stream.h"

#include <cstdio>
#include <string>

namespace lumaroll {

// A stream over a file on disk. Opening for writing creates the file or
// truncates it; opening for reading requires it to exist.
class FileStream : public Stream {
public:
    enum class Mode { Read, Create };

    FileStream(const std::string& path, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;

    // Flushes and closes; raises when buffered bytes cannot be written.
    void close();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

} // namespace lumaroll
