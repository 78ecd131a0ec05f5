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

} // namespace lumaroll
