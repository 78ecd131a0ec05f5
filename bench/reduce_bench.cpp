// Colour reduction of a 640x360 photographic picture: octree palette with
// Floyd-Steinberg, and the web palette with nearest colours. Prints
// megapixels per second.
#include "gif/color/ColorReduction.h"
#include "gif/graphics/Bitmap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Makes a synthetic photo-like picture: crossed sine waves per channel, each shifted by its own
// phase, plus Gaussian noise with standard deviation 4, clamped to 0..255. The fixed seed 5 gives
// the same picture on every run.
lumaroll::TBitmap photo(int w, int h) {
    lumaroll::TBitmap b(w, h, lumaroll::TPixelFormat::pf24bit);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto channel = [&](double phase) {
                const double v = 128 +
                                 70 * std::sin(x / 41.0 + phase) * std::cos(y / 29.0 - phase) +
                                 30 * std::sin((x + y) / 97.0) + noise(rng);
                return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
            };
            b.SetPixelColor(x, y, lumaroll::MakeColor(channel(0), channel(1.3), channel(2.1)));
        }
    }
    return b;
}

} // namespace

int main() {
    const lumaroll::TBitmap source = photo(640, 360);
    struct Case {
        const char* name;
        int method;
        int dither;
    };
    for (const Case c : {Case{"ReduceOptimized + Floyd-Steinberg", lumaroll::ReduceOptimized,
                              lumaroll::DitherFloydSteinberg},
                         Case{"ReduceWebPalette + nearest", lumaroll::ReduceWebPalette,
                              lumaroll::DitherNearest}}) {
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            // Each run reduces a fresh copy of the source, made before the clock starts, and the
            // fastest of the five runs is kept.
            lumaroll::TBitmap copy = source;
            const auto start = std::chrono::steady_clock::now();
            const lumaroll::TBitmap reduced =
                lumaroll::ReduceBitmapColors(copy, c.method, c.dither, 8, std::nullopt);
            best = std::min(
                best,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        // Megapixels per second: 640 x 360 = 230400 pixels, so a best time of 10 ms prints 23.0
        // Mpx/s.
        std::printf("%-36s %7.2f ms  %6.1f Mpx/s\n", c.name, best * 1000, 640 * 360 / best / 1e6);
    }
    return 0;
}
