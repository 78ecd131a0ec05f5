#include "VideoSeek.h"

#include "ProgressSink.h"
#include "VideoDecoder.h"

#include <cmath>

namespace lumaroll {

namespace {

// One frame of the stream, in microseconds, for stepping back.
std::int64_t stepOf(double frameDurationMs) {
    const double us = frameDurationMs * 1000.0;
    return std::isfinite(us) && us >= 1000.0 ? std::llround(us) : 40000;
}

// Whether t lies on the grid of whole frames from 0 (within a quarter of a
// frame).
bool onFrameGrid(std::int64_t t, double frameUs) {
    const double r = std::fmod(static_cast<double>(t), frameUs);
    return r < frameUs / 4 || r > frameUs * 3 / 4;
}

// Seeks near t and decodes a picture; true when that picture is a key
// frame at or before target. A picture decoded from a packet that is not a
// key frame is built on references the decoder never saw: its content and
// its time stamp cannot be trusted. Nor can an interlaced picture off the
// frame grid: the seek landed on its second field, and every picture after
// it would carry a time half a frame late.
bool landsAtOrBefore(TVideoDecoder& decoder, std::int64_t t, std::int64_t target, double frameUs) {
    return decoder.SeekTo(SeekBackward, t) && decoder.DecodeNextFrame() && decoder.FrameIsKey() &&
           decoder.FrameTime() <= target &&
           (!decoder.FrameIsInterlaced() || onFrameGrid(decoder.FrameTime(), frameUs));
}

// Puts the reader on a decoded picture at or before target, or on the first
// picture of the file when none lies before it. Containers often land after
// the place they were asked for (transport and program streams land on a
// packet near it, not on a key frame), so where a seek lands is checked,
// and the seek goes further back, doubling the step, until a key frame at or
// before the target is reached; at the start of the file the reader is
// rewound. False when no picture can be decoded at all.
bool landAtOrBefore(TVideoDecoder& decoder, std::int64_t target, std::int64_t step) {
    const auto frameUs = static_cast<double>(step);
    if (landsAtOrBefore(decoder, target, target, frameUs)) {
        return true;
    }
    for (std::int64_t back = step; target - back >= -step; back *= 2) {
        if (landsAtOrBefore(decoder, target - back, target, frameUs)) {
            return true;
        }
        if (back > INT64_MAX / 4) {
            break;
        }
    }
    return decoder.Rewind() && decoder.DecodeNextFrame();
}

// The progress of decoding forward from where the reader stands to target:
// whole seconds to go, in frames (halves to even).
// Raises StopRequested when the sink says stop.
void reportLocating(const TVideoDecoder& decoder, std::int64_t target, double frameDurationMs,
                    ProgressSink& sink) {
    const std::int64_t seconds = (target - decoder.FrameTime()) / 1000000;
    const double frames = static_cast<double>(seconds) / frameDurationMs * 1000.0;
    const auto total =
        std::isfinite(frames) ? static_cast<std::int64_t>(std::nearbyint(frames)) : 0;
    if (!sink.Report({.phase = ProgressCaption::Locating,
                      .position = 0,
                      .total = total,
                      .cancellable = true})) {
        throw StopRequested{};
    }
}

bool accurateSeek(TVideoDecoder& decoder, std::int64_t target, bool showProgress,
                  double frameDurationMs, ProgressSink* sink) {
    const std::int64_t step = stepOf(frameDurationMs);
    if (!landAtOrBefore(decoder, target, step)) {
        return false;
    }
    const bool report = showProgress && sink != nullptr;
    if (report && decoder.FrameTime() < target) {
        reportLocating(decoder, target, frameDurationMs, *sink);
    }
    bool rewound = false;
    while (decoder.FrameTime() < target) {
        if (!decoder.DecodeNextFrame()) {
            // Past the last picture: the last picture is where it lands.
            return decoder.EndOfStream() && decoder.FrameTime() != kNoTime;
        }
        // Interlaced pictures off the frame grid: the decoder began on a
        // second field and every time from here on is half a frame late.
        // Only a start from the beginning of the file gives true times.
        if (!rewound && decoder.FrameIsInterlaced() &&
            !onFrameGrid(decoder.FrameTime(), static_cast<double>(step))) {
            rewound = true;
            if (!decoder.Rewind() || !decoder.DecodeNextFrame()) {
                return false;
            }
            if (report) {
                reportLocating(decoder, target, frameDurationMs, *sink);
            }
            continue;
        }
        if (report && !sink->Advance()) {
            throw StopRequested{};
        }
    }
    return true;
}

// A key frame at or before the target (the container's nearest), one
// picture decoded; never the end of the stream while pictures lie before
// the target.
bool fastSeek(TVideoDecoder& decoder, std::int64_t target, double frameDurationMs) {
    return landAtOrBefore(decoder, target, stepOf(frameDurationMs));
}

} // namespace

bool SeekToTime(TVideoDecoder& decoder, std::int64_t target, const TSeekOptions& options,
                ProgressSink* sink) {
    if (!options.accurate) {
        return fastSeek(decoder, target, options.frameDurationMs);
    }
    const bool ok =
        accurateSeek(decoder, target, options.showProgress, options.frameDurationMs, sink);
    if (!ok && options.showError && sink != nullptr) {
        sink->ShowSeekFailed();
    }
    return ok;
}

} // namespace lumaroll
