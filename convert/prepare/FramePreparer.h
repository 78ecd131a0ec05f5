#pragma once

#include "convert/prepare/FrameColorReducer.h"
#include "convert/prepare/FrameScaler.h"
#include "convert/prepare/SizeRule.h"
#include "gif/graphics/Bitmap.h"
#include "video/BgraImage.h"

#include <memory>

namespace lumaroll {

// What a prepared frame looks like: its size options (after the size rule),
// the colour count (4 ... 256) and the watermark with its position.
struct TFrameOptions {
    TSizeOptions size;
    int colors = 64;
    std::shared_ptr<const RgbaImage> watermark; // none: no watermark
    int watermarkX = 0;                         // FWMPosX
    int watermarkY = 0;                         // FWMPosY
};

// Turns one decoded frame into the 8-bit bitmap of one GIF frame: scaled or
// stretched or cut out, watermarked, reduced to the colour count. Keeps its
// scaler and working picture between frames.
class FramePreparer {
public:
    explicit FramePreparer(int quantizerSpeed = PaletteChooser::kDefaultSpeed)
        : reducer_(quantizerSpeed) {}

    // The GIF-sized, watermarked 24-bit picture (before colour reduction).
    const RgbImage& Compose(const BgraImage& frame, const TFrameOptions& options);
    IndexedPicture PrepareIndexed(const BgraImage& frame, const TFrameOptions& options);
    TBitmap Prepare(const BgraImage& frame, const TFrameOptions& options);

private:
    FrameScaler scaler_;
    FrameColorReducer reducer_;
    RgbImage work_;
};

} // namespace lumaroll
