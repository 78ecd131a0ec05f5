#pragma once

#include "convert/run/GifJob.h"
#include "convert/size/SizeFit.h"

#include <functional>
#include <optional>
#include <string>

namespace lumaroll {

class ProgressSink;
class TFrameSource;

// How a save ended.
enum class TSaveOutcome {
    Written,         // the file was written
    Cancelled,       // the sink stopped it; no file was written
    StartNotReached, // the clip start could not be reached (said to the sink)
    NoFit,           // nothing fits the size limit; no file was written
};

struct TSaveResult {
    TSaveOutcome outcome = TSaveOutcome::Cancelled;
    std::optional<TSizeFit> fit; // Written under a size limit: what the fit chose
};

// Saves the job's GIF to fileName, the one way both front ends save: fitted
// to the job's size limit where it has one (note receives a line for each
// step of the fit), else as the job says. Whole or not at all. The target
// checks raise before any work.
TSaveResult SaveGif(TFrameSource& source, const TGifJob& job, const std::string& fileName,
                    ProgressSink& sink, const std::function<void(const std::string&)>& note = {});

} // namespace lumaroll
