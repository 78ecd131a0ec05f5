#pragma once

#include "convert/run/ConversionDriver.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace lumaroll {

class ProgressSink;
class TFrameSource;

// What a conversion is expected to write.
struct TSizeEstimate {
    std::int64_t bytes = 0;
    double relativeError = 0; // the expected error, as a share of bytes; 0 when exact
    std::int64_t frames = 0;
    std::int64_t hundredths = 0; // the GIF's display time
    bool exact = false;          // the whole clip was converted
    std::int64_t pictures = 0;   // the clip's pictures, as the estimate counted them
};

// How much of the clip an estimate converts.
struct TEstimateSetup {
    int windows = 0;          // 0: from the clip's length
    int measuredFrames = 3;   // frames measured in each window, after its first
    int exactUpToFrames = 24; // clips of at most this many frames are converted whole
};

// Estimates the size of the GIF ConvertClipToGif would write, without
// writing it: short clips are converted whole (in memory); longer ones in
// windows spread over the clip, each a run of consecutive GIF frames whose
// first frame only sets the stage (the frames after it are optimized
// against it, as in the real file). The header and the clip's first frame
// are measured exactly; the clip's frames are counted from its pictures'
// times (as the conversion takes them), and the bytes per frame measured in
// the windows stand for the rest of them. The spread of the windows
// gives the expected error. Progress goes to the sink, which may stop the
// estimate: nothing is returned then, nor when the clip start cannot be
// reached.
std::optional<TSizeEstimate> EstimateGifSize(TFrameSource& source, const TGifJob& job,
                                             ProgressSink& sink, const TEstimateSetup& setup = {});

// How many GIF frames a conversion takes of a clip of `pictures` pictures
// with a sampling step: every step-th picture from the first, and the last.
std::int64_t TakenFrames(std::int64_t pictures, int samplingStep);

// The figures of a GIF in memory: its size, frames and display time (exact).
TSizeEstimate ExactGifFigures(const std::vector<std::uint8_t>& bytes);

} // namespace lumaroll
