#pragma once

#include "video/ProgressSink.h"

#include <cstdint>
#include <optional>

namespace lumaroll {

// How long a job has left, told from its progress reports: once its frames'
// phase has run a second and filled at least 3 % of its bar, the time it
// took so far scaled by what is left. Each phase is timed from its first
// report.
class TTimeLeft {
public:
    // A report at nowMs (milliseconds of a steady clock): the whole seconds
    // left, rounded up, where they can be told.
    std::optional<std::int64_t> Update(const TProgressReport& report, std::int64_t nowMs);
    void Reset();

private:
    bool started_ = false;
    ProgressCaption phase_ = ProgressCaption::Locating;
    std::int64_t phaseStart_ = 0;
    std::int64_t total_ = 0; // the bar's, as the last report that set it
};

} // namespace lumaroll
