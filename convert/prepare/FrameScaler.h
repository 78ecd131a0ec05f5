#pragma once

#include "convert/prepare/RgbImage.h"
#include "video/BgraImage.h"
#include "video/FfmpegHandles.h"

namespace lumaroll {

// Brings a decoded frame to the GIF's size with a bilinear filter. With
// stretch the whole frame becomes width x height. Without stretch the frame
// is resized by scale / 100 (each side rounded, halves to even) and the
// window of width x height at (x, y) is cut out of it; what lies outside the
// resized frame is black. Keeps its scaler between calls.
class FrameScaler {
public:
    FrameScaler();
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;

    void ScaleAndCropFrame(const BgraImage& source, RgbImage& work, bool stretch, int scale,
                           int width, int height, int x, int y);

private:
    void resize(const BgraImage& source, RgbImage& target, int width, int height);

    ScalerHandle context_;
    RgbImage resized_;
};

// One call without a kept scaler.
void ScaleAndCropFrame(const BgraImage& source, RgbImage& work, bool stretch, int scale, int width,
                       int height, int x, int y);

} // namespace lumaroll
