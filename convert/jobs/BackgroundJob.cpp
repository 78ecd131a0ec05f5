/*
 * Runs one job request on a thread of its own. The constructor starts the thread, which runs
 * `run`, which calls `work`. `work` opens a decoder, wraps it in a frame source and passes it to
 * the estimate, conversion or save, which all report through `Sink`. `Sink` copies each report
 * into `progress_` under `progressMutex_`, where `Progress` reads it, and answers `!cancelled_`,
 * so `Cancel` or the destructor stops the work at its next report or advance. `run` turns a thrown
 * exception into a `Failed` result and skips `finished_` once cancelled.
 */
#include "convert/jobs/BackgroundJob.h"

#include "convert/jobs/SaveGif.h"
#include "convert/output/GifTarget.h"
#include "gif/codec/MemoryStream.h"
#include "video/DecoderFrameSource.h"
#include "video/VideoDecoder.h"

#include <algorithm>

namespace lumaroll {

// Keeps the job's progress for the window to read, and says stop once the
// job is cancelled.
class TBackgroundJob::Sink final : public ProgressSink {
public:
    explicit Sink(TBackgroundJob& job) : job_(job) {}

    bool Report(const TProgressReport& report) override {
        const std::lock_guard lock(job_.progressMutex_);
        TProgressReport& shown = job_.progress_;
        shown.phase = report.phase;
        shown.cancellable = report.cancellable;
        shown.position = report.position;
        shown.frames = report.frames;
        shown.framesTotal = report.framesTotal;
        // Only a report with a total updates the bar's total and `phase_`. A report without one
        // keeps the last total, so the percentage moves only while `Processing` is the phase that
        // set it.
        if (report.total > 0) {
            shown.total = report.total;
            phase_ = report.phase;
        }
        // Only the frames' phase moves the percentage; the others are short.
        if (report.phase == ProgressCaption::Processing && phase_ == report.phase) {
            // `max` with 1 avoids a division by zero. With a total of 200, position 50 gives 25
            // and position 200 is held at 99; only `run` sets 100.
            const std::int64_t total = std::max<std::int64_t>(shown.total, 1);
            job_.percent_ =
                static_cast<int>(std::clamp<std::int64_t>(report.position * 100 / total, 0, 99));
        }
        // False once cancelled, which tells the work to stop.
        return !job_.cancelled_;
    }
    bool Advance() override {
        const std::lock_guard lock(job_.progressMutex_);
        // Moves the bar's position but not `percent_`, which catches up at the next `Report`.
        ++job_.progress_.position;
        return !job_.cancelled_;
    }
    void ShowClipCut(std::int64_t reached, std::int64_t /*clipEnd*/) override {
        // Kept for `work`, which copies it into the result after the work returns.
        clipCutAt_ = reached;
    }

    std::optional<std::int64_t> ClipCutAt() const { return clipCutAt_; }

private:
    TBackgroundJob& job_;
    ProgressCaption phase_ = ProgressCaption::Locating;
    std::optional<std::int64_t> clipCutAt_;
};

namespace {

TJobResult::Status statusOf(TSaveOutcome outcome) {
    switch (outcome) {
    case TSaveOutcome::Written:
        return TJobResult::Status::Done;
    case TSaveOutcome::Cancelled:
        return TJobResult::Status::Cancelled;
    case TSaveOutcome::NoFit:
        return TJobResult::Status::NoFit;
    case TSaveOutcome::StartNotReached:
        // Falls through to the final return, which also covers any value the switch does not name.
        break;
    }
    return TJobResult::Status::StartNotReached;
}

TJobResult::Status statusOf(TConversionOutcome outcome) {
    switch (outcome) {
    case TConversionOutcome::Written:
        return TJobResult::Status::Done;
    case TConversionOutcome::Cancelled:
        return TJobResult::Status::Cancelled;
    case TConversionOutcome::StartNotReached:
        break;
    }
    return TJobResult::Status::StartNotReached;
}

} // namespace

TBackgroundJob::TBackgroundJob(TJobRequest request, Finished finished)
    : request_(std::move(request)), finished_(std::move(finished)), thread_([this] { run(); }) {}

TBackgroundJob::~TBackgroundJob() {
    // Cancelling first makes the thread stop at its next report instead of running to the end;
    // `finished_` is then not called.
    cancelled_ = true;
    thread_.join();
}

TProgressReport TBackgroundJob::Progress() const {
    const std::lock_guard lock(progressMutex_);
    return progress_;
}

void TBackgroundJob::run() {
    TJobResult result;
    try {
        result = work();
    } catch (const std::exception& e) {
        // Drops any partial fields; the status stays `Failed`, the default.
        result = {};
        result.error = e.what();
        result.failure = std::current_exception();
    }
    // A cancelled job returns silently, even when its work had completed.
    if (cancelled_) {
        return;
    }
    percent_ = 100;
    finished_(std::move(result));
}

TJobResult TBackgroundJob::work() {
    const TGifJob& job = request_.job;
    TJobResult result;
    if (request_.kind == TJobKind::Save) {
        // Target checks come first, before the video is even opened.
        RequireGifTarget(job.videoFile, request_.fileName);
    }
    // A decoder that cannot open the file gives an error with the default `Failed` status.
    TVideoDecoder decoder;
    if (!decoder.OpenFile(job.videoFile)) {
        result.error = "Cannot open the file!";
        return result;
    }
    TDecoderFrameSource source(decoder, job.FFrameDuration);
    Sink sink(*this);
    switch (request_.kind) {
    case TJobKind::Estimate:
        result.estimate = EstimateGifSize(source, job, sink);
        // A missing estimate is either a cancel or a start not reached, told apart by
        // `cancelled_`.
        result.status = result.estimate ? TJobResult::Status::Done
                        : cancelled_    ? TJobResult::Status::Cancelled
                                        : TJobResult::Status::StartNotReached;
        break;
    case TJobKind::Convert: {
        MemoryStream out;
        result.status = statusOf(ConvertClipToStream(source, job, sink, out));
        // Bytes are kept only for a finished GIF; a cancel or unreached start leaves them empty.
        if (result.status == TJobResult::Status::Done) {
            result.bytes = out.takeBytes();
        }
        break;
    }
    case TJobKind::Save: {
        TSaveResult saved = SaveGif(source, job, request_.fileName, sink);
        result.status = statusOf(saved.outcome);
        result.fit = std::move(saved.fit);
        break;
    }
    }
    // Copied for every kind of job.
    result.clipCutAt = sink.ClipCutAt();
    return result;
}

} // namespace lumaroll
