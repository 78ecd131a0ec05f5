#pragma once

#include <cstdint>
#include <vector>

namespace lumaroll {

// One frame of the output: which frame of the clip's way forward it shows,
// and for how long.
struct TPlannedFrame {
    int forward = 0;         // the n-th frame the walk through the clip takes
    std::int64_t time = 0;   // its picture's media time (microseconds), where known
    std::uint16_t delay = 0; // hundredths of a second
};

// In what order the frames of the way forward are shown, and how the
// output ends.
struct TPlanOrder {
    bool reverse = false;  // the clip plays backwards
    bool pingPong = false; // then the other way, without the turning frames twice
    bool loop = true;      // the output repeats (its first frame follows its last)
    int endPause = 0;      // hundredths added to the last frame's delay

    // Whether a frame of the way forward may be shown again, or later than
    // it comes: such frames are kept until the clip's end.
    bool Revisits() const { return reverse || pingPong; }
};

// The ordered list of an output's frames, each naming the frame of the
// clip's way forward it shows and its delay. The way forward comes from the
// clip's picture times (every N-th picture and the last, timed by the
// speed; see TFrameTimeline), or from a walk through the decoded clip; the
// order's transforms (reverse, ping-pong, the pause at the end) make the
// rest. Its figures need no decoding.
class TFramePlan {
public:
    TFramePlan() = default;
    // A way forward as a walk took it: delays in the order taken.
    explicit TFramePlan(const std::vector<std::uint16_t>& delays);

    // The way forward through a clip whose pictures lie at `times` (in
    // order, microseconds) and whose last picture ends at `end`.
    static TFramePlan Forward(const std::vector<std::int64_t>& times, std::int64_t end,
                              int samplingStep, double speedFactor);

    // The transforms, each on the plan as it stands.
    TFramePlan& Reverse();
    // The frames again backwards after the last one, leaving out the
    // turning frames: the last one, and with loop the first one (it
    // follows anyway). A plan of too few frames stays as it is.
    TFramePlan& PingPong(bool loop);
    TFramePlan& PauseAtEnd(int hundredths);
    // Reverse, ping-pong and the pause as the order asks, in that order.
    TFramePlan& Arrange(const TPlanOrder& order);

    const std::vector<TPlannedFrame>& Frames() const { return frames_; }
    std::int64_t FrameCount() const { return static_cast<std::int64_t>(frames_.size()); }
    // The frames of the clip's way forward the plan was made from.
    int ForwardCount() const { return forward_; }
    // The display time of all frames, in hundredths.
    std::int64_t TotalHundredths() const;

private:
    std::vector<TPlannedFrame> frames_;
    int forward_ = 0;
};

// The times of a clip's pictures where they cannot be read: one every
// frameDurationMs from start, up to end.
std::vector<std::int64_t> NominalPictureTimes(std::int64_t start, std::int64_t end,
                                              double frameDurationMs);

} // namespace lumaroll
