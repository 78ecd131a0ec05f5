#include "convert/jobs/SaveGif.h"

#include "convert/output/GifTarget.h"
#include "video/ProgressSink.h"

namespace lumaroll {

namespace {

// Passes everything on to the caller's sink and remembers whether it said
// stop, so that a fit that stopped can tell a cancel from a clip start
// that could not be reached.
class StopWatch final : public ProgressSink {
public:
    explicit StopWatch(ProgressSink& sink) : sink_(sink) {}

    bool Report(const TProgressReport& report) override { return goOn(sink_.Report(report)); }
    bool Advance() override { return goOn(sink_.Advance()); }
    void ShowSeekFailed() override { sink_.ShowSeekFailed(); }
    void ShowClipCut(std::int64_t reached, std::int64_t clipEnd) override {
        sink_.ShowClipCut(reached, clipEnd);
    }
    bool Stopped() const { return stopped_; }

private:
    bool goOn(bool answer) {
        stopped_ = stopped_ || !answer;
        return answer;
    }

    ProgressSink& sink_;
    bool stopped_ = false;
};

} // namespace

TSaveResult SaveGif(TFrameSource& source, const TGifJob& job, const std::string& fileName,
                    ProgressSink& sink, const std::function<void(const std::string&)>& note) {
    RequireGifTarget(job.videoFile, fileName);
    if (job.maxBytes <= 0) {
        switch (ConvertClipToGif(source, job, fileName, sink)) {
        case TConversionOutcome::Written:
            return {.outcome = TSaveOutcome::Written, .fit = std::nullopt};
        case TConversionOutcome::StartNotReached:
            return {.outcome = TSaveOutcome::StartNotReached, .fit = std::nullopt};
        case TConversionOutcome::Cancelled:
            break;
        }
        return {.outcome = TSaveOutcome::Cancelled, .fit = std::nullopt};
    }
    StopWatch watch(sink);
    TSizeFit fit = FitGifToSize(source, job, fileName, watch, note);
    switch (fit.outcome) {
    case TFitOutcome::Fitted:
        return {.outcome = TSaveOutcome::Written, .fit = std::move(fit)};
    case TFitOutcome::NoFit:
        return {.outcome = TSaveOutcome::NoFit, .fit = std::nullopt};
    case TFitOutcome::Stopped:
        break;
    }
    // Stopped: by the sink, or at a clip start it could not reach (which
    // the sink was told).
    return {.outcome = watch.Stopped() ? TSaveOutcome::Cancelled : TSaveOutcome::StartNotReached,
            .fit = std::nullopt};
}

} // namespace lumaroll
