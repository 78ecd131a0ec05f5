#pragma once

#include <cstdint>
#include <vector>

namespace lumaroll {

// A picture of Channels bytes per pixel, rows top to bottom with no padding
// between them; Tag names the channel order so that pictures of different
// orders do not mix. A few spare bytes follow the last row, because the
// FFmpeg scaler's vector code may write a little past the end of a row.
template <int Channels, class Tag>
struct PackedImage {
    static constexpr std::size_t kTailPadding = 256;
    static constexpr int kChannels = Channels;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    void resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(byteCount() + kTailPadding, 0);
    }
    std::size_t byteCount() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * Channels;
    }
    std::uint8_t* row(int y) {
        return pixels.data() + static_cast<std::size_t>(y) * width * Channels;
    }
    const std::uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width * Channels;
    }
};

} // namespace lumaroll
