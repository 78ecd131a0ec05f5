#pragma once

#include <cstdint>
#include <vector>

namespace lumaroll {

// A 24-bit picture: red, green, blue per pixel, rows top to bottom, packed.
// A few spare bytes follow the last row for the FFmpeg scaler, whose vector
// code may write a little past the end of a row.
struct RgbImage {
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
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    }
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 3; }
    const std::uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width * 3;
    }
};

// A picture with an 8-bit alpha channel: red, green, blue, alpha per pixel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    void resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    }
    const std::uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width * 4;
    }
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
};

} // namespace lumaroll
