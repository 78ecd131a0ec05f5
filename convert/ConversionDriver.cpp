#include "ConversionDriver.h"

#include "AtomicFile.h"
#include "FramePipeline.h"
#include "FrameTimeline.h"
#include "GifTarget.h"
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

    const std::int64_t base = std::max<std::int64_t>(source.FrameTime() - 1, 0);
    TProgressReport progress{.phase = ProgressCaption::Processing,
                             .position = 0,
                             .total = clip.FClipEnd - base + 1,
                             .cancellable = true};
    report(sink, progress);
    progress.total = 0;
    // While the pipeline waits, the last report is repeated: the window
    // stays alive and Cancel is heard.
    TFramePipeline pipeline(file.stream(), options,
                            {.threads = params.threads,
                             .loop = params.loop,
                             .optimizeOptions = kConversionOptimizeOptions,
                             .keepAlive = [&sink, &progress] { report(sink, progress); }});
    const int n = std::max(params.samplingStep, 1);
    PictureClock clock(std::llround(clip.FFrameDuration * 1000.0));
    TFrameTimeline<BgraImage> timeline(params.speedFactor);
    int k = 1;
    bool takenCurrent = false;
    std::int64_t time = clock.Next(source);
    for (;;) {
        progress.position = std::max<std::int64_t>(time - base, 0);
        report(sink, progress);
        // At the end of the stream the last picture decoded is still the
        // current one; it ends the clip, taken once.
        const bool last = source.EndOfStream() || time >= clip.FClipEnd;
        if (!(takenCurrent && source.EndOfStream()) && (n == 1 || k % n == 1 || last)) {
            BgraImage decoded;
            source.CopyFrameTo(decoded);
            if (auto done = timeline.Take(std::move(decoded), time)) {
                pipeline.Add(std::move(done->frame), done->delay, false);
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
        pipeline.Add(std::move(done->frame), done->delay, true);
    }
    // The frames still on their way: their share of the bar.
    progress = {.phase = ProgressCaption::Compressing, .position = 0, .total = 100};
    report(sink, progress);
    pipeline.Finish();
    report(sink, {.phase = ProgressCaption::Saving, .position = 0, .total = 100});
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
