#pragma once

#include "video/BgraImage.h"

#include <climits>
#include <cstdint>
#include <functional>

namespace lumaroll {

class TFrameSource;

// How a walk through a clip takes its pictures.
struct TClipWalkSetup {
    int samplingStep = 1;         // every N-th picture, and the clip's last
    double speedFactor = 1.0;     // 100 / speed in percent
    double frameDurationMs = 40.; // nominal, where a stream gives no times
    std::int64_t clipEnd = 0;     // the last picture's time
    // Stops after this many taken pictures: the frames before the last one
    // are handed on with their delays, the last is not (its delay would be
    // a guess).
    int maxTaken = INT_MAX;
};

// A frame of the GIF, its delay in hundredths, and whether it ends the clip.
using TakeFrame = std::function<void(BgraImage frame, std::uint16_t delay, bool last)>;
// Called once a picture before looking at it, with its media time.
using WalkTick = std::function<void(std::int64_t time)>;

// Walks the clip from the picture the source stands on to the clip's end,
// taking every N-th picture (and the last), and hands on each frame of the
// GIF once its delay is known (see TFrameTimeline). Delays come from the
// pictures' media times; where a stream has none, from the nominal duration.
void WalkClip(TFrameSource& source, const TClipWalkSetup& setup, const TakeFrame& take,
              const WalkTick& tick);

} // namespace lumaroll
