#include "convert/run/GifJob.h"

#include "convert/prepare/WatermarkOverlay.h"
#include "convert/run/ConversionDriver.h"
#include "convert/run/GifOptions.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace lumaroll {

bool TGifJob::HasWatermark() const {
    return watermark != nullptr && WatermarkPresent(*watermark);
}

void TGifJob::ShrinkWatermarkWithFrame(double factor) {
    if (!HasWatermark() || factor >= 1.0) {
        return;
    }
    FWMPosX = static_cast<int>(std::lround(FWMPosX * factor));
    FWMPosY = static_cast<int>(std::lround(FWMPosY * factor));
    watermark = std::make_shared<const RgbaImage>(ShrinkWatermark(*watermark, factor));
}

void TGifJob::Normalize() {
    for (const TGifOption& o : GifOptions()) {
        int value = std::clamp(o.get(*this), o.min, o.max);
        if (o.allowed && !o.allowed(value)) {
            value = o.fallback;
        }
        o.set(*this, value);
    }
    FWMPosX = std::clamp(FWMPosX, -kWatermarkPosMax, kWatermarkPosMax);
    FWMPosY = std::clamp(FWMPosY, -kWatermarkPosMax, kWatermarkPosMax);
    maxBytes = std::clamp<std::int64_t>(maxBytes, 0, kMaxSizeKBMax * std::int64_t{1000});
    if (videoWidth > 0 && videoHeight > 0) {
        size = ApplySizeRule(videoWidth, videoHeight, size).options;
    }
}

bool TGifJob::SameGif(const TGifJob& other) const {
    const auto key = [](const TGifJob& j) {
        const TSizeOptions& s = j.size;
        return std::tuple(j.videoFile, j.FClipStart, j.FClipEnd, j.FFrameDuration, s.scale,
                          s.custom, s.stretch, s.width, s.height, s.x, s.y, j.speed, j.samplingStep,
                          j.colors, j.loop, j.lossy, j.pingPong, j.endPause, j.HasWatermark());
    };
    if (key(*this) != key(other)) {
        return false;
    }
    if (!HasWatermark()) {
        return true;
    }
    const RgbaImage& a = *watermark;
    const RgbaImage& b = *other.watermark;
    return FWMPosX == other.FWMPosX && FWMPosY == other.FWMPosY &&
           (&a == &b || (a.width == b.width && a.height == b.height && a.pixels == b.pixels));
}

TFrameOptions TGifJob::FrameOptions() const {
    return {.size = size,
            .colors = colors,
            .watermark = HasWatermark() ? watermark : nullptr,
            .watermarkX = FWMPosX,
            .watermarkY = FWMPosY};
}

TClipWalkSetup TGifJob::WalkSetup() const {
    return {.samplingStep = samplingStep,
            .speedFactor = SpeedFactor(),
            .frameDurationMs = FFrameDuration,
            .clipEnd = FClipEnd};
}

TPipelineSetup TGifJob::PipelineSetup() const {
    return {.threads = threads,
            .loop = loop,
            .optimizeOptions = kConversionOptimizeOptions,
            .lossy = lossy,
            .pingPong = pingPong,
            .endPause = endPause,
            .shareTables = true,
            .keepAlive = {},
            .sentBack = {}};
}

} // namespace lumaroll
