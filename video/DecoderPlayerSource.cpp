/*
 * Gives the player a decoder it owns. The forward steps and frame reads go through a
 * TDecoderFrameSource built over the member decoder. Backward steps, key-frame steps and seeks go
 * to the decoder directly or through SeekToTime. Both paths move the same decoder, so a step
 * through one changes what the other sees next.
 */
#include "DecoderPlayerSource.h"

#include "VideoSeek.h"

namespace lumaroll {

// frames_ only keeps a reference to decoder_, so it can be built before the swap fills decoder_
// with the open file. decoder_ is declared before frames_, so it already exists when frames_ is
// constructed.
TDecoderPlayerSource::TDecoderPlayerSource(TVideoDecoder& opened, double frameDurationMs)
    : frameDurationMs_(frameDurationMs), frames_(decoder_, frameDurationMs) {
    // The swap moves the open file into decoder_ and leaves the caller's decoder with the freshly
    // constructed state decoder_ had.
    decoder_.Swap(opened);
}

TDecoderPlayerSource::~TDecoderPlayerSource() = default;

bool TDecoderPlayerSource::SeekToFrame(std::int64_t target, ProgressSink& sink) {
    return frames_.SeekToFrame(target, sink);
}

bool TDecoderPlayerSource::DecodeNextFrame() {
    return frames_.DecodeNextFrame();
}

bool TDecoderPlayerSource::SkipForwardTo(std::int64_t target, ProgressSink& sink) {
    return frames_.SkipForwardTo(target, sink);
}

std::int64_t TDecoderPlayerSource::FrameTime() const {
    return frames_.FrameTime();
}

std::int64_t TDecoderPlayerSource::FrameDuration() const {
    return frames_.FrameDuration();
}

bool TDecoderPlayerSource::EndOfStream() const {
    return frames_.EndOfStream();
}

bool TDecoderPlayerSource::CopyFrameTo(BgraImage& image) {
    return frames_.CopyFrameTo(image);
}

bool TDecoderPlayerSource::PreviousFrame() {
    return decoder_.PreviousFrame();
}

bool TDecoderPlayerSource::NextKeyFrame() {
    return decoder_.NextKeyFrame();
}

bool TDecoderPlayerSource::PreviousKeyFrame() {
    return decoder_.PreviousKeyFrame();
}

bool TDecoderPlayerSource::SeekBackwardTo(std::int64_t target) {
    return decoder_.SeekTo(SeekBackward, target);
}

// A quick key-frame seek with no error report and no progress, fit for scrubbing.
bool TDecoderPlayerSource::SeekNear(std::int64_t target) {
    return SeekToTime(decoder_, target,
                      {.accurate = false,
                       .showError = false,
                       .showProgress = false,
                       .frameDurationMs = frameDurationMs_});
}

// Progress is asked for only when a sink is given; a null sink turns it off.
bool TDecoderPlayerSource::SeekExact(std::int64_t target, ProgressSink* sink) {
    return SeekToTime(decoder_, target,
                      {.accurate = true,
                       .showError = false,
                       .showProgress = sink != nullptr,
                       .frameDurationMs = frameDurationMs_},
                      sink);
}

} // namespace lumaroll
