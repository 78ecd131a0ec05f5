/*
 * Scales a BGRA frame into an RGB24 picture through libswscale with a bilinear filter.
 * ScaleAndCropFrame either stretches straight into the caller's picture, or resizes into the
 * member resized_ and copies a window of it row by row. context_ and resized_ are kept between
 * calls.
 */
#include "convert/prepare/FrameScaler.h"

#include "convert/prepare/SizeRule.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumaroll {

FrameScaler::FrameScaler() = default;

FrameScaler::~FrameScaler() = default;

void FrameScaler::resize(const BgraImage& source, RgbImage& target, int width, int height) {
    target.resize(width, height);
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) {
        return;
    }
    if (CachedScaler(context_, source.width, source.height, AV_PIX_FMT_BGRA, width, height,
                     AV_PIX_FMT_RGB24, SWS_BILINEAR) == nullptr) {
        return; // stays black
    }
    // Both formats are packed into one plane, so only the first pointer and stride of each set are
    // used.
    const std::uint8_t* src[4] = {source.pixels.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {source.width * 4, 0, 0, 0};
    std::uint8_t* dst[4] = {target.pixels.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {width * 3, 0, 0, 0};
    sws_scale(context_.get(), src, srcStride, 0, source.height, dst, dstStride);
}

void FrameScaler::ScaleAndCropFrame(const BgraImage& source, RgbImage& work, bool stretch,
                                    int scale, int width, int height, int x, int y) {
    if (stretch) {
        resize(source, work, width, height);
        return;
    }
    const int rw = ResizedSide(source.width, scale);
    const int rh = ResizedSide(source.height, scale);
    resize(source, resized_, rw, rh);
    work.resize(width, height);
    // Bytes copied per row, as pixels. Example: rw 500, width 320: x 100 gives 320, x 400 gives
    // 100, and x 600 gives 0. Columns past that are not written.
    const int columns = std::clamp(rw - x, 0, width);
    // Rows past the resized picture's bottom end the loop, and rows above its top (y + row < 0)
    // are skipped.
    for (int row = 0; row < height && y + row < rh; ++row) {
        if (columns > 0 && y + row >= 0) {
            std::memcpy(work.row(row), resized_.row(y + row) + 3 * static_cast<std::size_t>(x),
                        3 * static_cast<std::size_t>(columns));
        }
    }
}

void ScaleAndCropFrame(const BgraImage& source, RgbImage& work, bool stretch, int scale, int width,
                       int height, int x, int y) {
    // A fresh FrameScaler each call, so no scaler or resized picture outlives the call.
    FrameScaler().ScaleAndCropFrame(source, work, stretch, scale, width, height, x, y);
}

} // namespace lumaroll
