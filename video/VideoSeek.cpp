#include "VideoSeek.h"

#include "ProgressSink.h"
#include "VideoDecoder.h"

#include <cmath>

namespace lumaroll {

bool TrySeekAt(TVideoDecoder& decoder, int flags, std::int64_t target) {
    return decoder.SeekTo(flags, target) && decoder.DecodeNextFrame() &&
           decoder.FrameTime() <= target;
}

namespace {

bool accurateSeek(TVideoDecoder& decoder, std::int64_t target, bool showProgress,
                  double frameDurationMs, ProgressSink* sink) {
    const bool landed = TrySeekAt(decoder, SeekNone, target) ||
                        TrySeekAt(decoder, SeekBackward, target) ||
                        TrySeekAt(decoder, SeekAny, target);
    if (!landed) {
        return false;
    }
    if (decoder.FrameTime() == target) {
        return true;
    }
    const bool report = showProgress && sink != nullptr;
    if (report) {
        // Whole seconds to go, in frames (halves to even).
        const std::int64_t seconds = (target - decoder.FrameTime()) / 1000000;
        const double frames = static_cast<double>(seconds) / frameDurationMs * 1000.0;
        const auto total = static_cast<std::int64_t>(std::nearbyint(frames));
        sink->Report({.phase = ProgressCaption::Locating, .position = 0, .total = total});
    }
    while (decoder.FrameTime() < target) {
        if (!decoder.DecodeNextFrame()) {
            return false;
        }
        if (report) {
            sink->Advance();
        }
    }
    return true;
}

bool fastSeek(TVideoDecoder& decoder, std::int64_t target) {
    const bool sought =
        target != 0 ? decoder.SeekTo(SeekNone, target) || decoder.SeekTo(SeekBackward, target) ||
                          decoder.SeekTo(SeekAny, target)
                    : decoder.SeekTo(SeekBackward, target) || decoder.SeekTo(SeekAny, target);
    return sought && decoder.DecodeNextFrame();
}

} // namespace

bool SeekToTime(TVideoDecoder& decoder, std::int64_t target, const TSeekOptions& options,
                ProgressSink* sink) {
    if (!options.accurate) {
        return fastSeek(decoder, target);
    }
    const bool ok =
        accurateSeek(decoder, target, options.showProgress, options.frameDurationMs, sink);
    if (!ok && options.showError && sink != nullptr) {
        sink->ShowSeekFailed();
    }
    return ok;
}

} // namespace lumaroll
