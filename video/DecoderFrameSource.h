#pragma once

#include "FrameSource.h"

namespace lumaroll {

class TVideoDecoder;

// The pictures of an open video file, as a conversion reads them.
class TDecoderFrameSource final : public TFrameSource {
public:
    // frameDurationMs: one source frame, for the progress of a seek.
    TDecoderFrameSource(TVideoDecoder& decoder, double frameDurationMs)
        : decoder_(decoder), frameDurationMs_(frameDurationMs) {}

    bool SeekToFrame(std::int64_t target, ProgressSink& sink) override;
    bool DecodeNextFrame() override;
    std::int64_t FrameTime() const override;
    std::int64_t FrameDuration() const override;
    bool EndOfStream() const override;
    bool CopyFrameTo(BgraImage& image) override;

private:
    TVideoDecoder& decoder_;
    double frameDurationMs_;
};

} // namespace lumaroll
