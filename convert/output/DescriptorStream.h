#pragma once

#include "gif/codec/Stream.h"

#include <string>
#include <vector>

namespace lumaroll {

// A stream over an open POSIX file descriptor that it does not own. Writes
// are buffered; errors name the file the user knows (not the descriptor's
// own name, which may be a hidden temporary file or none at all).
class DescriptorStream : public Stream {
public:
    DescriptorStream(int fd, std::string displayName);
    ~DescriptorStream() override;
    DescriptorStream(const DescriptorStream&) = delete;
    DescriptorStream& operator=(const DescriptorStream&) = delete;

    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;

    // Writes out the buffered bytes; raises when they cannot be written.
    void flush();

private:
    void writeAll(const char* data, std::size_t count);

    int fd_;
    std::string displayName_;
    std::vector<char> pending_;
};

} // namespace lumaroll
