#pragma once

#include "FrameSource.h"

#include <cstdint>

namespace lumaroll {

// What a player moves through: the pictures of an open video, stepped both
// ways and sought, so that the player's rules can run on pictures a test
// makes as well as on a decoder.
class TPlayerSource : public TFrameSource {
public:
    // One picture back; false at the first one.
    virtual bool PreviousFrame() = 0;
    // The next or previous key frame, decoded; false where there is none.
    virtual bool NextKeyFrame() = 0;
    virtual bool PreviousKeyFrame() = 0;
    // Stands before the key frame at or before target, nothing decoded
    // yet (DecodeNextFrame comes next); false where it cannot seek.
    virtual bool SeekBackwardTo(std::int64_t target) = 0;
    // Lands on a key frame near target with its picture decoded: a quick
    // picture while the user scrubs.
    virtual bool SeekNear(std::int64_t target) = 0;
    // Ends on the first picture at or after target, or on the last picture
    // where target lies past it; the pictures decoded on the way go to the
    // sink, where there is one (a stop there throws StopRequested). False
    // where no picture could be reached.
    virtual bool SeekExact(std::int64_t target, ProgressSink* sink) = 0;
};

} // namespace lumaroll
