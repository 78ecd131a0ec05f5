#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace lumaroll {

// The display times of the frames a conversion takes from a clip. Each
// frame shows from its picture's media time to the next kept frame's (the
// last one to the end of the clip), scaled by the speed. Delays are in
// hundredths of a second and come from the rounded running total since the
// clip's first frame, so the GIF's total display time follows the clip.
// A frame whose delay would round below kMinDelay is left out and its time
// goes to the frame taken after it: viewers show a delay of 0 or 1 as a
// tenth of a second, so faster sources would play far too slowly. The last
// frame of the clip is always kept. A delay may pass kMaxDelay, the most one
// GIF frame holds: the walk then shows the picture as several frames.
template <typename Frame>
class TFrameTimeline {
public:
    static constexpr int kMinDelay = 2;
    static constexpr int kMaxDelay = 65535;

    struct Timed {
        Frame frame;
        int delay;
    };

    // speedFactor: 100 / speed in percent.
    explicit TFrameTimeline(double speedFactor) : speedFactor_(speedFactor) {}

    // A frame is taken whose picture lies at media time t (microseconds;
    // times that go backwards count as the time before them). Returns the
    // frame before it, now that its delay is known, unless it is left out.
    std::optional<Timed> Take(Frame frame, std::int64_t t) {
        if (!hasOrigin_) {
            origin_ = t;
            hasOrigin_ = true;
        }
        t = std::max(t, latest_);
        latest_ = t;
        std::optional<Timed> done;
        if (hasPending_) {
            const int delay = hundredths(t) - hundredths(pendingStart_);
            if (delay >= kMinDelay) {
                done = Timed{std::move(pending_), clampDelay(delay)};
                pendingStart_ = t;
            }
            // Else the frame before is left out; this one starts in its place.
        } else {
            pendingStart_ = t;
        }
        pending_ = std::move(frame);
        hasPending_ = true;
        return done;
    }

    // The clip ends at media time end: the last frame with its delay (at
    // least kMinDelay), or nothing when no frame was taken.
    std::optional<Timed> Finish(std::int64_t end) {
        if (!hasPending_) {
            return std::nullopt;
        }
        end = std::max(end, pendingStart_);
        const int delay = std::max(hundredths(end) - hundredths(pendingStart_), kMinDelay);
        Timed last{std::move(pending_), clampDelay(delay)};
        pending_ = Frame{};
        hasPending_ = false;
        return last;
    }

private:
    // The running total at media time t, rounded (halves to even).
    int hundredths(std::int64_t t) const {
        const double total = static_cast<double>(t - origin_) * speedFactor_ / 10000.0;
        return static_cast<int>(std::min(std::nearbyint(total), 2e9));
    }
    static int clampDelay(int delay) { return std::max(delay, 0); }

    double speedFactor_;
    bool hasOrigin_ = false;
    std::int64_t origin_ = 0;
    std::int64_t latest_ = INT64_MIN;
    bool hasPending_ = false;
    Frame pending_{}; // the frame taken last, its delay not known yet
    std::int64_t pendingStart_ = 0;
};

// A delay longer than one GIF frame holds (a still picture of many minutes)
// is shown as the same picture in several frames of about equal delays, so
// that the output keeps the clip's length: part(delay, final) is called
// for each, final for the last one.
template <typename Part>
void SplitLongDelay(int delay, Part&& part) {
    constexpr int kMax = TFrameTimeline<int>::kMaxDelay;
    const int parts = std::max((delay + kMax - 1) / kMax, 1);
    for (int i = 0; i + 1 < parts; ++i) {
        const int share = delay / (parts - i);
        part(static_cast<std::uint16_t>(share), false);
        delay -= share;
    }
    part(static_cast<std::uint16_t>(delay), true);
}

} // namespace lumaroll
