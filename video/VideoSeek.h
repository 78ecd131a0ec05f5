#pragma once

#include <cstdint>

namespace lumaroll {

class ProgressSink;
class TVideoDecoder;

// One attempt of the accurate seek: it counts only when the reader seeks,
// decodes a picture, and that picture lies at or before the target.
bool TrySeekAt(TVideoDecoder& decoder, int flags, std::int64_t target);

// Accurate: ends on the first picture at or after target, decoding forward
// from the key frame it lands on (reporting progress to `sink` when
// showProgress). Fast: lands on a key frame near target and decodes one
// picture. frameDurationMs is the window's frame duration. A failed
// accurate seek is reported to the sink when showError.
bool SeekToTime(TVideoDecoder& decoder, bool accurate, bool showError, std::int64_t target,
                bool showProgress, double frameDurationMs, ProgressSink* sink);

} // namespace lumaroll
