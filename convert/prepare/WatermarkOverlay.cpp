/*
 * Puts an RGBA watermark onto an RGB picture, and makes smaller copies of it. DrawWatermark and
 * WatermarkArea clip the watermark's rectangle against the picture with the same 64-bit
 * arithmetic, so the area reported is exactly the set of pixels drawn. Both do nothing for a
 * watermark that fails WatermarkPresent. ShrinkWatermark averages boxes of source pixels, weighing
 * colour by alpha.
 */
#include "convert/prepare/WatermarkOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace lumaroll {

void DrawWatermark(const RgbaImage& watermark, RgbImage& picture, int x, int y) {
    if (!WatermarkPresent(watermark)) {
        return;
    }
    // In 64 bits: a place far outside the frame must not overflow.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const auto right = static_cast<int>(std::min(static_cast<long long>(x) + watermark.width,
                                                 static_cast<long long>(picture.width)));
    const auto bottom = static_cast<int>(std::min(static_cast<long long>(y) + watermark.height,
                                                  static_cast<long long>(picture.height)));
    if (left >= right || top >= bottom) {
        return; // the watermark lies outside the picture
    }
    for (int py = top; py < bottom; ++py) {
        // Because top >= y and bottom <= y + watermark.height, py - y stays inside the watermark's
        // rows, and left - x skips the columns clipped off on the left.
        const std::uint8_t* w = watermark.row(py - y) + 4 * static_cast<std::size_t>(left - x);
        std::uint8_t* p = picture.row(py) + 3 * static_cast<std::size_t>(left);
        for (int px = left; px < right; ++px, w += 4, p += 3) {
            const int a = w[3];
            for (int c = 0; c < 3; ++c) {
                // Rounded blend: with a = 128, watermark 255 and picture 0 it gives (32640 + 127)
                // / 255 = 128. a = 255 gives the watermark's value exactly, and a = 0 leaves the
                // picture's value.
                p[c] = static_cast<std::uint8_t>((w[c] * a + p[c] * (255 - a) + 127) / 255);
            }
        }
    }
}

TPictureArea WatermarkArea(const RgbaImage& watermark, int x, int y, int width, int height) {
    if (!WatermarkPresent(watermark)) {
        return {};
    }
    const long long left = std::max(x, 0);
    const long long top = std::max(y, 0);
    const long long right =
        std::min(static_cast<long long>(x) + watermark.width, static_cast<long long>(width));
    const long long bottom =
        std::min(static_cast<long long>(y) + watermark.height, static_cast<long long>(height));
    if (left >= right || top >= bottom) {
        return {};
    }
    return {.x = static_cast<int>(left),
            .y = static_cast<int>(top),
            .width = static_cast<int>(right - left),
            .height = static_cast<int>(bottom - top)};
}

RgbaImage ShrinkWatermark(const RgbaImage& watermark, double factor) {
    factor = std::clamp(factor, 0.0, 1.0);
    RgbaImage out;
    // The result is sized before the empty-source check, so a factor of 0 or an empty watermark
    // still yields a 1 x 1 result.
    out.resize(std::max(1, static_cast<int>(std::lround(watermark.width * factor))),
               std::max(1, static_cast<int>(std::lround(watermark.height * factor))));
    if (watermark.width <= 0 || watermark.height <= 0) {
        return out;
    }
    // Source pixels [x0, x1) x [y0, y1) make the output pixel (x, y).
    const auto span = [](int i, int outSide, int inSide) {
        // Example: 10 source pixels onto 3 give spans [0,3), [3,6) and [6,10). The max keeps every
        // span at least one pixel wide.
        const int from = static_cast<int>(static_cast<long long>(i) * inSide / outSide);
        const int to = static_cast<int>(static_cast<long long>(i + 1) * inSide / outSide);
        return std::make_pair(from, std::max(to, from + 1));
    };
    for (int y = 0; y < out.height; ++y) {
        const auto [y0, y1] = span(y, out.height, watermark.height);
        for (int x = 0; x < out.width; ++x) {
            const auto [x0, x1] = span(x, out.width, watermark.width);
            std::uint64_t r = 0;
            std::uint64_t g = 0;
            std::uint64_t b = 0;
            std::uint64_t a = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p = watermark.row(sy) + static_cast<std::size_t>(x0) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    r += std::uint64_t{p[0]} * p[3];
                    g += std::uint64_t{p[1]} * p[3];
                    b += std::uint64_t{p[2]} * p[3];
                    a += p[3];
                }
            }
            const auto count =
                static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
            std::uint8_t* q = out.row(y) + static_cast<std::size_t>(x) * 4;
            // Example: an opaque red pixel and a transparent blue one give red (65025 + 127) / 255
            // = 255, blue 0, and alpha (255 + 1) / 2 = 128. A box that is wholly transparent gets
            // colour 0.
            q[0] = static_cast<std::uint8_t>(a > 0 ? (r + a / 2) / a : 0);
            q[1] = static_cast<std::uint8_t>(a > 0 ? (g + a / 2) / a : 0);
            q[2] = static_cast<std::uint8_t>(a > 0 ? (b + a / 2) / a : 0);
            q[3] = static_cast<std::uint8_t>((a + count / 2) / count);
        }
    }
    return out;
}

} // namespace lumaroll
