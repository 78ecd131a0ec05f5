#pragma once

#include "video/ProgressSink.h"

namespace lumaroll {

// Thrown out of a run (through the pipeline's waits too) when the sink says
// stop; caught where the run ends.
struct StopRequested {};

// Passes a report on; stops the run when the sink says so.
inline void ReportOrStop(ProgressSink& sink, const TProgressReport& progress) {
    if (!sink.Report(progress)) {
        throw StopRequested{};
    }
}

} // namespace lumaroll
