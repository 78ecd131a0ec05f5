#pragma once

#include "gif/codec/GIFStream.h"

#include <array>
#include <cstdint>

namespace lumaroll {

// Write-only buffer that cuts the code bytes of one frame into GIF data
// sub-blocks of at most 255 bytes, each preceded by its length byte.
// Destruction (or finish()) writes the last partial sub-block.
class TGIFWriter final : public TGIFStream {
public:
    explicit TGIFWriter(Stream& target) : TGIFStream(target) {}
    ~TGIFWriter() override;

    void PutByte(std::uint8_t value) {
        buffer_[fill_++] = value;
        added_ = true;
        if (fill_ == 256) {
            flushFull();
        }
    }

    void write(const void* buffer, std::size_t count) override;

    // Writes the pending partial sub-block now; raises when the target fails.
    void finish();

private:
    void flushFull();

    std::array<std::uint8_t, 256> buffer_{};
    int fill_ = 1;
    bool added_ = false;
};

} // namespace lumaroll
