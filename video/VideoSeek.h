#pragma once

#include <cstdint>

namespace lumaroll {

class ProgressSink;
class TVideoDecoder;

// How SeekToTime seeks.
struct TSeekOptions {
    // Accurate: end on the first picture at or after the target, or on the
    // last picture when the target lies past it. Fast:
    // land on a key frame near the target and decode one picture.
    bool accurate = true;
    // Report a failed accurate seek to the sink (ShowSeekFailed).
    bool showError = false;
    // Report the pictures decoded on the way to the sink (Locating).
    bool showProgress = false;
    // Duration of one source frame in milliseconds, for the progress total.
    double frameDurationMs = 40.0;
};

// Seeks the decoder to target (microseconds) as the options say. The sink
// may be null. An accurate seek decodes forward from the key frame it lands
// on; one that reports its progress raises StopRequested as soon as the sink
// says stop (a long key-frame interval can take many seconds to decode).
bool SeekToTime(TVideoDecoder& decoder, std::int64_t target, const TSeekOptions& options,
                ProgressSink* sink = nullptr);

} // namespace lumaroll
