#pragma once

#include "convert/run/GifJob.h"
#include "video/BgraImage.h"

#include <optional>
#include <vector>

namespace lumaroll {

class ProgressSink;
class TFrameSource;

// A run of consecutive pictures of a clip, the first at the run's place.
struct TFitRun {
    std::vector<BgraImage> pictures;
};

// Pictures taken from a clip once, so that a size fit can weigh many
// settings against each other without decoding the clip again: a few runs
// spread over it, each long enough for two frames at the largest sampling
// step after its first. The pictures are the video made as small as the
// largest GIF the fit makes (its scaled frame at the chosen scale), and no
// larger than kFitSampleArea pixels.
struct TFitSample {
    int width = 0; // the pictures' size
    int height = 0;
    std::vector<TFitRun> runs;
};

inline constexpr int kFitRuns = 4;
inline constexpr int kFitRunPictures = 2 * kSamplingStepMax + 1;
inline constexpr int kFitSampleArea = 640 * 360;

// Takes the sample from the clip of job (the runs at 1/8, 3/8, 5/8 and 7/8
// of it; a clip too short for them gives shorter runs). Nothing when the
// sink stops it or the clip start cannot be reached.
std::optional<TFitSample> SampleClip(TFrameSource& source, const TGifJob& job, ProgressSink& sink);

} // namespace lumaroll
