#include "convert/run/ClipWalk.h"

#include "convert/plan/FrameTimeline.h"
#include "video/FrameSource.h"

#include <algorithm>
#include <cmath>

namespace lumaroll {

namespace {

// The media time of each picture of a clip: its time stamp, kept from
// going backwards; where the stamp is missing, the previous picture's time
// plus one picture's duration.
class PictureClock {
public:
    explicit PictureClock(std::int64_t nominal) : nominal_(std::max<std::int64_t>(nominal, 1)) {}

    // The time of the picture the source stands on; once per picture.
    std::int64_t Next(const TFrameSource& source) {
        std::int64_t t = source.FrameTime();
        if (t == kNoTime) {
            t = previous_ == kNoTime ? 0 : previous_ + durationOf(source);
        }
        if (previous_ != kNoTime) {
            t = std::max(t, previous_);
            if (t > previous_) {
                interval_ = t - previous_;
            }
        }
        previous_ = t;
        return t;
    }

    // Where the picture the source stands on ends.
    std::int64_t EndOf(const TFrameSource& source) const { return previous_ + durationOf(source); }

private:
    // The picture's own duration where it agrees with the pictures before
    // it (some streams give one field's), else the last interval between
    // pictures, else the stream's nominal frame duration.
    std::int64_t durationOf(const TFrameSource& source) const {
        const std::int64_t own = source.FrameDuration();
        const bool ownUsable = own != kNoTime && own > 0;
        if (interval_ > 0) {
            return ownUsable && own * 2 > interval_ && own < interval_ * 2 ? own : interval_;
        }
        return ownUsable ? own : nominal_;
    }

    std::int64_t nominal_;
    std::int64_t previous_ = kNoTime;
    std::int64_t interval_ = 0;
};

// Hands a frame on with its delay, split where one frame cannot hold it.
void takeWhole(const TakeFrame& take, BgraImage frame, int delay, bool last) {
    SplitLongDelay(delay, [&](std::uint16_t part, bool final) {
        if (final) {
            take(std::move(frame), part, last);
        } else {
            take(frame, part, false);
        }
    });
}

} // namespace

void WalkClip(TFrameSource& source, const TClipWalkSetup& setup, const TakeFrame& take,
              const WalkTick& tick) {
    const int n = std::max(setup.samplingStep, 1);
    PictureClock clock(std::llround(setup.frameDurationMs * 1000.0));
    TFrameTimeline<BgraImage> timeline(setup.speedFactor);
    int k = 1;
    int taken = 0;
    bool takenCurrent = false;
    std::int64_t time = clock.Next(source);
    for (;;) {
        tick(time);
        // At the end of the stream the last picture decoded is still the
        // current one; it ends the clip, taken once.
        const bool last = source.EndOfStream() || time >= setup.clipEnd;
        if (!(takenCurrent && source.EndOfStream()) && (n == 1 || k % n == 1 || last)) {
            BgraImage decoded;
            source.CopyFrameTo(decoded);
            if (auto done = timeline.Take(std::move(decoded), time)) {
                takeWhole(take, std::move(done->frame), done->delay, false);
            }
            takenCurrent = true;
            if (++taken >= setup.maxTaken && !last) {
                return;
            }
        }
        if (last) {
            break;
        }
        if (source.DecodeNextFrame()) {
            time = clock.Next(source);
            takenCurrent = false;
        }
        ++k;
    }
    if (auto done = timeline.Finish(clock.EndOf(source))) {
        takeWhole(take, std::move(done->frame), done->delay, true);
    }
}

} // namespace lumaroll
