/*
 * Brings the GIF panel's size options into line with a video's size. The scale is first raised so
 * that neither scaled side falls below 10 pixels, then lowered so that neither side exceeds
 * kGifSideMax. The result then bounds width, height, X and Y. In cut-out mode the window is kept
 * inside the scaled frame; without custom the GIF becomes the whole frame. The returned state also
 * carries the spin edits' new maxima and which edits are enabled.
 */
#include "convert/prepare/SizeRule.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lumaroll {

namespace {

int spin(int value, int low, int high) {
    return std::min(std::max(value, low), high);
}

// Keeps a cut-out window of `size` at `offset` inside a scaled side of
// `scaled`: push it back when it fits, else make it the whole side.
void keepInside(int scaled, int& size, int& offset) {
    // Example: with scaled 100, size 40 and offset 80, the window reaches 120, so the offset goes
    // back to 60. With scaled 30 and size 40, the window becomes the whole side, size 30 at offset
    // 0, because spin's upper bound wins over kSizeMin.
    if (scaled < size + offset) {
        if (scaled > size) {
            offset = scaled - size;
        } else {
            size = spin(scaled, kSizeMin, scaled);
            offset = 0;
        }
    }
}

} // namespace

TSizeState ApplySizeRule(int videoWidth, int videoHeight, const TSizeOptions& in) {
    TSizeState state;
    TSizeOptions& o = state.options;
    o = in;
    int s = spin(in.scale, kScaleMin, kScaleMax);
    int w = ScaledSize(videoWidth, s);
    int h = ScaledSize(videoHeight, s);

    // Example: a 40-pixel-wide video at 20 % gives 8, so s1 = 1039 / 40 = 25, and 25 x 40 / 100 =
    // 10.
    if ((w < 10 || h < 10) && videoWidth > 0 && videoHeight > 0) {
        // The smallest scale whose side is at least 10: s * side >= 1000.
        const int s1 = w < 10 ? (1000 + videoWidth - 1) / videoWidth : s;
        const int s2 = h < 10 ? (1000 + videoHeight - 1) / videoHeight : s;
        s = spin(std::max(s1, s2), kScaleMin, kScaleMax);
        w = ScaledSize(videoWidth, s);
        h = ScaledSize(videoHeight, s);
    }
    if ((w > kGifSideMax || h > kGifSideMax) && videoWidth > 0 && videoHeight > 0) {
        // The largest scale whose scaled sides still fit: s * side / 100 <= max.
        const int limit = (kGifSideMax + 1) * 100 - 1;
        // limit is 6553599, so s x side <= limit exactly when s x side / 100 <= 65535 in integer
        // division. The upper bound s means this step only ever lowers the scale, and it runs
        // after the raise, so it wins.
        s = spin(std::min(limit / videoWidth, limit / videoHeight), kScaleMin, s);
        w = ScaledSize(videoWidth, s);
        h = ScaledSize(videoHeight, s);
    }
    o.scale = s;

    state.widthMax = w;
    state.xMax = w;
    state.heightMax = h;
    state.yMax = h;
    o.width = spin(o.width, kSizeMin, w);
    o.height = spin(o.height, kSizeMin, h);
    o.x = spin(o.x, 0, w);
    o.y = spin(o.y, 0, h);

    state.widthEnabled = state.heightEnabled = state.stretchEnabled = o.custom;
    state.xEnabled = state.yEnabled = o.custom && !o.stretch;

    if (o.custom && o.stretch) {
        o.x = 0;
        o.y = 0;
        o.width = std::min(o.width, w);
        o.height = std::min(o.height, h);
    } else if (o.custom) {
        keepInside(w, o.width, o.x);
        keepInside(h, o.height, o.y);
    } else {
        o.width = spin(w, kSizeMin, w);
        o.height = spin(h, kSizeMin, h);
        o.x = 0;
        o.y = 0;
        o.stretch = true;
    }
    return state;
}

void RequireGifSides(const TSizeOptions& size) {
    if (size.width > kGifSideMax || size.height > kGifSideMax) {
        throw std::runtime_error(kGifTooLargeText);
    }
}

int ResizedSide(int side, int scale) {
    return static_cast<int>(std::nearbyint(side * (scale / 100.0)));
}

} // namespace lumaroll
