/*
 * Chains the frame steps: Compose scales or cuts the frame into the kept working picture and draws
 * any watermark over it, PrepareIndexed reduces that picture's colours, and Prepare turns the
 * result into the GIF bitmap.
 */
#include "convert/prepare/FramePreparer.h"

#include "convert/prepare/WatermarkOverlay.h"

namespace lumaroll {

const RgbImage& FramePreparer::Compose(const BgraImage& frame, const TFrameOptions& options) {
    const TSizeOptions& s = options.size;
    scaler_.ScaleAndCropFrame(frame, work_, s.stretch, s.scale, s.width, s.height, s.x, s.y);
    if (options.watermark != nullptr) {
        DrawWatermark(*options.watermark, work_, options.watermarkX, options.watermarkY);
    }
    // The reference is to the member work_, so the next Compose call overwrites what it shows.
    return work_;
}

IndexedPicture FramePreparer::PrepareIndexed(const BgraImage& frame, const TFrameOptions& options) {
    return reducer_.Reduce(Compose(frame, options), options.colors);
}

TBitmap FramePreparer::Prepare(const BgraImage& frame, const TFrameOptions& options) {
    return MakeGifBitmap(PrepareIndexed(frame, options));
}

} // namespace lumaroll
