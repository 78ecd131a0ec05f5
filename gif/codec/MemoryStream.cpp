/*
 * Keeps a stream in a byte vector with one position that reads, writes and seeks share. Reads stop
 * at the end, writes overwrite in place or extend the vector, and seeks may leave the position
 * past the end.
 */
#include "gif/codec/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace lumaroll {

std::size_t MemoryStream::read(void* buffer, std::size_t count) {
    // After a seek past the end pos_ exceeds the size, so nothing is available and the read
    // returns 0 instead of the subtraction wrapping.
    const std::size_t available = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
    const std::size_t n = std::min(count, available);
    if (n > 0) {
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
    }
    return n;
}

void MemoryStream::write(const void* buffer, std::size_t count) {
    if (count == 0) {
        return;
    }
    const auto* src = static_cast<const std::uint8_t*>(buffer);
    if (pos_ == bytes_.size()) {
        bytes_.insert(bytes_.end(), src, src + count);
    } else {
        // A write past the end fills the gap with zeros.
        if (pos_ + count > bytes_.size()) {
            // For example, with 4 bytes held and pos_ at 10, a 2-byte write resizes to 12: bytes 4
            // to 9 become zero and 10 to 11 get the data.
            bytes_.resize(pos_ + count);
        }
        std::memcpy(bytes_.data() + pos_, src, count);
    }
    pos_ += count;
}

std::int64_t MemoryStream::seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current) {
        base = static_cast<std::int64_t>(pos_);
    } else if (origin == SeekOrigin::End) {
        base = static_cast<std::int64_t>(bytes_.size());
    }
    const std::int64_t target = base + offset;
    if (target < 0) {
        throw std::out_of_range("Seek before the start of the stream");
    }
    // Seeking past the end is allowed: reads there find nothing, and a
    // write there fills the gap with zeros.
    pos_ = static_cast<std::size_t>(target);
    return target;
}

std::vector<std::uint8_t> MemoryStream::takeBytes() {
    pos_ = 0;
    return std::exchange(bytes_, {});
}

void MemoryStream::clear() {
    bytes_.clear();
    pos_ = 0;
}

} // namespace lumaroll
