#include "convert/run/ConversionDriver.h"

#include "convert/output/AtomicFile.h"
#include "convert/output/GifTarget.h"
#include "convert/run/ClipWalk.h"
#include "convert/run/FramePipeline.h"
#include "convert/run/RunStop.h"
#include "video/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lumaroll {

namespace {

// Converts the clip into the stream (see ConvertClipToStream).
TConversionOutcome convertInto(TFrameSource& source, const TGifJob& job, ProgressSink& sink,
                               Stream& out) {
    RequireGifSides(job.size);

    ReportOrStop(
        sink,
        {.phase = ProgressCaption::Locating, .position = 0, .total = 100, .cancellable = true});
    if (!source.SeekToFrame(job.FClipStart, sink)) {
        return TConversionOutcome::StartNotReached;
    }
    // A start past the last picture lands on the last picture: that is not
    // the clip asked for.
    if (source.EndOfStream() && source.FrameTime() < job.FClipStart) {
        sink.ShowSeekFailed();
        return TConversionOutcome::StartNotReached;
    }

    const std::int64_t base = std::max<std::int64_t>(source.FrameTime() - 1, 0);
    // About how many frames the GIF gets, from the clip's length and rate.
    // Frames shown after the clip's last one came (ping-pong's way back, a
    // reversed clip) are a second stretch of the bar, as long as the first.
    const TFramePlan plan = job.NominalPlan();
    const std::int64_t back = TFramePipeline::SentBackFrames(plan, job.PlanOrder());
    const std::int64_t span = job.FClipEnd - base + 1;
    TProgressReport progress{.phase = ProgressCaption::Processing,
                             .position = 0,
                             .total = back > 0 ? 2 * span : span,
                             .cancellable = true,
                             .framesTotal = plan.FrameCount()};
    ReportOrStop(sink, progress);
    progress.total = 0;
    // While the pipeline waits, the last report is repeated: the window
    // stays alive and Cancel is heard.
    TPipelineSetup setup = job.PipelineSetup();
    setup.keepAlive = [&sink, &progress] { ReportOrStop(sink, progress); };
    std::int64_t sentBack = 0;
    setup.sentBack = [&sink, &progress, &sentBack, span, back] {
        ++progress.frames;
        progress.framesTotal = std::max(progress.framesTotal, progress.frames);
        ++sentBack;
        progress.position =
            span + span * std::min(sentBack, back) / std::max<std::int64_t>(back, 1);
        ReportOrStop(sink, progress);
    };
    TFramePipeline pipeline(GifEncoderInto(out, job.EncoderSetup()), job.FrameOptions(),
                            std::move(setup));
    WalkClip(
        source, job.WalkSetup(),
        [&pipeline, &progress, &job](BgraImage frame, std::uint16_t delay, bool last) {
            // (A reversed clip's frames are counted as they are sent back.)
            progress.frames += !job.reverse || last ? 1 : 0;
            progress.framesTotal = std::max(progress.framesTotal, progress.frames);
            pipeline.Add(std::move(frame), delay, last);
        },
        [&](std::int64_t time) {
            progress.position = std::max<std::int64_t>(time - base, 0);
            ReportOrStop(sink, progress);
        });
    // The frames still on their way: their share of the bar.
    progress = {.phase = ProgressCaption::Compressing,
                .position = 0,
                .total = 100,
                .cancellable = true,
                .frames = progress.frames,
                .framesTotal = progress.frames};
    ReportOrStop(sink, progress);
    pipeline.Finish();
    // A video that could not be read to the clip's end (a cut or broken
    // file) is said, never passed off as the whole clip.
    if (const std::int64_t reached = source.FrameTime();
        source.EndOfStream() && reached != kNoTime &&
        job.FClipEnd - reached > ClipCutTolerance(job.FFrameDuration)) {
        sink.ShowClipCut(reached, job.FClipEnd);
    }
    return TConversionOutcome::Written;
}

TConversionOutcome convert(TFrameSource& source, const TGifJob& job, const std::string& fileName,
                           ProgressSink& sink) {
    RequireGifSides(job.size);
    RequireGifTarget(job.videoFile, fileName);
    // Created before the work, so that a folder that cannot take the file
    // fails at once; removed again on every way out but success.
    AtomicFile file(fileName);
    const TConversionOutcome outcome = convertInto(source, job, sink, file.stream());
    if (outcome == TConversionOutcome::Written) {
        ReportOrStop(
            sink,
            {.phase = ProgressCaption::Saving, .position = 0, .total = 100, .cancellable = true});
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

TConversionOutcome ConvertClipToGif(TFrameSource& source, const TGifJob& job,
                                    const std::string& fileName, ProgressSink& sink) {
    try {
        return convert(source, job, fileName, sink);
    } catch (const StopRequested&) {
        // Every object of the run is gone, the temporary file with them.
        return TConversionOutcome::Cancelled;
    }
}

TConversionOutcome ConvertClipToStream(TFrameSource& source, const TGifJob& job, ProgressSink& sink,
                                       Stream& out) {
    try {
        return convertInto(source, job, sink, out);
    } catch (const StopRequested&) {
        return TConversionOutcome::Cancelled;
    }
}

} // namespace lumaroll
