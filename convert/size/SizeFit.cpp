#include "convert/size/SizeFit.h"

#include "convert/output/AtomicFile.h"
#include "video/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace lumaroll {

namespace {

// What the fit aims at, as a share of the limit: the estimate's error and
// the rounding of settings then rarely take the GIF over it.
constexpr double kAim = 0.92;

// The job at another scale; a custom size shrinks with the frame.
TGifJob atScale(const TGifJob& job, const TSizeOptions& original, int scale) {
    TSizeOptions size = original;
    const double f = static_cast<double>(scale) / original.scale;
    size.scale = scale;
    if (size.custom) {
        size.width = std::max(kSizeMin, static_cast<int>(size.width * f));
        size.height = std::max(kSizeMin, static_cast<int>(size.height * f));
        size.x = static_cast<int>(size.x * f);
        size.y = static_cast<int>(size.y * f);
    }
    TGifJob out = job;
    out.size = ApplySizeRule(job.videoWidth, job.videoHeight, size).options;
    return out;
}

class Fitter {
public:
    Fitter(TFrameSource& source, const TGifJob& job, std::string fileName, ProgressSink& sink,
           const std::function<void(const std::string&)>& note)
        : source_(source), original_(job), fileName_(std::move(fileName)), sink_(sink), note_(note),
          scaleFloor_(std::max(kScaleMin, (job.size.scale + 1) / 2)) {}

    TSizeFit Run() {
        // The attempts are converted into the target's temporary file, made
        // first, so that a folder that cannot take it fails before any
        // estimate; while a GIF is too large, a fresh one takes the next.
        auto file = std::make_unique<AtomicFile>(fileName_);
        TGifJob current = original_;
        auto estimate = estimateOf(current);
        if (!estimate) {
            return {};
        }
        // Down the ladder on estimates until one fits.
        const double aim = kAim * static_cast<double>(original_.maxBytes);
        while (static_cast<double>(estimate->bytes) > aim) {
            auto next = stepDown(current, aim / static_cast<double>(estimate->bytes));
            if (!next) {
                break; // the smallest settings: the conversion tells
            }
            const int above = current.size.scale;
            current = *next;
            estimate = estimateOf(current);
            if (!estimate) {
                return {};
            }
            // A scale that lands far under the aim is raised once more, if
            // the estimate says a larger one fits: the largest scale wins.
            if (current.size.scale < above && static_cast<double>(estimate->bytes) < 0.8 * aim) {
                const auto s = std::min(
                    above - 1, static_cast<int>(std::floor(
                                   current.size.scale *
                                   std::sqrt(aim / static_cast<double>(estimate->bytes)))));
                if (s > current.size.scale) {
                    const TGifJob larger = atScale(current, original_.size, s);
                    auto again = estimateOf(larger);
                    if (!again) {
                        return {};
                    }
                    if (static_cast<double>(again->bytes) <= aim) {
                        current = larger;
                        estimate = again;
                    }
                }
            }
        }
        // Convert; while the GIF is too large, one more step down.
        for (;;) {
            const TConversionOutcome outcome =
                ConvertClipToStream(source_, current, sink_, file->stream());
            if (outcome != TConversionOutcome::Written) {
                return {};
            }
            const std::int64_t size = file->stream().seek(0, SeekOrigin::Current);
            tell("converted with " + DescribeSettings(current) + ": " + SizeText(size));
            if (size <= original_.maxBytes) {
                file->Commit();
                return {.outcome = TFitOutcome::Fitted,
                        .job = current,
                        .bytes = size,
                        .chosen = DescribeSettings(current)};
            }
            auto next = stepDown(current, kAim * static_cast<double>(original_.maxBytes) /
                                              static_cast<double>(size));
            if (!next) {
                return {.outcome = TFitOutcome::NoFit, .job = {}, .bytes = 0, .chosen = {}};
            }
            current = *next;
            file.reset();
            file = std::make_unique<AtomicFile>(fileName_);
        }
    }

private:
    std::optional<TSizeEstimate> estimateOf(const TGifJob& job) {
        auto estimate = EstimateGifSize(source_, job, sink_);
        if (estimate) {
            tell("estimate with " + DescribeSettings(job) + ": " + EstimateText(*estimate));
        }
        return estimate;
    }

    // The next settings down that should shrink the GIF by ratio: a smaller
    // scale while one is left, then fewer colours, then a larger sampling
    // step. Nothing when the settings are the smallest.
    std::optional<TGifJob> stepDown(const TGifJob& params, double ratio) {
        const int scale = params.size.scale;
        if (scale > scaleFloor_) {
            // Bytes follow the pixel count, the square of the scale.
            auto s = static_cast<int>(std::floor(scale * std::sqrt(ratio)));
            s = std::clamp(s, scaleFloor_, scale - 1);
            TGifJob next = atScale(params, original_.size, s);
            if (next.size.scale < scale) {
                return next;
            }
            // The size rule holds a side at its minimum: no smaller scale
            // exists, so the next knob takes over. Every step lowers the
            // scale or the colours or raises the sampling step, so the fit
            // always ends.
            scaleFloor_ = scale;
        }
        if (params.colors > kFitColorsMin) {
            TGifJob next = params;
            next.colors = ratio < 0.55 && params.colors >= 4 * kFitColorsMin ? params.colors / 4
                                                                             : params.colors / 2;
            return next;
        }
        if (params.samplingStep < kSamplingStepMax) {
            TGifJob next = params;
            const auto step = static_cast<int>(std::ceil(params.samplingStep / ratio));
            next.samplingStep = std::clamp(step, params.samplingStep + 1, kSamplingStepMax);
            return next;
        }
        return {};
    }

    void tell(const std::string& line) const {
        if (note_) {
            note_(line);
        }
    }

    TFrameSource& source_;
    TGifJob original_;
    std::string fileName_;
    ProgressSink& sink_;
    const std::function<void(const std::string&)>& note_;
    int scaleFloor_;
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
