#include "convert/size/SizeFit.h"

#include "convert/output/AtomicFile.h"
#include "convert/size/FitSample.h"
#include "convert/size/SettingsMeasure.h"
#include "video/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace lumaroll {

namespace {

// What the fit aims at, as a share of the limit: the estimate's error and
// the rounding of settings then rarely take the GIF over it.
constexpr double kAim = 0.93;
// A GIF below this share of the limit is made once more with larger
// settings (see larger), where the job's own leave room.
constexpr double kFill = 0.85;

// The job at another scale of the original's frame; a custom size and the
// watermark's place and size shrink with the frame.
TGifJob atScale(const TGifJob& job, const TGifJob& original, int scale) {
    TSizeOptions size = original.size;
    const double f = static_cast<double>(scale) / original.size.scale;
    size.scale = scale;
    if (size.custom) {
        size.width = std::max(kSizeMin, static_cast<int>(size.width * f));
        size.height = std::max(kSizeMin, static_cast<int>(size.height * f));
        size.x = static_cast<int>(size.x * f);
        size.y = static_cast<int>(size.y * f);
    }
    TGifJob out = job;
    out.size = ApplySizeRule(job.videoWidth, job.videoHeight, size).options;
    out.watermark = original.watermark;
    out.FWMPosX = original.FWMPosX;
    out.FWMPosY = original.FWMPosY;
    // By the width the size rule gave, which may differ a little from f.
    const TSizeState before = ApplySizeRule(job.videoWidth, job.videoHeight, original.size);
    const double exact =
        before.options.width > 0 ? static_cast<double>(out.size.width) / before.options.width : f;
    out.ShrinkWatermarkWithFrame(exact);
    return out;
}

// The fit's whole work as one bar, however many estimates and conversions
// it takes: its estimates and sample fill the first fifth (each half of
// what is left of it), each conversion most of the rest. The bar never runs
// back nor fills before the end; Cancel is offered throughout, and the time
// left is told from the whole. Frame counts pass through from conversions.
class WholeFitSink : public ProgressSink {
public:
    static constexpr std::int64_t kTotal = 1000000;

    explicit WholeFitSink(ProgressSink& sink) : sink_(sink) {}

    // The work from now on: an estimate or the sample, or a conversion.
    void Preparing() { stretch(0.5, 0.2); }
    void Converting() { stretch(0.85, 1.0); }

    bool Report(const TProgressReport& report) override {
        if (report.total > 0) {
            innerTotal_ = report.total;
        }
        const double part = innerTotal_ > 0 ? std::clamp(static_cast<double>(report.position) /
                                                             static_cast<double>(innerTotal_),
                                                         0.0, 1.0)
                                            : 0.0;
        shown_.position = std::max<std::int64_t>(
            shown_.position, from_ + std::llround(static_cast<double>(to_ - from_) * part));
        shown_.frames = report.frames;
        shown_.framesTotal = report.framesTotal;
        return sink_.Report(shownReport());
    }
    // A step of a seek: the bar stays (its stretch is told by reports).
    bool Advance() override { return sink_.Report(shownReport()); }
    void ShowSeekFailed() override { sink_.ShowSeekFailed(); }
    void ShowClipCut(std::int64_t reached, std::int64_t clipEnd) override {
        sink_.ShowClipCut(reached, clipEnd);
    }

private:
    struct Shown {
        std::int64_t position = 0;
        std::int64_t frames = 0;
        std::int64_t framesTotal = 0;
    };
    TProgressReport shownReport() const {
        return {.phase = ProgressCaption::Processing,
                .position = shown_.position,
                .total = kTotal,
                .cancellable = true,
                .frames = shown_.frames,
                .framesTotal = shown_.framesTotal};
    }
    // share of what is left up to end (a share of the whole bar).
    void stretch(double share, double end) {
        from_ = shown_.position;
        const auto last =
            std::max<std::int64_t>(from_, std::llround(end * static_cast<double>(kTotal)));
        to_ = from_ + std::llround(static_cast<double>(last - from_) * share);
        innerTotal_ = 0;
    }

    ProgressSink& sink_;
    Shown shown_;
    std::int64_t from_ = 0;
    std::int64_t to_ = 0;
    std::int64_t innerTotal_ = 0;
};

// Settings the fit weighed: the job, and its expected quality.
struct Choice {
    TGifJob job;
    double quality = 0;
};

class Fitter {
public:
    Fitter(TFrameSource& source, const TGifJob& job, std::string fileName, ProgressSink& sink,
           const std::function<void(const std::string&)>& note)
        : source_(source), original_(job), fileName_(std::move(fileName)), sink_(sink), note_(note),
          scaleFloor_(std::max(kScaleMin, (job.size.scale + 3) / 4)) {}

    TSizeFit Run() {
        // The attempts are converted into the target's temporary file, made
        // first, so that a folder that cannot take it fails before any
        // estimate; while a GIF is too large, a fresh one takes the next.
        auto file = std::make_unique<AtomicFile>(fileName_);
        const auto base = estimateOf(original_);
        if (!base) {
            return {};
        }
        const double limit = static_cast<double>(original_.maxBytes);
        TGifJob current = original_;
        if (static_cast<double>(base->bytes) > kAim * limit) {
            auto chosen = choose(*base);
            if (!chosen) {
                return {};
            }
            current = *chosen;
        }
        // Convert; while the GIF is too large, smaller settings.
        bool grown = false;
        for (;;) {
            auto size = convert(current, *file);
            if (!size) {
                return {};
            }
            if (static_cast<double>(*size) <= limit) {
                if (static_cast<double>(*size) < kFill * limit && !grown) {
                    grown = true;
                    if (!growInto(current, *size, file)) {
                        return {};
                    }
                }
                file->Commit();
                return fitted(current, *size);
            }
            auto next = smaller(current, kAim * limit / static_cast<double>(*size));
            if (!next) {
                return {.outcome = TFitOutcome::NoFit,
                        .job = {},
                        .bytes = 0,
                        .chosen = {},
                        .quality = {}};
            }
            current = *next;
            file.reset();
            file = std::make_unique<AtomicFile>(fileName_);
        }
    }

private:
    // The settings with the best expected quality whose GIF the sample
    // expects within the aim, their scale then corrected by estimates.
    std::optional<TGifJob> choose(const TSizeEstimate& base) {
        sink_.Preparing();
        auto sample = SampleClip(source_, original_, sink_);
        if (!sample) {
            return std::nullopt;
        }
        measure_ = std::make_unique<TSettingsMeasure>(std::move(*sample), original_, base.pictures);
        measureExponent();
        const double aim = kAim * static_cast<double>(original_.maxBytes);
        // The sample's cost that stands for the aim.
        const double target = measure_->Cost(original_) * aim /
                              static_cast<double>(std::max<std::int64_t>(base.bytes, 1));
        // Every colour count and step at the largest scale expected to fit,
        // first weighed by a quick bound (the settings in full colour).
        std::vector<Choice> candidates;
        for (int colors = original_.colors; colors >= std::min(original_.colors, kFitColorsMin);
             colors /= 2) {
            for (int step = original_.samplingStep; step <= kSamplingStepMax;
                 step += step < 6 ? 1 : 2) {
                TGifJob settings = original_;
                settings.colors = colors;
                settings.samplingStep = step;
                const double cost = measure_->Cost(settings);
                const double scale =
                    original_.size.scale * std::pow(target / std::max(cost, 1.0), 1.0 / exponent_);
                if (scale < scaleFloor_) {
                    continue; // does not fit at any scale the fit may take
                }
                settings = atScale(settings, original_,
                                   std::min(original_.size.scale, static_cast<int>(scale)));
                candidates.push_back({settings, measure_->QualityBound(settings)});
            }
        }
        // The colours' share of the quality is weighed once for each colour
        // count (on its candidate of best bound) and stands for the others;
        // the three of best expected quality then are weighed exactly.
        std::map<int, double> colorShare;
        for (Choice& candidate : candidates) {
            auto [at, added] = colorShare.try_emplace(candidate.job.colors, 0.0);
            if (added) {
                at->second = measure_->Quality(candidate.job) / std::max(candidate.quality, 1e-9);
            }
            candidate.quality *= at->second;
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Choice& a, const Choice& b) { return a.quality > b.quality; });
        std::optional<Choice> best;
        for (std::size_t i = 0; i < std::min<std::size_t>(candidates.size(), 3); ++i) {
            const double quality = measure_->Quality(candidates[i].job);
            if (!best || quality > best->quality) {
                best = Choice{candidates[i].job, quality};
            }
        }
        TGifJob current = best ? best->job : smallest();
        if (best) {
            tell("best expected quality under the limit: " + DescribeSettings(current) + ", " +
                 QualityText(best->quality));
        }
        // The estimate of the choice corrects its scale, twice at most.
        for (int i = 0; i < 2; ++i) {
            const auto estimate = estimateOf(current);
            if (!estimate) {
                return std::nullopt;
            }
            const double ratio =
                aim / static_cast<double>(std::max<std::int64_t>(estimate->bytes, 1));
            if (ratio >= 1.0 && (ratio < 1.1 || current.size.scale >= original_.size.scale)) {
                break;
            }
            const TGifJob next = rescaled(current, ratio);
            if (next.size.scale == current.size.scale) {
                break;
            }
            current = next;
        }
        return current;
    }

    // How a sample's bytes follow the scale: bytes ~ scale^exponent_.
    void measureExponent() {
        const int half = std::max(scaleFloor_, original_.size.scale / 2);
        const TGifJob smaller = atScale(original_, original_, half);
        if (smaller.size.scale >= original_.size.scale) {
            return;
        }
        const double ratio = measure_->Cost(original_) / std::max(measure_->Cost(smaller), 1.0);
        const double scales =
            static_cast<double>(original_.size.scale) / static_cast<double>(smaller.size.scale);
        if (ratio > 1.0) {
            exponent_ = std::clamp(std::log(ratio) / std::log(scales), 1.0, 2.2);
        }
    }

    // The job with its scale changed so that its bytes change by ratio,
    // within the fit's bounds.
    TGifJob rescaled(const TGifJob& job, double ratio) const {
        const double s = job.size.scale * std::pow(ratio, 1.0 / exponent_);
        const int scale = std::clamp(static_cast<int>(s), scaleFloor_, original_.size.scale);
        return atScale(job, original_, scale);
    }

    // The smallest settings the fit takes.
    TGifJob smallest() const {
        TGifJob job = atScale(original_, original_, scaleFloor_);
        job.colors = std::min(original_.colors, kFitColorsMin);
        job.samplingStep = kSamplingStepMax;
        return job;
    }

    // Settings that give a larger GIF than current's of size bytes, towards
    // the aim: a larger scale, else more colours, else a smaller step, as
    // far as the job's own; nothing where current has the job's own.
    std::optional<TGifJob> larger(const TGifJob& current, std::int64_t size) const {
        TGifJob scaled =
            rescaled(current, kAim * static_cast<double>(original_.maxBytes) /
                                  static_cast<double>(std::max<std::int64_t>(size, 1)));
        if (scaled.size.scale <= current.size.scale && current.size.scale < original_.size.scale) {
            // The aim lies within one percent of scale: the next one up.
            scaled = atScale(current, original_, current.size.scale + 1);
        }
        if (scaled.size.scale > current.size.scale) {
            return scaled;
        }
        TGifJob next = current;
        if (current.colors < original_.colors) {
            next.colors = current.colors * 2;
        } else if (current.samplingStep > original_.samplingStep) {
            next.samplingStep = current.samplingStep - 1;
        } else {
            return std::nullopt;
        }
        return next;
    }

    // A GIF well under the limit made again with larger settings; the
    // larger one replaces it when it fits.
    bool growInto(TGifJob& current, std::int64_t& size, std::unique_ptr<AtomicFile>& file) {
        const auto grown = larger(current, size);
        if (!grown) {
            return true;
        }
        auto second = std::make_unique<AtomicFile>(fileName_);
        const auto grownSize = convert(*grown, *second);
        if (!grownSize) {
            return false;
        }
        if (*grownSize <= original_.maxBytes) {
            file = std::move(second);
            current = *grown;
            size = *grownSize;
        }
        return true;
    }

    std::optional<std::int64_t> convert(const TGifJob& job, AtomicFile& file) {
        sink_.Converting();
        const TConversionOutcome outcome = ConvertClipToStream(source_, job, sink_, file.stream());
        if (outcome != TConversionOutcome::Written) {
            return std::nullopt;
        }
        const std::int64_t size = file.stream().seek(0, SeekOrigin::Current);
        tell("converted with " + DescribeSettings(job) + ": " + SizeText(size));
        return size;
    }

    TSizeFit fitted(const TGifJob& job, std::int64_t size) {
        TSizeFit fit{.outcome = TFitOutcome::Fitted,
                     .job = job,
                     .bytes = size,
                     .chosen = DescribeSettings(job),
                     .quality = {}};
        if (measure_) {
            fit.quality = measure_->Quality(job);
        }
        return fit;
    }

    std::optional<TSizeEstimate> estimateOf(const TGifJob& job) {
        sink_.Preparing();
        auto estimate = EstimateGifSize(source_, job, sink_);
        if (estimate) {
            tell("estimate with " + DescribeSettings(job) + ": " + EstimateText(*estimate));
        }
        return estimate;
    }

    // The settings after a GIF came out too large: a smaller scale while
    // one is left, then fewer colours, then a larger sampling step.
    // Nothing when the settings are the smallest.
    std::optional<TGifJob> smaller(const TGifJob& params, double ratio) {
        if (params.size.scale > scaleFloor_) {
            TGifJob next = rescaled(params, ratio);
            if (next.size.scale >= params.size.scale) {
                next = atScale(params, original_, params.size.scale - 1);
            }
            if (next.size.scale < params.size.scale) {
                return next;
            }
            // The size rule holds a side at its minimum: no smaller scale
            // exists, so the next knob takes over. Every step lowers the
            // scale or the colours or raises the sampling step, so the fit
            // always ends.
            scaleFloor_ = params.size.scale;
        }
        if (params.colors > kFitColorsMin) {
            TGifJob next = params;
            next.colors = params.colors / 2;
            return next;
        }
        if (params.samplingStep < kSamplingStepMax) {
            TGifJob next = params;
            const auto step = static_cast<int>(std::ceil(params.samplingStep / ratio));
            next.samplingStep = std::clamp(step, params.samplingStep + 1, kSamplingStepMax);
            return next;
        }
        return std::nullopt;
    }

    void tell(const std::string& line) const {
        if (note_) {
            note_(line);
        }
    }

    TFrameSource& source_;
    TGifJob original_;
    std::string fileName_;
    WholeFitSink sink_;
    const std::function<void(const std::string&)>& note_;
    int scaleFloor_;
    double exponent_ = 1.7; // until the sample tells
    std::unique_ptr<TSettingsMeasure> measure_;
};

std::string ordinal(int n) {
    const char* suffix = n % 10 == 1 && n != 11   ? "st"
                         : n % 10 == 2 && n != 12 ? "nd"
                         : n % 10 == 3 && n != 13 ? "rd"
                                                  : "th";
    return std::to_string(n) + suffix;
}

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

TSizeFit FitGifToSize(TFrameSource& source, const TGifJob& job, const std::string& fileName,
                      ProgressSink& sink, const std::function<void(const std::string&)>& note) {
    // Smaller scales go through the size rule, which needs the video's size.
    if (job.videoWidth <= 0 || job.videoHeight <= 0) {
        throw std::invalid_argument("a size limit needs the video's size");
    }
    return Fitter(source, job, fileName, sink, note).Run();
}

std::string DescribeSettings(const TGifJob& params) {
    std::string size = "scale " + std::to_string(params.size.scale) + "%";
    if (params.size.custom) {
        size = std::to_string(params.size.width) + "x" + std::to_string(params.size.height) + " (" +
               size + ")";
    }
    const std::string frames = params.samplingStep <= 1
                                   ? "every frame"
                                   : "every " + ordinal(params.samplingStep) + " frame";
    return size + ", " + std::to_string(params.colors) + " colors, " + frames;
}

std::string QualityText(double quality) {
    char text[48];
    std::snprintf(text, sizeof text, "quality %.3f (SSIM)", quality);
    return text;
}

std::string SizeText(std::int64_t bytes) {
    if (bytes < 1000) {
        return std::to_string(bytes) + " bytes";
    }
    const double kb = static_cast<double>(bytes) / 1000.0;
    if (kb < 1000) {
        return oneDecimal(kb) + " KB";
    }
    const double mb = kb / 1000.0;
    return mb < 1000 ? oneDecimal(mb) + " MB" : oneDecimal(mb / 1000.0) + " GB";
}

std::string EstimateText(const TSizeEstimate& estimate) {
    std::string text = estimate.exact ? SizeText(estimate.bytes) : "≈ " + SizeText(estimate.bytes);
    if (const long percent = std::lround(estimate.relativeError * 100); percent > 0) {
        text += " (± " + std::to_string(percent) + "%)";
    }
    return text + ", " + std::to_string(estimate.frames) +
           (estimate.frames == 1 ? " frame, " : " frames, ") +
           oneDecimal(static_cast<double>(estimate.hundredths) / 100.0) + " s";
}

} // namespace lumaroll
