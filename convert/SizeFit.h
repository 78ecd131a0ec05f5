#pragma once

#include "ConversionDriver.h"
#include "SizeEstimate.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumaroll {

class ProgressSink;
class TFrameSource;

// The settings a size limit may lower, in this order: the scale (down to
// half the chosen one), then the colours (down to 16), then the sampling
// step (up to 1/10).
inline constexpr int kFitColorsMin = 16;

// A size limit and what the fit needs to know of the video.
struct TSizeLimit {
    std::int64_t maxBytes = 0;
    int videoWidth = 0; // the upright video, for the size rule
    int videoHeight = 0;
};

// What a fit chose and made.
struct TSizeFit {
    TConversionParams params; // the settings the GIF was made with
    std::int64_t bytes = 0;   // the GIF's size, at most the limit
    std::string chosen;       // "scale 14%, 64 colours, every 4th frame"
};

// Converts the clip into a GIF of at most limit.maxBytes bytes, written to
// params.fileName (whole or not at all, see AtomicFile; the caller checks
// the target first): from
// estimates, the largest scale, then the most colours, then the smallest
// sampling step whose GIF fits; it converts (into the temporary file, so
// memory stays flat) and, should the
// GIF still be too large, steps down once more and converts again, until
// it fits. Nothing when even the smallest settings do not fit (noFit set)
// or when the sink stops it. note receives a line for each step.
std::optional<TSizeFit> FitGifToSize(TFrameSource& source, const TConversionParams& params,
                                     const TClipInfo& clip, const TSizeLimit& limit,
                                     ProgressSink& sink, bool& noFit,
                                     const std::function<void(const std::string&)>& note = {});

// "scale 14%, 64 colours, every 4th frame" (custom sizes: "200x100 (scale 14%)").
std::string DescribeSettings(const TConversionParams& params);

// A byte count for people: "850 bytes", "12.3 KB", "12.4 MB" (powers of 1000).
std::string SizeText(std::int64_t bytes);
// "≈ 12.4 MB (± 8%), 280 frames, 14.0 s"; exact figures without "≈" and "±".
std::string EstimateText(const TSizeEstimate& estimate);

} // namespace lumaroll
