#pragma once

#include "video/ProgressSink.h"

namespace lumaroll {

// Passes a report on; stops the run when the sink says so.
inline void ReportOrStop(ProgressSink& sink, const TProgressReport& progress) {
    if (!sink.Report(progress)) {
        throw StopRequested{};
    }
}

} // namespace lumaroll
