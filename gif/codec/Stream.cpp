/*
 * Builds size and readExact on the virtual calls: size seeks to the end and back, and readExact
 * raises when a read comes up short.
 */
#include "gif/codec/Stream.h"

#include "gif/codec/GIFException.h"

namespace lumaroll {

std::int64_t Stream::size() {
    const std::int64_t here = position();
    const std::int64_t end = seek(0, SeekOrigin::End);
    seek(here, SeekOrigin::Begin);
    return end;
}

void Stream::readExact(void* buffer, std::size_t count) {
    if (read(buffer, count) != count) {
        throw GIFException("Premature end of data");
    }
}

} // namespace lumaroll
