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
    // Seeks when the index has a key frame between here and target, else
    // decodes forward, leaving out unreferenced pictures until near target.
    bool SkipForwardTo(std::int64_t target, ProgressSink& sink) override;
    std::int64_t FrameTime() const override;
    std::int64_t FrameDuration() const override;
    bool EndOfStream() const override;
    bool CopyFrameTo(BgraImage& image) override;
    std::optional<std::vector<std::int64_t>> PictureTimes(std::int64_t from,
                                                          std::int64_t to) override;

private:
    TVideoDecoder& decoder_;
    double frameDurationMs_;
};

} // namespace lumaroll
