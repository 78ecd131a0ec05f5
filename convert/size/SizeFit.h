#pragma once

#include "convert/run/ConversionDriver.h"
#include "convert/size/SizeEstimate.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumaroll {

class ProgressSink;
class TFrameSource;

// The settings a size limit may lower: the scale (down to a quarter of the
// chosen one), the colours (down to 16) and the sampling step (up to 1/10).
inline constexpr int kFitColorsMin = 16;

// How a fit ended.
enum class TFitOutcome {
    Fitted,  // the GIF was written, at most the limit
    NoFit,   // even the smallest settings make a larger GIF; nothing written
    Stopped, // the sink stopped it, or the clip start could not be reached
};

// What a fit chose and made.
struct TSizeFit {
    TFitOutcome outcome = TFitOutcome::Stopped;
    TGifJob job;            // Fitted: the settings the GIF was made with
    std::int64_t bytes = 0; // Fitted: the GIF's size
    std::string chosen;     // Fitted: "scale 14%, 64 colours, every 4th frame"
    // Fitted with other settings than the job's: their expected quality
    // (see TSettingsMeasure::Quality); nothing where the job's own fit.
    std::optional<double> quality;
};

// Converts the job's clip into a GIF of at most job.maxBytes bytes, written
// to fileName (whole or not at all, see AtomicFile; the caller checks the
// target first). The size rule uses the job's video size. Where the job's
// own estimate fits, the job is kept. Else a sample of the clip weighs every
// colour count and sampling step, each at the largest scale the sample
// expects to fit, and the settings with the best expected quality win; the
// estimate of those corrects their scale. It converts (into the temporary
// file, so memory stays flat); a GIF too large is made again smaller, one
// well under the limit once more at a larger scale. note receives a line
// for each step.
TSizeFit FitGifToSize(TFrameSource& source, const TGifJob& job, const std::string& fileName,
                      ProgressSink& sink, const std::function<void(const std::string&)>& note = {});

// "scale 14%, 64 colours, every 4th frame" (custom sizes: "200x100 (scale 14%)").
std::string DescribeSettings(const TGifJob& job);

// "quality 0.934 (SSIM)".
std::string QualityText(double quality);

// A byte count for people: "850 bytes", "12.3 KB", "12.4 MB" (powers of 1000).
std::string SizeText(std::int64_t bytes);
// "≈ 12.4 MB (± 8%), 280 frames, 14.0 s"; exact figures without "≈" and "±".
std::string EstimateText(const TSizeEstimate& estimate);

} // namespace lumaroll
