#include "ConversionDriver.h"

#include "AtomicFile.h"
#include "GifTarget.h"
#include "gif/document/GIFAppExtNSLoop.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFImage.h"
#include "gif/document/GIFOptimizer.h"
#include "gif/document/GIFSubImage.h"
#include "video/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lumaroll {

namespace {

// The running total of display time, turned into per-frame delays.
class DelayClock {
public:
    explicit DelayClock(double speedFactor) : speedFactor_(speedFactor) {}

    // Adds a frame's media time (milliseconds) and returns its delay in hundredths.
    std::uint16_t Next(double milliseconds) {
        total_ += milliseconds;
        const double rounded = std::nearbyint(total_ * speedFactor_ / 10.0);
        const double delay = rounded - shown_;
        shown_ = rounded;
        return static_cast<std::uint16_t>(std::clamp(delay, 0.0, 65535.0));
    }

private:
    double speedFactor_;
    double total_ = 0;
    double shown_ = 0;
};

// Thrown out of the run (through the document's progress events too) when
// the sink says stop; caught where the run ends.
struct StopRequested {};

// Passes a report on; stops the run when the sink says so.
void report(ProgressSink& sink, const TProgressReport& progress) {
    if (!sink.Report(progress)) {
        throw StopRequested{};
    }
}

void appendLoop(TGIFSubImage* frame, std::uint16_t repeat) {
    frame->FrameExtensions.Emplace<TGIFAppExtNSLoop>().RepeatCount = repeat;
}

} // namespace

namespace {

TConversionOutcome convert(TFrameSource& source, const TConversionParams& params,
                           const TClipInfo& clip, ProgressSink& sink) {
    if (params.size.width > kGifSideMax || params.size.height > kGifSideMax) {
        throw std::runtime_error(kGifTooLargeText);
    }
    if (const TargetProblem problem = CheckGifTarget(params.videoFile, params.fileName);
        problem != TargetProblem::None) {
        throw GifTargetError(problem);
    }
    // Created before the work, so that a folder that cannot take the file
    // fails at once; removed again on every way out but success.
    AtomicFile file(params.fileName);

    BgraImage decoded;
    FramePreparer preparer;
    TGIFImage document;
    TFrameOptions options;
    options.size = params.size;
    options.colors = params.colors;
    options.watermark = clip.watermark;
    options.watermarkX = clip.FWMPosX;
    options.watermarkY = clip.FWMPosY;

    report(sink, {.phase = ProgressCaption::Locating, .position = 0, .total = 100});
    if (!source.SeekToFrame(clip.FClipStart, sink)) {
        return TConversionOutcome::StartNotReached;
    }
    document.ReductionMethod = ReduceWebPalette;
    document.DitherStyle = DitherFloydSteinberg;

    const std::int64_t base = std::max<std::int64_t>(source.FrameTime() - 1, 0);
    report(sink, {.phase = ProgressCaption::Processing,
                  .position = 0,
                  .total = clip.FClipEnd - base + 1,
                  .cancellable = true});
    const int n = std::max(params.samplingStep, 1);
    int k = 1;
    double accumulated = clip.FFrameDuration;
    DelayClock clock(params.speedFactor);
    std::int64_t position = 0;
    for (;;) {
        // A picture without a time leaves the bar where it was.
        const std::int64_t time = source.FrameTime();
        if (time != kNoTime) {
            position = std::max<std::int64_t>(time - base, 0);
        }
        report(sink,
               {.phase = ProgressCaption::Processing, .position = position, .cancellable = true});
        const bool last = source.EndOfStream() || source.FrameTime() >= clip.FClipEnd;
        if (n == 1 || k % n == 1 || last) {
            source.CopyFrameTo(decoded);
            const int index = document.AddFrame(preparer.Prepare(decoded, options));
            TGIFSubImage* frame = document.Frames.Frame(index);
            if (params.loop && index == 0) {
                appendLoop(frame, 0);
            } else if (!params.loop && last) {
                appendLoop(frame, 1);
            }
            frame->FrameExtensions.Emplace<TGIFGraphicControlExtension>().SetFrameDelay(
                clock.Next(accumulated));
            accumulated = 0;
        }
        if (last) {
            break;
        }
        source.DecodeNextFrame();
        accumulated += clip.FFrameDuration;
        ++k;
    }
    // The document's progress moves the bar of the phase on show.
    ProgressCaption phase = ProgressCaption::Compressing;
    document.OnProgress = [&sink, &phase](const void*, TProgressStage stage, int percent, bool,
                                          const std::string&) {
        const std::int64_t done = stage == psStarting ? 0 : (stage == psEnding ? 100 : percent);
        report(sink, {.phase = phase, .position = done, .total = 100});
    };
    report(sink, {.phase = phase, .position = 0, .total = 100});
    document.OptimizeAnimation(kConversionOptimizeOptions, ReduceNone, 8, DitherNearest);
    phase = ProgressCaption::Saving;
    report(sink, {.phase = phase, .position = 0, .total = 100});
    document.SaveToStream(file.stream());
    file.Commit();
    return TConversionOutcome::Written;
}

} // namespace

TConversionOutcome ConvertClipToGif(TFrameSource& source, const TConversionParams& params,
                                    const TClipInfo& clip, ProgressSink& sink) {
    try {
        return convert(source, params, clip, sink);
    } catch (const StopRequested&) {
        // Every object of the run is gone, the temporary file with them.
        return TConversionOutcome::Cancelled;
    }
}

} // namespace lumaroll
