/*
 * Estimates the seconds a job has left from its progress reports. `Update` keeps the current
 * phase's start time and the bar's last total between calls, and `Reset` returns to the empty
 * state.
 */
#include "convert/jobs/TimeLeft.h"

namespace lumaroll {

std::optional<std::int64_t> TTimeLeft::Update(const TProgressReport& report, std::int64_t nowMs) {
    // A new phase restarts the timing.
    if (!started_ || report.phase != phase_) {
        started_ = true;
        phase_ = report.phase;
        phaseStart_ = nowMs;
    }
    if (report.total > 0) {
        total_ = report.total;
    }
    const std::int64_t elapsed = nowMs - phaseStart_;
    if (report.phase != ProgressCaption::Processing || total_ <= 0 || report.position <= 0 ||
        elapsed < 1000) {
        return std::nullopt;
    }
    const double done = static_cast<double>(report.position) / static_cast<double>(total_);
    if (done < 0.03 || done >= 1) {
        return std::nullopt;
    }
    // Elapsed 4000 ms at 0.25 done gives 4000·0.75/0.25/1000 = 12, plus 1 = 13.
    return static_cast<std::int64_t>(static_cast<double>(elapsed) * (1 - done) / done / 1000) + 1;
}

void TTimeLeft::Reset() {
    *this = {};
}

} // namespace lumaroll
