#pragma once

#include <cstdint>
#include <vector>

namespace lumaroll {

// A 32-bit picture: blue, green, red and one ignored byte per pixel, rows top
// to bottom with no padding between them. The buffer carries a few spare
// bytes after the last row, because the FFmpeg scaler's vector code may
// write a little past the end of a row.
struct BgraImage {
    static constexpr std::size_t kTailPadding = 256;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    void resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(byteCount() + kTailPadding, 0);
    }
    std::size_t byteCount() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
    const std::uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width * 4;
    }
};

} // namespace lumaroll
