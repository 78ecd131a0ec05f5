#include "convert/prepare/WatermarkOverlay.h"

#include <algorithm>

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
        const std::uint8_t* w = watermark.row(py - y) + 4 * static_cast<std::size_t>(left - x);
        std::uint8_t* p = picture.row(py) + 3 * static_cast<std::size_t>(left);
        for (int px = left; px < right; ++px, w += 4, p += 3) {
            const int a = w[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<std::uint8_t>((w[c] * a + p[c] * (255 - a) + 127) / 255);
            }
        }
    }
}

} // namespace lumaroll
