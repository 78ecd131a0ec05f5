#include "ConversionDriver.h"

#include "AtomicFile.h"
#include "FrameTimeline.h"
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

// The media time of each picture of a clip: its time stamp, kept from
// going backwards; where the stamp is missing, the previous picture's time
// plus one picture's duration.
class PictureClock {
public:
    explicit PictureClock(std::int64_t nominal) : nominal_(std::max<std::int64_t>(nominal, 1)) {}

    // The time of the picture the source stands on; once per picture.
    std::int64_t Next(const TFrameSource& source) {
        std::int64_t t = source.FrameTime();
        if (t == kNoTime) {
            t = previous_ == kNoTime ? 0 : previous_ + durationOf(source);
        }
        if (previous_ != kNoTime) {
            t = std::max(t, previous_);
            if (t > previous_) {
                interval_ = t - previous_;
            }
        }
        previous_ = t;
        return t;
    }

    // Where the picture the source stands on ends.
    std::int64_t EndOf(const TFrameSource& source) const { return previous_ + durationOf(source); }

private:
    // The picture's own duration where it agrees with the pictures before
    // it (some streams give one field's), else the last interval between
    // pictures, else the stream's nominal frame duration.
    std::int64_t durationOf(const TFrameSource& source) const {
        const std::int64_t own = source.FrameDuration();
        const bool ownUsable = own != kNoTime && own > 0;
        if (interval_ > 0) {
            return ownUsable && own * 2 > interval_ && own < interval_ * 2 ? own : interval_;
        }
        return ownUsable ? own : nominal_;
    }

    std::int64_t nominal_;
    std::int64_t previous_ = kNoTime;
    std::int64_t interval_ = 0;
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
    PictureClock clock(std::llround(clip.FFrameDuration * 1000.0));
    TFrameTimeline<TBitmap> timeline(params.speedFactor);
    auto add = [&](TFrameTimeline<TBitmap>::Timed timed, bool last) {
        const int index = document.AddFrame(timed.frame);
        TGIFSubImage* frame = document.Frames.Frame(index);
        if (params.loop && index == 0) {
            appendLoop(frame, 0);
        } else if (!params.loop && last) {
            appendLoop(frame, 1);
        }
        frame->FrameExtensions.Emplace<TGIFGraphicControlExtension>().SetFrameDelay(timed.delay);
    };
    int k = 1;
    bool takenCurrent = false;
    std::int64_t time = clock.Next(source);
    for (;;) {
        report(sink, {.phase = ProgressCaption::Processing,
                      .position = std::max<std::int64_t>(time - base, 0),
                      .cancellable = true});
        // At the end of the stream the last picture decoded is still the
        // current one; it ends the clip, taken once.
        const bool last = source.EndOfStream() || time >= clip.FClipEnd;
        if (!(takenCurrent && source.EndOfStream()) && (n == 1 || k % n == 1 || last)) {
            source.CopyFrameTo(decoded);
            if (auto done = timeline.Take(preparer.Prepare(decoded, options), time)) {
                add(std::move(*done), false);
            }
            takenCurrent = true;
        }
        if (last) {
            break;
        }
        if (source.DecodeNextFrame()) {
            time = clock.Next(source);
            takenCurrent = false;
        }
        ++k;
    }
    if (auto done = timeline.Finish(clock.EndOf(source))) {
        add(std::move(*done), true);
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
