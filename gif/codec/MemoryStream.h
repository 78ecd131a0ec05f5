/*
 * Declares a stream held wholly in memory whose bytes can be read in place or taken out.
 */
#pragma once

#include "gif/codec/Stream.h"

#include <vector>

namespace lumaroll {

// A growable stream held in memory.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> takeBytes();
    void clear();

private:
    std::vector<std::uint8_t> bytes_;
    // Can exceed bytes_.size() after a seek; read and write both handle that case.
    std::size_t pos_ = 0;
};

} // namespace lumaroll
