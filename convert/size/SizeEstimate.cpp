#include "convert/size/SizeEstimate.h"

#include "convert/run/FramePipeline.h"
#include "convert/run/RunStop.h"
#include "gif/codec/GIFFrameIndex.h"
#include "gif/codec/MemoryStream.h"
#include "video/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace lumaroll {

namespace {

// The least error an estimate from windows states: its windows convert
// without the tables the whole GIF shares and see a few frames each, which
// on real clips puts the estimate up to about 12 % off even where the
// windows agree with each other.
constexpr double kLeastError = 0.12;

// What one window measured: the bytes of its frames after the first.
// The window's frames are counted as the walk takes them (frames), and as
// the file keeps them (kept): a frame that repeats the one before vanishes
// into its delay and costs nothing.
struct WindowMeasure {
    double bytes = 0;
    int frames = 0;
    int kept = 0;
    std::vector<double> sizes; // each frame's bytes, 0 for the vanished
};

class Estimator {
public:
    Estimator(TFrameSource& source, const TGifJob& job, ProgressSink& sink,
              const TEstimateSetup& setup)
        : source_(source), job_(job), sink_(sink), setup_(setup) {}

    TSizeEstimate Run() {
        const double frameUs = std::max(job_.FFrameDuration, 1.0) * 1000.0;
        const auto length =
            static_cast<double>(std::max<std::int64_t>(job_.FClipEnd - job_.FClipStart, 0));
        // The clip's pictures from their times where the source can read
        // them (clips with gaps or variable rates), else from the rate.
        const auto times = source_.PictureTimes(job_.FClipStart, job_.FClipEnd);
        const TFramePlan plan = times && !times->empty() ? job_.Plan(*times) : job_.NominalPlan();
        const std::int64_t pictures = times && !times->empty()
                                          ? static_cast<std::int64_t>(times->size())
                                          : std::llround(length / frameUs) + 1;
        const std::int64_t frames = plan.ForwardCount();
        if (frames <= setup_.exactUpToFrames) {
            TSizeEstimate exact = whole();
            exact.pictures = pictures;
            return exact;
        }
        const int windows =
            setup_.windows > 0
                ? setup_.windows
                : std::clamp(static_cast<int>(std::lround(static_cast<double>(frames) / 12)), 3,
                             16);
        progress_ = {.phase = ProgressCaption::Processing,
                     .position = 0,
                     .total = windows,
                     .cancellable = true};
        ReportOrStop(
            sink_,
            {.phase = ProgressCaption::Locating, .position = 0, .total = 100, .cancellable = true});
        if (!source_.SeekToFrame(job_.FClipStart, sink_)) {
            throw StartMissed{};
        }
        std::vector<WindowMeasure> measured;
        for (int j = 0; j < windows; ++j) {
            progress_.position = j;
            ReportOrStop(sink_, progress_);
            // Windows spread evenly over the clip's pictures.
            const std::int64_t target =
                times && !times->empty()
                    ? (*times)[static_cast<std::size_t>(pictures * j / windows)]
                    : job_.FClipStart + static_cast<std::int64_t>(length * j / windows);
            if (j > 0 && !source_.SkipForwardTo(target, sink_)) {
                ReportOrStop(sink_, progress_); // a stop, or the end of the stream
                break;
            }
            measured.push_back(window(j == 0));
        }
        TSizeEstimate estimate = combine(measured, plan);
        estimate.pictures = pictures;
        return estimate;
    }

    struct StartMissed {};

private:
    // The whole clip converted in memory.
    TSizeEstimate whole() {
        MemoryStream out;
        const TConversionOutcome outcome = ConvertClipToStream(source_, job_, sink_, out);
        if (outcome == TConversionOutcome::Cancelled) {
            throw StopRequested{};
        }
        if (outcome == TConversionOutcome::StartNotReached) {
            throw StartMissed{};
        }
        return ExactGifFigures(out.bytes());
    }

    // Converts one window from where the source stands; the first window
    // also gives the header and the clip's first frame.
    WindowMeasure window(bool first) {
        MemoryStream out;
        // The delays as the walk gives them (frames that repeat the one
        // before vanish into its delay in the file): the first one is the
        // clip's first frame's.
        std::vector<int> delays;
        std::vector<std::int64_t> bytes;
        {
            // A window is a stretch of the clip's way forward, its frames
            // shown as they come.
            TPipelineSetup setup{
                .threads = job_.threads, .order = {}, .keepAlive = {}, .sentBack = {}};
            setup.keepAlive = [this] { ReportOrStop(sink_, progress_); };
            TGifEncoderSetup gif = job_.EncoderSetup();
            gif.shareTables = false;
            TFramePipeline pipeline(GifEncoderInto(out, gif), job_.FrameOptions(),
                                    std::move(setup));
            TClipWalkSetup walk = job_.WalkSetup();
            walk.maxTaken = measuredFrames() + 2; // the frame before, and one for the last delay
            WalkClip(
                source_, walk,
                [&pipeline, &delays](BgraImage frame, std::uint16_t delay, bool last) {
                    delays.push_back(delay);
                    pipeline.Add(std::move(frame), delay, last);
                },
                [this](std::int64_t) { ReportOrStop(sink_, progress_); });
            pipeline.Finish();
            bytes = pipeline.Encoder().FrameBytes();
        }
        if (bytes.empty()) {
            throw std::logic_error("an estimate window made no frame");
        }
        if (first) {
            // (The first frame's bytes hold the file's header.)
            firstBytes_ = static_cast<double>(bytes.front());
        }
        WindowMeasure m;
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            m.bytes += static_cast<double>(bytes[i]);
            m.sizes.push_back(static_cast<double>(bytes[i]));
            ++m.kept;
        }
        m.frames = std::max(static_cast<int>(delays.size()) - 1, m.kept);
        m.sizes.resize(static_cast<std::size_t>(m.frames), 0.0);
        return m;
    }

    // The figures of the whole clip from the windows' measures: the bytes
    // per frame they saw stand for each of the plan's frames after the
    // first (ping-pong's way back shows pictures of the way forward again).
    TSizeEstimate combine(const std::vector<WindowMeasure>& measured,
                          const TFramePlan& plan) const {
        double bytes = 0;
        double seenFrames = 0;
        double seenKept = 0;
        for (const WindowMeasure& m : measured) {
            bytes += m.bytes;
            seenFrames += m.frames;
            seenKept += m.kept;
        }
        const double perFrame = seenFrames > 0 ? bytes / seenFrames : 0;
        const auto restFrames =
            static_cast<double>(std::max<std::int64_t>(plan.FrameCount() - 1, 0));
        const double restBytes = perFrame * restFrames;
        TSizeEstimate estimate;
        estimate.bytes = std::llround(firstBytes_ + restBytes + 1); // and the trailer
        estimate.frames =
            1 + (seenFrames > 0 ? std::llround(restFrames * seenKept / seenFrames) : 0);
        estimate.hundredths = plan.TotalHundredths();
        estimate.relativeError = restBytes > 0
                                     ? spread(measured, perFrame, seenFrames / restFrames) *
                                           restBytes / static_cast<double>(estimate.bytes)
                                     : 0;
        return estimate;
    }

    // The expected relative error of the bytes per frame: twice its
    // standard error, with the share of the clip the windows saw taken into
    // account, and never below kLeastError. The standard error is the larger of the
    // windows' (weighted by their frames) and the single frames' (a few
    // costly frames, such as those after a cut or a gap in time, weigh
    // more there).
    static double spread(const std::vector<WindowMeasure>& measured, double perFrame, double seen) {
        const auto k = static_cast<double>(measured.size());
        double variance = 0;
        double weights = 0;
        double frameVariance = 0;
        double n = 0;
        for (const WindowMeasure& m : measured) {
            if (m.frames > 0) {
                const double r = m.bytes / m.frames;
                variance += m.frames * (r - perFrame) * (r - perFrame);
                weights += m.frames;
            }
            for (const double size : m.sizes) {
                frameVariance += (size - perFrame) * (size - perFrame);
                n += 1;
            }
        }
        if (weights <= 0 || perFrame <= 0 || k < 2 || n < 2) {
            return 0.5;
        }
        const double windowsError = variance / weights * k / (k - 1) / k;
        const double framesError = frameVariance / (n - 1) / n;
        const double standardError =
            std::sqrt(std::max(windowsError, framesError) * std::max(1.0 - seen, 0.0)) / perFrame;
        return std::max(2 * standardError, kLeastError);
    }

    // In the smaller-file mode what a frame costs depends on how long the
    // screen and the palette have been kept: longer windows see more of that.
    int measuredFrames() const {
        return job_.lossy > 0 ? setup_.measuredFrames * 3 : setup_.measuredFrames;
    }

    TFrameSource& source_;
    const TGifJob& job_;
    ProgressSink& sink_;
    TEstimateSetup setup_;
    TProgressReport progress_;
    double firstBytes_ = 0;
};

} // namespace

TSizeEstimate ExactGifFigures(const std::vector<std::uint8_t>& bytes) {
    const TGIFFrameIndex index = IndexGIFFrames(bytes);
    TSizeEstimate exact{.bytes = static_cast<std::int64_t>(bytes.size()),
                        .relativeError = 0,
                        .frames = static_cast<std::int64_t>(index.frames.size()),
                        .hundredths = 0,
                        .exact = true};
    for (const TGIFFrameSpan& frame : index.frames) {
        exact.hundredths += frame.delay;
    }
    return exact;
}

std::int64_t TakenFrames(std::int64_t pictures, int samplingStep) {
    if (pictures <= 0) {
        return 0;
    }
    const std::int64_t n = std::max(samplingStep, 1);
    // Pictures 1, 1 + n, 1 + 2n, ... and the last one, once.
    return (pictures - 1) / n + 1 + ((pictures - 1) % n != 0 ? 1 : 0);
}

std::optional<TSizeEstimate> EstimateGifSize(TFrameSource& source, const TGifJob& job,
                                             ProgressSink& sink, const TEstimateSetup& setup) {
    RequireGifSides(job.size);
    try {
        return Estimator(source, job, sink, setup).Run();
    } catch (const StopRequested&) {
        return std::nullopt;
    } catch (const Estimator::StartMissed&) {
        return std::nullopt;
    }
}

} // namespace lumaroll
