#pragma once

#include "BgraImage.h"
#include "ProgressSink.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace lumaroll {

// A missing media time (FFmpeg's AV_NOPTS_VALUE).
inline constexpr std::int64_t kNoTime = INT64_MIN;

// The pictures a conversion reads, one after another: what the conversion
// driver needs of a video and no more, so that tests can hand it pictures
// of their own. Times are microseconds from the start of the stream.
class TFrameSource {
public:
    virtual ~TFrameSource() = default;

    // Positions the source on the first picture at or after target,
    // reporting the pictures decoded on the way to the sink. False when no
    // such picture can be reached; the failure has then been reported to
    // the sink (ShowSeekFailed).
    virtual bool SeekToFrame(std::int64_t target, ProgressSink& sink) = 0;
    // Moves to the next picture; false at the end of the stream.
    virtual bool DecodeNextFrame() = 0;
    // Moves forward to a picture at or after target (near it), doing as
    // little work on the way as the source can; a source may seek. Calls
    // the sink's Advance on the way; false at the end of the stream or when
    // the sink says stop.
    virtual bool SkipForwardTo(std::int64_t target, ProgressSink& sink);
    // Time of the current picture; kNoTime before the first one.
    virtual std::int64_t FrameTime() const = 0;
    // The current picture's own duration, kNoTime when the stream does not say.
    virtual std::int64_t FrameDuration() const = 0;
    // Whether a step ran past the last picture.
    virtual bool EndOfStream() const = 0;
    // The current picture as 32-bit BGRx; false before any picture.
    virtual bool CopyFrameTo(BgraImage& image) = 0;
    // The times of the pictures from `from` to `to` (both included), in
    // order, read cheaply (without decoding) where the source can; nothing
    // where it cannot. The source's position is then undefined: seek next.
    virtual std::optional<std::vector<std::int64_t>> PictureTimes(std::int64_t from,
                                                                  std::int64_t to) {
        (void)from;
        (void)to;
        return std::nullopt;
    }
};

inline bool TFrameSource::SkipForwardTo(std::int64_t target, ProgressSink& sink) {
    while (FrameTime() == kNoTime || FrameTime() < target) {
        if (!DecodeNextFrame() || !sink.Advance()) {
            return false;
        }
    }
    return true;
}

} // namespace lumaroll
