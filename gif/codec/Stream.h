#pragma once

#include <cstddef>
#include <cstdint>

namespace lumaroll {

enum class SeekOrigin { Begin, Current, End };

// A byte stream: the encoder writes documents and coded frames through it and
// the reader reads them back. Failures raise exceptions; short reads do not.
class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    // Writes all count bytes or raises.
    virtual void write(const void* buffer, std::size_t count) = 0;
    // Moves the position and returns the new one.
    virtual std::int64_t seek(std::int64_t offset, SeekOrigin origin) = 0;

    std::int64_t position() { return seek(0, SeekOrigin::Current); }
    void setPosition(std::int64_t pos) { seek(pos, SeekOrigin::Begin); }
    std::int64_t size();

    void writeByte(std::uint8_t value) { write(&value, 1); }
    // Reads exactly count bytes or raises GIFException "Premature end of data".
    void readExact(void* buffer, std::size_t count);
};

} // namespace lumaroll
