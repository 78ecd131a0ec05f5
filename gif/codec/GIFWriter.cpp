/*
 * Collects bytes into buffer_ behind a reserved length byte and sends each full 255-byte piece, or
 * the final partial one, to the target stream.
 */
#include "gif/codec/GIFWriter.h"

namespace lumaroll {

TGIFWriter::~TGIFWriter() {
    try {
        finish();
    } catch (...) {
        // A destructor cannot report; finish() is called explicitly on the normal path.
    }
}

void TGIFWriter::write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < count; ++i) {
        PutByte(bytes[i]);
    }
}

void TGIFWriter::flushFull() {
    buffer_[0] = 255;
    added_ = false;
    fill_ = 1;
    target().write(buffer_.data(), 256);
}

void TGIFWriter::finish() {
    if (!added_) {
        return;
    }
    added_ = false;
    // The fields are reset before the write so a throwing target leaves nothing to resend; with
    // fill_ 11 the length byte is 10 and 11 bytes go out.
    buffer_[0] = static_cast<std::uint8_t>(fill_ - 1);
    const int count = fill_;
    fill_ = 1;
    target().write(buffer_.data(), static_cast<std::size_t>(count));
}

} // namespace lumaroll
