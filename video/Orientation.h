#pragma once

#include "BgraImage.h"

#include <cstdint>

namespace lumaroll {

// How a picture is turned to stand upright, as a video's display matrix
// asks: a picture pixel (x', y') comes from the stored pixel found by
// swapping the axes (transpose), then mirroring x and y as the flags say.
struct TOrientation {
    bool transpose = false;
    bool mirrorX = false;
    bool mirrorY = false;

    bool IsIdentity() const { return !transpose && !mirrorX && !mirrorY; }
    // The clockwise rotation in degrees (0, 90, 180, 270) and a mirror,
    // for the information line.
    int Degrees() const;

    // From a display matrix (FFmpeg's 3x3 16.16 layout): rotation to the
    // nearest multiple of 90 degrees, and a mirror image where the matrix
    // flips. Null: upright.
    static TOrientation FromDisplayMatrix(const std::int32_t* matrix);
    // From the older "rotate" tag (clockwise degrees).
    static TOrientation FromRotateTag(int degrees);
};

// The upright picture of a stored one.
void TurnUpright(const BgraImage& stored, const TOrientation& orientation, BgraImage& upright);

} // namespace lumaroll
