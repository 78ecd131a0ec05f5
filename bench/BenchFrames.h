#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace lumaroll::bench {

// Typical 640x360 GIF frames as pixel indices.
struct IndexedFrame {
    const char* name;
    int width;
    int height;
    int codeSize;
    std::vector<std::uint8_t> pixels;
};

// A smooth photographic-like field (a sum of waves) with sensor-like noise,
// mapped onto 256 colours as a nearest-colour reduction would.
inline IndexedFrame photographicFrame(int width, int height) {
    IndexedFrame f{"photo 256 colours", width, height, 8, {}};
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 3.0);
    f.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double v = 128 + 60 * std::sin(x / 37.0) * std::cos(y / 23.0) +
                             40 * std::sin((x + 2 * y) / 91.0) + noise(rng);
            f.pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    }
    return f;
}

// The same field on 64 colours, the conversion's default colour count.
inline IndexedFrame photographic64Frame(int width, int height) {
    IndexedFrame f = photographicFrame(width, height);
    f.name = "photo 64 colours";
    f.codeSize = 6;
    for (std::uint8_t& p : f.pixels) {
        p = static_cast<std::uint8_t>(p / 4);
    }
    return f;
}

// A gradient error-diffused onto 16 levels: the busy texture of a dithered frame.
inline IndexedFrame ditheredFrame(int width, int height) {
    IndexedFrame f{"dithered 16 colours", width, height, 4, {}};
    f.pixels.resize(static_cast<std::size_t>(width) * height);
    std::vector<double> err(static_cast<std::size_t>(width) + 2, 0.0);
    for (int y = 0; y < height; ++y) {
        double carry = 0;
        std::vector<double> next(err.size(), 0.0);
        for (int x = 0; x < width; ++x) {
            const double want = 15.0 * (0.5 + 0.5 * std::sin(x / 53.0 + y / 71.0)) + carry +
                                err[static_cast<std::size_t>(x) + 1];
            const int level = std::clamp(static_cast<int>(std::lround(want)), 0, 15);
            const double e = want - level;
            carry = e * 7 / 16;
            next[static_cast<std::size_t>(x)] += e * 3 / 16;
            next[static_cast<std::size_t>(x) + 1] += e * 5 / 16;
            next[static_cast<std::size_t>(x) + 2] += e / 16;
            f.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(level);
        }
        err = next;
    }
    return f;
}

// A flat background with a few solid shapes.
inline IndexedFrame flatFrame(int width, int height) {
    IndexedFrame f{"flat", width, height, 8, {}};
    f.pixels.assign(static_cast<std::size_t>(width) * height, 3);
    for (int y = height / 4; y < height / 2; ++y) {
        for (int x = width / 5; x < width / 3; ++x) {
            f.pixels[static_cast<std::size_t>(y) * width + x] = 200;
        }
    }
    return f;
}

} // namespace lumaroll::bench
