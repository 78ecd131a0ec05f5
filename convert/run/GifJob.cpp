/*
 * Derives from one TGifJob the settings each conversion stage takes: frame options, clip walk,
 * plan order, pipeline and encoder setups, and the frame plan. Normalize pulls the options into
 * range. ShrinkWatermarkWithFrame scales the watermark with a smaller frame. SameGif compares
 * everything except threads, the size limit and the video's size, and compares watermarks by their
 * pixels. Plan builds a forward plan from picture times, then rearranges it by PlanOrder.
 */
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
    // A factor of 1 or more, or no watermark, changes nothing.
    if (!HasWatermark() || factor >= 1.0) {
        return;
    }
    // Rounded to the nearest, with halves going away from zero: a position of 25 at factor 0.5
    // becomes 13.
    FWMPosX = static_cast<int>(std::lround(FWMPosX * factor));
    FWMPosY = static_cast<int>(std::lround(FWMPosY * factor));
    // A new image replaces the pointer, so copies of the job still share the old, unchanged one.
    watermark = std::make_shared<const RgbaImage>(ShrinkWatermark(*watermark, factor));
}

void TGifJob::Normalize() {
    for (const TGifOption& o : GifOptions()) {
        // The range is checked first: colors 100 is in range but not a power of two, so it becomes
        // the fallback.
        int value = std::clamp(o.get(*this), o.min, o.max);
        if (o.allowed && !o.allowed(value)) {
            value = o.fallback;
        }
        o.set(*this, value);
    }
    FWMPosX = std::clamp(FWMPosX, -kWatermarkPosMax, kWatermarkPosMax);
    FWMPosY = std::clamp(FWMPosY, -kWatermarkPosMax, kWatermarkPosMax);
    maxBytes = std::clamp<std::int64_t>(maxBytes, 0, kMaxSizeKBMax * std::int64_t{1000});
    // When either side is unknown (0), the size options are kept as read.
    if (videoWidth > 0 && videoHeight > 0) {
        size = ApplySizeRule(videoWidth, videoHeight, size).options;
    }
}

bool TGifJob::SameGif(const TGifJob& other) const {
    // Having HasWatermark in the key makes a job with a watermark and one without differ before
    // any pixels are compared.
    const auto key = [](const TGifJob& j) {
        const TSizeOptions& s = j.size;
        return std::tuple(j.videoFile, j.FClipStart, j.FClipEnd, j.FFrameDuration, s.scale,
                          s.custom, s.stretch, s.width, s.height, s.x, s.y, j.speed, j.samplingStep,
                          j.colors, j.loop, j.lossy, j.pingPong, j.reverse, j.endPause,
                          j.HasWatermark());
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

TPlanOrder TGifJob::PlanOrder() const {
    return {.reverse = reverse, .pingPong = pingPong, .loop = loop, .endPause = endPause};
}

TPipelineSetup TGifJob::PipelineSetup() const {
    return {.threads = threads, .order = PlanOrder(), .keepAlive = {}, .sentBack = {}};
}

TGifEncoderSetup TGifJob::EncoderSetup() const {
    return {.colors = colors,
            .loop = loop,
            .optimizeOptions = kConversionOptimizeOptions,
            .lossy = lossy,
            .shareTables = true,
            .overlay = HasWatermark()
                           ? WatermarkArea(*watermark, FWMPosX, FWMPosY, size.width, size.height)
                           : TPictureArea{}};
}

TFramePlan TGifJob::Plan(const std::vector<std::int64_t>& times) const {
    if (times.empty()) {
        return NominalPlan();
    }
    // The last picture shows as long as the one before it, where there is
    // one (as a walk through the clip times it), else one frame duration.
    const std::int64_t nominal = std::llround(std::max(FFrameDuration, 1.0) * 1000);
    // Times {0, 40000, 80000} give a gap of 40000 and an end of 120000; a single time, or a
    // repeated last time, gives the nominal duration instead.
    const std::int64_t gap = times.size() > 1 ? times.back() - times[times.size() - 2] : 0;
    TFramePlan plan = TFramePlan::Forward(times, times.back() + (gap > 0 ? gap : nominal),
                                          samplingStep, SpeedFactor());
    plan.Arrange(PlanOrder());
    return plan;
}

TFramePlan TGifJob::NominalPlan() const {
    return Plan(NominalPictureTimes(FClipStart, FClipEnd, FFrameDuration));
}

} // namespace lumaroll
