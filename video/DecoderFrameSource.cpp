/*
 * Presents a TVideoDecoder as a frame source, passing most calls straight through. Seeks always
 * ask SeekToTime for an accurate seek that shows errors and progress. SkipForwardTo chooses
 * between such a seek and decoding on, by how far ahead the nearest indexed key frame lies.
 */
#include "DecoderFrameSource.h"

#include "VideoDecoder.h"
#include "VideoSeek.h"

namespace lumaroll {

bool TDecoderFrameSource::SeekToFrame(std::int64_t target, ProgressSink& sink) {
    return SeekToTime(decoder_, target,
                      {.accurate = true,
                       .showError = true,
                       .showProgress = true,
                       .frameDurationMs = frameDurationMs_},
                      &sink);
}

bool TDecoderFrameSource::DecodeNextFrame() {
    return decoder_.DecodeNextFrame();
}

bool TDecoderFrameSource::SkipForwardTo(std::int64_t target, ProgressSink& sink) {
    const std::int64_t now = decoder_.FrameTime();
    // Already at or past target: it never steps back.
    if (now != kNoTime && now >= target) {
        return true;
    }
    const auto frameUs = static_cast<std::int64_t>(frameDurationMs_ * 1000.0);
    // A seek is used when the index has a key frame at or before target more than one picture past
    // the current one, or nothing is decoded yet.
    if (const auto key = decoder_.IndexedKeyFrameAtOrBefore(target);
        key && (now == kNoTime || *key > now + frameUs)) {
        return SeekToFrame(target, sink);
    }
    // The last few pictures before target are decoded whole, so that the
    // pictures from target on have every picture they refer to.
    decoder_.SkipUnreferencedPictures(true);
    bool more = true;
    // With 40 ms pictures and target 2,000,000, skipping stops once a picture at 1,840,000 or
    // later is reached.
    while (more && decoder_.FrameTime() < target - 4 * frameUs) {
        more = decoder_.DecodeNextFrame() && sink.Advance();
    }
    decoder_.SkipUnreferencedPictures(false);
    while (more && decoder_.FrameTime() < target) {
        more = decoder_.DecodeNextFrame() && sink.Advance();
    }
    // False when the stream ends, or when the sink's Advance returns false, before target is
    // reached.
    return more;
}

std::int64_t TDecoderFrameSource::FrameTime() const {
    return decoder_.FrameTime();
}

std::int64_t TDecoderFrameSource::FrameDuration() const {
    return decoder_.FrameDuration();
}

bool TDecoderFrameSource::EndOfStream() const {
    return decoder_.EndOfStream();
}

bool TDecoderFrameSource::CopyFrameTo(BgraImage& image) {
    return decoder_.CopyFrameTo(image);
}

std::optional<std::vector<std::int64_t>> TDecoderFrameSource::PictureTimes(std::int64_t from,
                                                                           std::int64_t to) {
    return decoder_.PictureTimes(from, to);
}

} // namespace lumaroll
