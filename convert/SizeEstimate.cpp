#include "SizeEstimate.h"

#include "FramePipeline.h"
#include "RunStop.h"
#include "gif/codec/GIFFrameIndex.h"
#include "gif/codec/MemoryStream.h"
#include "video/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace lumaroll {

namespace {

// What one window measured: the bytes and display time of its frames after
// the first.
struct WindowMeasure {
    double bytes = 0;
    double hundredths = 0;
    int frames = 0;
};

class Estimator {
public:
    Estimator(TFrameSource& source, const TConversionParams& params, const TClipInfo& clip,
              ProgressSink& sink, const TEstimateSetup& setup)
        : source_(source), params_(params), clip_(clip), sink_(sink), setup_(setup) {}

    TSizeEstimate Run() {
        const double frameUs = std::max(clip_.FFrameDuration, 1.0) * 1000.0;
        const auto length =
            static_cast<double>(std::max<std::int64_t>(clip_.FClipEnd - clip_.FClipStart, 0));
        const double step = std::max(params_.samplingStep, 1);
        const double taken = length / (frameUs * step) + 1;
        if (taken <= setup_.exactUpToFrames) {
            return whole();
        }
        const int windows = setup_.windows > 0
                                ? setup_.windows
                                : std::clamp(static_cast<int>(std::lround(taken / 12)), 3, 16);
        progress_ = {.phase = ProgressCaption::Processing,
                     .position = 0,
                     .total = windows,
                     .cancellable = true};
        ReportOrStop(sink_, {.phase = ProgressCaption::Locating, .position = 0, .total = 100});
        if (!source_.SeekToFrame(clip_.FClipStart, sink_)) {
            throw StartMissed{};
        }
        std::vector<WindowMeasure> measured;
        for (int j = 0; j < windows; ++j) {
            progress_.position = j;
            ReportOrStop(sink_, progress_);
            const auto target = clip_.FClipStart + static_cast<std::int64_t>(length * j / windows);
            if (j > 0 && !source_.SkipForwardTo(target, sink_)) {
                ReportOrStop(sink_, progress_); // a stop, or the end of the stream
                break;
            }
            measured.push_back(window(j == 0));
        }
        return combine(measured, length + frameUs);
    }

    struct StartMissed {};

private:
    // The whole clip converted in memory.
    TSizeEstimate whole() {
        MemoryStream out;
        const TConversionOutcome outcome = ConvertClipToStream(source_, params_, clip_, sink_, out);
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
        // The display time of the window's frames after the first: frames
        // that repeat the one before vanish into its delay in the file, so
        // the time is taken from the walk, not from the file.
        std::vector<int> delays;
        {
            TFramePipeline pipeline(out, FrameOptionsOf(params_, clip_),
                                    {.threads = params_.threads,
                                     .loop = params_.loop,
                                     .optimizeOptions = kConversionOptimizeOptions,
                                     .lossy = params_.lossy,
                                     .shareTables = false,
                                     .keepAlive = [this] { ReportOrStop(sink_, progress_); }});
            TClipWalkSetup walk = WalkSetupOf(params_, clip_);
            walk.maxTaken = measuredFrames() + 2; // the frame before, and one for the last delay
            WalkClip(
                source_, walk,
                [&pipeline, &delays](BgraImage frame, std::uint16_t delay, bool last) {
                    delays.push_back(delay);
                    pipeline.Add(std::move(frame), delay, last);
                },
                [this](std::int64_t) { ReportOrStop(sink_, progress_); });
            pipeline.Finish();
        }
        const TGIFFrameIndex index = IndexGIFFrames(out.bytes());
        if (index.frames.empty()) {
            throw std::logic_error("an estimate window made no frame");
        }
        if (first) {
            headerBytes_ = static_cast<double>(index.headerSize);
            firstBytes_ = static_cast<double>(index.frames.front().size);
            firstHundredths_ = delays.front();
        }
        WindowMeasure m;
        for (std::size_t i = 1; i < index.frames.size(); ++i) {
            m.bytes += static_cast<double>(index.frames[i].size);
            ++m.frames;
        }
        m.hundredths = std::accumulate(delays.begin() + 1, delays.end(), 0.0);
        return m;
    }

    // The figures of the whole clip from the windows' measures; lengthUs
    // is the clip's media length.
    TSizeEstimate combine(const std::vector<WindowMeasure>& measured, double lengthUs) const {
        double bytes = 0;
        double hundredths = 0;
        double frames = 0;
        for (const WindowMeasure& m : measured) {
            bytes += m.bytes;
            hundredths += m.hundredths;
            frames += m.frames;
        }
        const double total = std::max(std::nearbyint(lengthUs * params_.speedFactor / 10000.0),
                                      static_cast<double>(firstHundredths_));
        const double rest = total - firstHundredths_;
        const double rate = hundredths > 0 ? bytes / hundredths : 0;
        const double restBytes = rate * rest;
        TSizeEstimate estimate;
        estimate.bytes =
            std::llround(headerBytes_ + firstBytes_ + restBytes + 1); // and the trailer
        estimate.frames = 1 + (hundredths > 0 ? std::llround(frames / hundredths * rest) : 0);
        estimate.hundredths = static_cast<std::int64_t>(total);
        estimate.relativeError = restBytes > 0 ? spread(measured, rate, hundredths / rest) *
                                                     restBytes / static_cast<double>(estimate.bytes)
                                               : 0;
        return estimate;
    }

    // The expected relative error of the rate: twice the standard error of
    // the windows' rates (weighted by their display time), with the share
    // of the clip the windows saw taken into account, and never below 3 %.
    static double spread(const std::vector<WindowMeasure>& measured, double rate, double seen) {
        const auto k = static_cast<double>(measured.size());
        double variance = 0;
        double weights = 0;
        for (const WindowMeasure& m : measured) {
            if (m.hundredths > 0) {
                const double r = m.bytes / m.hundredths;
                variance += m.hundredths * (r - rate) * (r - rate);
                weights += m.hundredths;
            }
        }
        if (weights <= 0 || rate <= 0 || k < 2) {
            return 0.5;
        }
        variance = variance / weights * k / (k - 1);
        const double standardError = std::sqrt(variance / k * std::max(1.0 - seen, 0.0)) / rate;
        return std::max(2 * standardError, 0.03);
    }

    // In the smaller-file mode what a frame costs depends on how long the
    // screen and the palette have been kept: longer windows see more of that.
    int measuredFrames() const {
        return params_.lossy > 0 ? setup_.measuredFrames * 3 : setup_.measuredFrames;
    }

    TFrameSource& source_;
    const TConversionParams& params_;
    const TClipInfo& clip_;
    ProgressSink& sink_;
    TEstimateSetup setup_;
    TProgressReport progress_;
    double headerBytes_ = 0;
    double firstBytes_ = 0;
    int firstHundredths_ = 0;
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

std::optional<TSizeEstimate> EstimateGifSize(TFrameSource& source, const TConversionParams& params,
                                             const TClipInfo& clip, ProgressSink& sink,
                                             const TEstimateSetup& setup) {
    if (params.size.width > kGifSideMax || params.size.height > kGifSideMax) {
        throw std::runtime_error(kGifTooLargeText);
    }
    try {
        return Estimator(source, params, clip, sink, setup).Run();
    } catch (const StopRequested&) {
        return std::nullopt;
    } catch (const Estimator::StartMissed&) {
        return std::nullopt;
    }
}

} // namespace lumaroll
