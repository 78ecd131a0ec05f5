#include "ConversionDriver.h"

#include "AtomicFile.h"
#include "ClipWalk.h"
#include "FramePipeline.h"
#include "GifTarget.h"
#include "RunStop.h"
#include "video/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lumaroll {

namespace {

// Converts the clip into the stream (see ConvertClipToStream).
TConversionOutcome convertInto(TFrameSource& source, const TConversionParams& params,
                               const TClipInfo& clip, ProgressSink& sink, Stream& out) {
    if (params.size.width > kGifSideMax || params.size.height > kGifSideMax) {
        throw std::runtime_error(kGifTooLargeText);
    }
    const TFrameOptions options = FrameOptionsOf(params, clip);

    ReportOrStop(sink, {.phase = ProgressCaption::Locating, .position = 0, .total = 100});
    if (!source.SeekToFrame(clip.FClipStart, sink)) {
        return TConversionOutcome::StartNotReached;
    }
    // A start past the last picture lands on the last picture: that is not
    // the clip asked for.
    if (source.EndOfStream() && source.FrameTime() < clip.FClipStart) {
        sink.ShowSeekFailed();
        return TConversionOutcome::StartNotReached;
    }

    const std::int64_t base = std::max<std::int64_t>(source.FrameTime() - 1, 0);
    TProgressReport progress{.phase = ProgressCaption::Processing,
                             .position = 0,
                             .total = clip.FClipEnd - base + 1,
                             .cancellable = true};
    ReportOrStop(sink, progress);
    progress.total = 0;
    // While the pipeline waits, the last report is repeated: the window
    // stays alive and Cancel is heard.
    TFramePipeline pipeline(out, options,
                            {.threads = params.threads,
                             .loop = params.loop,
                             .optimizeOptions = kConversionOptimizeOptions,
                             .lossy = params.lossy,
                             .keepAlive = [&sink, &progress] { ReportOrStop(sink, progress); }});
    WalkClip(
        source, WalkSetupOf(params, clip),
        [&pipeline](BgraImage frame, std::uint16_t delay, bool last) {
            pipeline.Add(std::move(frame), delay, last);
        },
        [&](std::int64_t time) {
            progress.position = std::max<std::int64_t>(time - base, 0);
            ReportOrStop(sink, progress);
        });
    // The frames still on their way: their share of the bar.
    progress = {.phase = ProgressCaption::Compressing, .position = 0, .total = 100};
    ReportOrStop(sink, progress);
    pipeline.Finish();
    // A video that could not be read to the clip's end (a cut or broken
    // file) is said, never passed off as the whole clip.
    if (const std::int64_t reached = source.FrameTime();
        source.EndOfStream() && reached != kNoTime &&
        clip.FClipEnd - reached > ClipCutTolerance(clip.FFrameDuration)) {
        sink.ShowClipCut(reached, clip.FClipEnd);
    }
    return TConversionOutcome::Written;
}

TConversionOutcome convert(TFrameSource& source, const TConversionParams& params,
                           const TClipInfo& clip, ProgressSink& sink) {
    if (params.size.width > kGifSideMax || params.size.height > kGifSideMax) {
        throw std::runtime_error(kGifTooLargeText);
    }
    RequireGifTarget(params.videoFile, params.fileName);
    // Created before the work, so that a folder that cannot take the file
    // fails at once; removed again on every way out but success.
    AtomicFile file(params.fileName);
    const TConversionOutcome outcome = convertInto(source, params, clip, sink, file.stream());
    if (outcome == TConversionOutcome::Written) {
        ReportOrStop(sink, {.phase = ProgressCaption::Saving, .position = 0, .total = 100});
        file.Commit();
    }
    return outcome;
}

} // namespace

std::int64_t ClipCutTolerance(double frameDurationMs) {
    const auto threeFrames = static_cast<std::int64_t>(3 * std::max(frameDurationMs, 1.0) * 1000);
    return std::max<std::int64_t>(1000000, threeFrames);
}

double ClipCutShare(std::int64_t reached, std::int64_t clipEnd) {
    return clipEnd > 0 ? 100.0 * static_cast<double>(reached) / static_cast<double>(clipEnd) : 0;
}

TFrameOptions FrameOptionsOf(const TConversionParams& params, const TClipInfo& clip) {
    return {.size = params.size,
            .colors = params.colors,
            .watermark = clip.watermark,
            .watermarkX = clip.FWMPosX,
            .watermarkY = clip.FWMPosY};
}

TClipWalkSetup WalkSetupOf(const TConversionParams& params, const TClipInfo& clip) {
    return {.samplingStep = params.samplingStep,
            .speedFactor = params.speedFactor,
            .frameDurationMs = clip.FFrameDuration,
            .clipEnd = clip.FClipEnd};
}

TConversionOutcome ConvertClipToGif(TFrameSource& source, const TConversionParams& params,
                                    const TClipInfo& clip, ProgressSink& sink) {
    try {
        return convert(source, params, clip, sink);
    } catch (const StopRequested&) {
        // Every object of the run is gone, the temporary file with them.
        return TConversionOutcome::Cancelled;
    }
}

TConversionOutcome ConvertClipToStream(TFrameSource& source, const TConversionParams& params,
                                       const TClipInfo& clip, ProgressSink& sink, Stream& out) {
    try {
        return convertInto(source, params, clip, sink, out);
    } catch (const StopRequested&) {
        return TConversionOutcome::Cancelled;
    }
}

} // namespace lumaroll
