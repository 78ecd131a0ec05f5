/*
 * Runs a TJobRequest on its own thread. work opens a private decoder and either estimates the size
 * or converts the clip into memory, and run passes the result to finished. A JobSink links the
 * conversion's progress reports to cancelled_ and percent_, which the owner sets through Cancel
 * and reads through Percent.
 */
#include "BackgroundJob.h"

#include "gif/codec/MemoryStream.h"
#include "video/DecoderFrameSource.h"
#include "video/VideoDecoder.h"

#include <algorithm>
#include <exception>
#include <tuple>

namespace lumaroll {

namespace {

// Keeps the job's percentage and says stop once the job is cancelled.
class JobSink final : public ProgressSink {
public:
    JobSink(const std::atomic<bool>& cancelled, std::atomic<int>& percent)
        : cancelled_(cancelled), percent_(percent) {}

    bool Report(const TProgressReport& report) override {
        // A report with a positive total starts a phase and sets its scale. The conversion sends
        // the total once and 0 after that, so later reports of the phase reuse the stored total.
        if (report.total > 0) {
            total_ = report.total;
            phase_ = report.phase;
        }
        // Only the frames' phase moves the bar; the others are short.
        if (report.phase == ProgressCaption::Processing && phase_ == report.phase) {
            // For example, position 50 against a total of 200 gives 25. The clamp holds the bar at
            // 99 at most, because only run sets 100.
            percent_ = static_cast<int>(std::clamp<std::int64_t>(
                report.position * 100 / std::max<std::int64_t>(total_, 1), 0, 99));
        }
        return !cancelled_;
    }
    bool Advance() override { return !cancelled_; }

private:
    const std::atomic<bool>& cancelled_;
    std::atomic<int>& percent_;
    std::int64_t total_ = 1;
    ProgressCaption phase_ = ProgressCaption::Locating;
};

} // namespace

bool TJobRequest::SameGif(const TJobRequest& other) const {
    const auto sizeKey = [](const TSizeOptions& s) {
        return std::tie(s.scale, s.custom, s.stretch, s.width, s.height, s.x, s.y);
    };
    const auto key = [&sizeKey](const TJobRequest& r) {
        return std::tuple(r.videoFile, sizeKey(r.params.size), r.params.samplingStep,
                          r.params.colors, r.params.loop, r.params.speedFactor, r.params.lossy,
                          r.clip.FClipStart, r.clip.FClipEnd, r.clip.FFrameDuration, r.clip.FWMPosX,
                          r.clip.FWMPosY, r.hasWatermark);
    };
    // hasWatermark is already part of the key, so the two sides agree on it. The watermark's size
    // and pixels are compared only when there is one. The clip's watermark pointer is left out,
    // because work replaces it.
    return key(*this) == key(other) &&
           (!hasWatermark || (watermark.width == other.watermark.width &&
                              watermark.height == other.watermark.height &&
                              watermark.pixels == other.watermark.pixels));
}

// thread_ is declared last, so request_, finished_ and both atomics exist before run starts on the
// new thread.
TBackgroundJob::TBackgroundJob(TJobRequest request, Finished finished)
    : request_(std::move(request)), finished_(std::move(finished)), thread_([this] { run(); }) {}

// Setting the flag first lets the sink stop the work at its next report, so join does not wait for
// the whole conversion.
TBackgroundJob::~TBackgroundJob() {
    cancelled_ = true;
    thread_.join();
}

void TBackgroundJob::run() {
    TJobResult result;
    try {
        result = work();
    } catch (const std::exception& e) {
        result = {
            .status = TJobResult::Status::Failed, .estimate = {}, .bytes = {}, .error = e.what()};
    }
    // A result that arrives after cancellation is dropped, even a finished one, and finished is
    // not called.
    if (cancelled_) {
        return;
    }
    percent_ = 100;
    finished_(std::move(result));
}

TJobResult TBackgroundJob::work() {
    TVideoDecoder decoder;
    if (!decoder.OpenFile(request_.videoFile)) {
        return {.status = TJobResult::Status::Failed,
                .estimate = {},
                .bytes = {},
                .error = "Can not open the file!"};
    }
    TClipInfo clip = request_.clip;
    // The pointer refers to the job's own copy, which lives as long as request_.
    clip.watermark = request_.hasWatermark ? &request_.watermark : nullptr;
    TDecoderFrameSource source(decoder, clip.FFrameDuration);
    JobSink sink(cancelled_, percent_);
    TJobResult result;
    if (request_.kind == TJobKind::Estimate) {
        result.estimate = EstimateGifSize(source, request_.params, clip, sink);
        // No estimate means either the sink stopped the work or the estimate failed; the flag
        // tells the two apart.
        result.status = result.estimate ? TJobResult::Status::Done
                                        : (cancelled_ ? TJobResult::Status::Cancelled
                                                      : TJobResult::Status::Failed);
        return result;
    }
    MemoryStream out;
    const TConversionOutcome outcome =
        ConvertClipToStream(source, request_.params, clip, sink, out);
    if (outcome == TConversionOutcome::Written) {
        result.status = TJobResult::Status::Done;
        result.bytes = out.takeBytes();
    } else {
        result.status = outcome == TConversionOutcome::Cancelled ? TJobResult::Status::Cancelled
                                                                 : TJobResult::Status::Failed;
    }
    return result;
}

} // namespace lumaroll
