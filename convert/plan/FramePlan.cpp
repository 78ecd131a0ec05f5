/*
 * Builds an output's ordered frame list, either from delays a walk produced or by feeding chosen
 * picture times through TFrameTimeline. The chainable transforms then change it in place. Only
 * Forward does timing; the transforms reorder, copy or lengthen existing frames, which keep their
 * forward number and time.
 */
#include "convert/plan/FramePlan.h"

#include "convert/plan/FrameTimeline.h"

#include <algorithm>
#include <cmath>

namespace lumaroll {

TFramePlan::TFramePlan(const std::vector<std::uint16_t>& delays)
    : forward_(static_cast<int>(delays.size())) {
    frames_.reserve(delays.size());
    for (std::size_t i = 0; i < delays.size(); ++i) {
        frames_.push_back({.forward = static_cast<int>(i), .time = 0, .delay = delays[i]});
    }
}

namespace {

// A picture the walk takes, by its media time. (A type of its own, whose
// value is always set.)
struct TakenPicture {
    std::int64_t time = 0;
};

} // namespace

TFramePlan TFramePlan::Forward(const std::vector<std::int64_t>& times, std::int64_t end,
                               int samplingStep, double speedFactor) {
    TFramePlan plan;
    // A step of 0 or less counts as 1. With step 3 and 8 pictures, pictures 0, 3, 6 and 7 are
    // offered to the timeline, which may still drop some.
    const std::size_t n = static_cast<std::size_t>(std::max(samplingStep, 1));
    TFrameTimeline<TakenPicture> timeline(speedFactor);
    const auto add = [&plan](const TFrameTimeline<TakenPicture>::Timed& timed) {
        // A delay above 65535 becomes several frames of the same picture, each with its own
        // forward number.
        SplitLongDelay(timed.delay, [&plan, &timed](std::uint16_t delay, bool) {
            plan.frames_.push_back(
                {.forward = plan.forward_++, .time = timed.frame.time, .delay = delay});
        });
    };
    // As the walk takes them: pictures 0, n, 2n, ... and the last one.
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i % n == 0 || i + 1 == times.size()) {
            if (auto done = timeline.Take(TakenPicture{times[i]}, times[i])) {
                add(*done);
            }
        }
    }
    // Take returns each frame only when the next one arrives, so the last one comes from Finish,
    // timed up to end.
    if (auto last = timeline.Finish(end)) {
        add(*last);
    }
    return plan;
}

TFramePlan& TFramePlan::Reverse() {
    std::reverse(frames_.begin(), frames_.end());
    return *this;
}

TFramePlan& TFramePlan::PingPong(bool loop) {
    const std::size_t first = loop ? 1 : 0;
    if (frames_.size() < first + 2) {
        return *this;
    }
    // Appends frames size−2 down to first: ABCD becomes ABCDCBA, or ABCDCB with loop.
    for (std::size_t i = frames_.size() - 1; i-- > first;) {
        frames_.push_back(frames_[i]);
    }
    return *this;
}

TFramePlan& TFramePlan::PauseAtEnd(int hundredths) {
    if (!frames_.empty()) {
        TPlannedFrame& last = frames_.back();
        // A negative pause adds nothing, and the sum is capped: 65000 plus 1000 gives 65535.
        last.delay = static_cast<std::uint16_t>(
            std::min(last.delay + std::max(hundredths, 0), TFrameTimeline<int>::kMaxDelay));
    }
    return *this;
}

TFramePlan& TFramePlan::Arrange(const TPlanOrder& order) {
    if (order.reverse) {
        Reverse();
    }
    if (order.pingPong) {
        PingPong(order.loop);
    }
    return PauseAtEnd(order.endPause);
}

std::int64_t TFramePlan::TotalHundredths() const {
    std::int64_t total = 0;
    for (const TPlannedFrame& frame : frames_) {
        total += frame.delay;
    }
    return total;
}

std::vector<std::int64_t> NominalPictureTimes(std::int64_t start, std::int64_t end,
                                              double frameDurationMs) {
    const double step = std::max(frameDurationMs, 1.0) * 1000.0;
    // For start 0, end 100000 and 33.3 ms, the step is 33300 and 3.003 rounds to 3, giving 0,
    // 33300, 66600, 99900; an end before start gives start alone.
    const auto count =
        std::llround(static_cast<double>(std::max<std::int64_t>(end - start, 0)) / step) + 1;
    std::vector<std::int64_t> times;
    times.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        times.push_back(start + std::llround(static_cast<double>(i) * step));
    }
    return times;
}

} // namespace lumaroll
