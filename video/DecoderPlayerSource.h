#pragma once

#include "DecoderFrameSource.h"
#include "PlayerSource.h"
#include "VideoDecoder.h"

namespace lumaroll {

// The player's pictures from an open video file. The decoder belongs to the
// source.
class TDecoderPlayerSource final : public TPlayerSource {
public:
    // frameDurationMs: one source frame, for the progress of a seek.
    // Takes over the opened decoder (which is left closed).
    TDecoderPlayerSource(TVideoDecoder& opened, double frameDurationMs);
    ~TDecoderPlayerSource() override;
    TDecoderPlayerSource(const TDecoderPlayerSource&) = delete;
    TDecoderPlayerSource& operator=(const TDecoderPlayerSource&) = delete;

    const TVideoDecoder& Decoder() const { return decoder_; }

    bool SeekToFrame(std::int64_t target, ProgressSink& sink) override;
    bool DecodeNextFrame() override;
    bool SkipForwardTo(std::int64_t target, ProgressSink& sink) override;
    std::int64_t FrameTime() const override;
    std::int64_t FrameDuration() const override;
    bool EndOfStream() const override;
    bool CopyFrameTo(BgraImage& image) override;

    bool PreviousFrame() override;
    bool NextKeyFrame() override;
    bool PreviousKeyFrame() override;
    bool SeekBackwardTo(std::int64_t target) override;
    bool SeekNear(std::int64_t target) override;
    bool SeekExact(std::int64_t target, ProgressSink* sink) override;

private:
    TVideoDecoder decoder_;
    double frameDurationMs_;
    TDecoderFrameSource frames_; // over decoder_
};

} // namespace lumaroll
