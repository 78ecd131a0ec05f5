/*
 * Turns a display matrix or rotate tag into a TOrientation of a transpose and two mirrors. It also
 * copies a stored picture pixel by pixel into its upright form. Angles are rounded to quarter
 * turns and mapped through one table of turns, and a flipping matrix adds a mirror on x.
 */
#include "Orientation.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>
#include <cstring>

namespace lumaroll {

namespace {

// A clockwise turn by degrees (a multiple of 90).
TOrientation clockwise(int degrees) {
    // The double remainder brings negative turns into 0 to 359: -90 gives 270.
    switch (((degrees % 360) + 360) % 360) {
    case 90:
        return {.transpose = true, .mirrorX = false, .mirrorY = true};
    case 180:
        return {.transpose = false, .mirrorX = true, .mirrorY = true};
    case 270:
        return {.transpose = true, .mirrorX = true, .mirrorY = false};
    default:
        return {};
    }
}

} // namespace

int TOrientation::Degrees() const {
    if (transpose) {
        return mirrorY && !mirrorX ? 90 : (mirrorX && !mirrorY ? 270 : 0);
    }
    return mirrorX && mirrorY ? 180 : 0;
}

TOrientation TOrientation::FromDisplayMatrix(const std::int32_t* matrix) {
    if (matrix == nullptr) {
        return {};
    }
    const double angle = av_display_rotation_get(matrix);
    if (!std::isfinite(angle)) {
        return {};
    }
    // The matrix turns counter-clockwise by angle; upright takes the
    // opposite turn, rounded to the nearest quarter.
    const int quarter = static_cast<int>(std::lround(-angle / 90.0));
    TOrientation o = clockwise(quarter * 90);
    const double determinant =
        static_cast<double>(matrix[0]) * matrix[4] - static_cast<double>(matrix[1]) * matrix[3];
    if (determinant < 0) {
        o.mirrorX = !o.mirrorX; // a mirror image
    }
    return o;
}

TOrientation TOrientation::FromRotateTag(int degrees) {
    return clockwise(static_cast<int>(std::lround(degrees / 90.0)) * 90);
}

void TurnUpright(const BgraImage& stored, const TOrientation& o, BgraImage& upright) {
    // Transposing swaps the sides: a stored 1920x1080 picture turned 90 degrees becomes 1080x1920.
    const int w = o.transpose ? stored.height : stored.width;
    const int h = o.transpose ? stored.width : stored.height;
    upright.resize(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = upright.row(y);
        for (int x = 0; x < w; ++x, out += 4) {
            // Output (x, y) reads stored (y, x) when transposed, then mirrors. For 180 degrees,
            // output (0, 0) reads (width-1, height-1).
            int sx = o.transpose ? y : x;
            int sy = o.transpose ? x : y;
            if (o.mirrorX) {
                sx = stored.width - 1 - sx;
            }
            if (o.mirrorY) {
                sy = stored.height - 1 - sy;
            }
            std::memcpy(out, stored.row(sy) + 4 * static_cast<std::size_t>(sx), 4);
        }
    }
}

} // namespace lumaroll
