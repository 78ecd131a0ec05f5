/*
 * Rates candidate GIF settings on a sample of a clip, for byte cost and for picture quality, so
 * that a fit can compare them cheaply. The constructor renders each sample run at the chosen
 * settings in full colour, as luma, to serve as the reference. Cost encodes up to three frames per
 * run on shrunken pictures and projects the bytes onto the clip's frame count. Quality multiplies
 * a sharpness score (SSIM of a run's first picture against the reference) by a motion score (SSIM
 * between pictures a step drops). Every measure is cached in a map keyed by the sample-side
 * settings, so repeated queries do no new work.
 */
#include "convert/size/SettingsMeasure.h"

#include "convert/run/FramePipeline.h"
#include "gif/codec/MemoryStream.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumaroll {

namespace {

// A prepared picture's colours, back from its palette.
RgbImage colorsOf(const IndexedPicture& picture) {
    RgbImage out;
    out.resize(picture.width, picture.height);
    std::uint8_t* to = out.pixels.data();
    for (const std::uint8_t index : picture.indices) {
        // An index past the palette's end gives a default Rgb instead of reading out of range. The
        // loop writes three bytes per index, so indices must hold width * height entries.
        const Rgb c = index < picture.palette.size() ? picture.palette[index] : Rgb{};
        *to++ = c.red;
        *to++ = c.green;
        *to++ = c.blue;
    }
    return out;
}

int scaled(int value, double factor) {
    // lround rounds halves away from zero: 2.5 gives 3.
    return static_cast<int>(std::lround(value * factor));
}

} // namespace

// A picture count below 1 counts as 1. Example: a 1920-wide video at scale 50 gives a 960-wide
// frame, and a 320-wide sample then makes shrink_ 1/3. The divisor is at least 1, so a zero width
// cannot divide by zero.
TSettingsMeasure::TSettingsMeasure(TFitSample sample, const TGifJob& chosen, std::int64_t pictures)
    : sample_(std::move(sample)), chosen_(chosen), pictures_(std::max<std::int64_t>(pictures, 1)),
      shrink_(static_cast<double>(sample_.width) /
              std::max(1.0, chosen.videoWidth * chosen.size.scale / 100.0)) {
    const TFrameOptions options = sampleJob(chosen_).FrameOptions();
    for (const TFitRun& run : sample_.runs) {
        std::vector<LumaPlane> planes;
        // Each run keeps at most kSamplingStepMax pictures, which is the most that motion compares
        // for any step.
        const auto n = std::min<std::size_t>(run.pictures.size(), kSamplingStepMax);
        for (std::size_t i = 0; i < n; ++i) {
            planes.push_back(LumaOf(preparer_.Compose(run.pictures[i], options)));
        }
        reference_.push_back(std::move(planes));
    }
}

TGifJob TSettingsMeasure::sampleJob(const TGifJob& settings, double smaller) const {
    TGifJob job = settings;
    job.videoWidth = sample_.width;
    job.videoHeight = sample_.height;
    // The sample is the chosen scaled frame made shrink_ times as large;
    // the settings' scaled frame is scale / chosen scale of that.
    const double shrink = shrink_ * smaller;
    TSizeOptions size = settings.size;
    // The clamp to kScaleMin ... kScaleMax keeps even an extreme ratio within the scales the size
    // rule takes.
    size.scale = std::clamp(static_cast<int>(std::lround(100.0 * settings.size.scale /
                                                         (chosen_.size.scale * shrink_) * smaller)),
                            kScaleMin, kScaleMax);
    // A custom size and its offset shrink by the same factor as the sides. The width and height
    // stay at least 1 pixel.
    if (size.custom) {
        size.width = std::max(1, scaled(size.width, shrink));
        size.height = std::max(1, scaled(size.height, shrink));
        size.x = scaled(size.x, shrink);
        size.y = scaled(size.y, shrink);
    }
    job.size = ApplySizeRule(job.videoWidth, job.videoHeight, size).options;
    // The watermark's position shrinks with the frame, so it stays at the same place in the
    // picture.
    job.FWMPosX = scaled(settings.FWMPosX, shrink);
    job.FWMPosY = scaled(settings.FWMPosY, shrink);
    return job;
}

double TSettingsMeasure::Cost(const TGifJob& settings) {
    const int step = std::max(settings.samplingStep, 1);
    // Colours and step are weighed apart, each against the chosen job's:
    // the cost of a frame after the first takes both of their ratios.
    Bytes bytes;
    const Bytes chosen = measured(settings.size, chosen_.colors, chosen_.samplingStep);
    // Example: the chosen settings cost 1000 bytes per frame, fewer colours alone cost 600, and
    // the larger step alone costs 1200. The pair is then taken as 1200 * 600 / 1000 = 720. With a
    // zero chosen cost the ratio cannot be formed, so the pair is measured directly.
    if (settings.colors != chosen_.colors && step != chosen_.samplingStep && chosen.perFrame > 0) {
        const Bytes colors = measured(settings.size, settings.colors, chosen_.samplingStep);
        const Bytes steps = measured(settings.size, chosen_.colors, step);
        bytes = {.first = colors.first,
                 .perFrame = steps.perFrame * colors.perFrame / chosen.perFrame};
    } else {
        bytes = measured(settings.size, settings.colors, step);
    }
    // Frames minus 1 is held at 0, so a one-frame GIF costs only its first frame.
    return bytes.first + bytes.perFrame * static_cast<double>(
                                              std::max<std::int64_t>(frameCount(settings) - 1, 0));
}

std::int64_t TSettingsMeasure::frameCount(const TGifJob& settings) {
    const int step = std::max(settings.samplingStep, 1);
    // The frame count depends only on the step, so it is cached by step.
    if (const auto known = frames_.find(step); known != frames_.end()) {
        return known->second;
    }
    // The clip's pictures at its frame rate; only the step differs between
    // the settings a fit weighs.
    TGifJob job = chosen_;
    job.samplingStep = step;
    // Times are in microseconds: a 40 ms frame duration puts pictures 40000 apart. Durations below
    // 1 ms count as 1 ms.
    const auto frameUs = static_cast<std::int64_t>(std::max(chosen_.FFrameDuration, 1.0) * 1000);
    std::vector<std::int64_t> times(static_cast<std::size_t>(pictures_));
    for (std::size_t i = 0; i < times.size(); ++i) {
        times[i] = chosen_.FClipStart + static_cast<std::int64_t>(i) * frameUs;
    }
    const std::int64_t count = job.Plan(times).FrameCount();
    frames_.emplace(step, count);
    return count;
}

TSettingsMeasure::Bytes TSettingsMeasure::measured(const TSizeOptions& size, int colors, int step) {
    TGifJob settings = chosen_;
    settings.size = size;
    settings.colors = colors;
    settings.samplingStep = step;
    // Bytes are weighed on pictures of 0.4 times the sides (but at least
    // 200 pixels wide, where a frame's fixed costs would weigh too much):
    // their ratios between settings hold there, at a sixth of the work.
    const double smaller = std::clamp(200.0 / std::max(sample_.width, 1), 0.4, 1.0);
    const TGifJob job = sampleJob(settings, smaller);
    // The key uses the sample job's size, so settings that round to the same sample size share one
    // measure.
    const auto key = std::make_tuple(job.size.scale, job.size.width, job.size.height, colors, step);
    if (const auto known = bytes_.find(key); known != bytes_.end()) {
        return known->second;
    }
    double first = 0;
    double rest = 0;
    double restFrames = 0;
    for (const TFitRun& run : sample_.runs) {
        MemoryStream out;
        // The run's frames as they come, each standing for a frame of the
        // clip's plan.
        TPipelineSetup setup{.threads = job.threads, .order = {}, .keepAlive = {}, .sentBack = {}};
        TGifEncoderSetup gif = job.EncoderSetup();
        // Each run is encoded on its own, without the tables a whole GIF would share.
        gif.shareTables = false;
        int added = 0;
        std::vector<std::int64_t> frameBytes;
        {
            TFramePipeline pipeline(GifEncoderInto(out, gif), job.FrameOptions(), std::move(setup));
            // Each run gives at most three frames, taking every step-th picture. The last flag
            // goes on the third frame, or on the last picture the step reaches within the run.
            for (std::size_t i = 0; i < run.pictures.size() && added < 3;
                 i += static_cast<std::size_t>(step)) {
                ++added;
                const bool last =
                    added == 3 || i + static_cast<std::size_t>(step) >= run.pictures.size();
                pipeline.Add(run.pictures[i], static_cast<std::uint16_t>(4 * step), last);
            }
            pipeline.Finish();
            frameBytes = pipeline.Encoder().FrameBytes();
        }
        if (frameBytes.empty()) {
            continue;
        }
        // (The first frame's bytes hold the file's header.)
        first += static_cast<double>(frameBytes.front());
        for (std::size_t i = 1; i < frameBytes.size(); ++i) {
            rest += static_cast<double>(frameBytes[i]);
        }
        // A frame that repeats the one before vanishes from the file: it
        // costs nothing.
        restFrames += added - 1;
    }
    const auto runs = static_cast<double>(std::max<std::size_t>(sample_.runs.size(), 1));
    // When no run has a frame after the first, perFrame is 0.
    const Bytes bytes{.first = first / runs, .perFrame = restFrames > 0 ? rest / restFrames : 0};
    bytes_.emplace(key, bytes);
    return bytes;
}

double TSettingsMeasure::Quality(const TGifJob& settings) {
    return sharpness(settings.size, settings.colors) * motion(settings.samplingStep);
}

double TSettingsMeasure::QualityBound(const TGifJob& settings) {
    // Colours 0 rates sharpness in full colour and skips the palette.
    return sharpness(settings.size, 0) * motion(settings.samplingStep);
}

double TSettingsMeasure::sharpness(const TSizeOptions& size, int colors) {
    TGifJob settings = chosen_;
    settings.size = size;
    settings.colors = colors;
    const TGifJob job = sampleJob(settings);
    const auto key = std::make_tuple(job.size.scale, job.size.width, job.size.height, colors);
    if (const auto known = sharpness_.find(key); known != sharpness_.end()) {
        return known->second;
    }
    const TFrameOptions options = job.FrameOptions();
    double sum = 0;
    for (std::size_t r = 0; r < sample_.runs.size(); ++r) {
        const LumaPlane& reference = reference_[r].front();
        const BgraImage& picture = sample_.runs[r].pictures.front();
        // With a colour count, the picture goes through its palette and back to colours. Without
        // one, it is only composed.
        const RgbImage shown = colors > 0 ? colorsOf(preparer_.PrepareIndexed(picture, options))
                                          : preparer_.Compose(picture, options);
        // The settings' luma is resampled to the reference's sides, so SSIM compares planes of the
        // same size.
        sum += StructuralSimilarity(LumaOf(shown, reference.width, reference.height), reference);
    }
    // A sample with no runs rates as 1.0.
    const double value =
        sample_.runs.empty() ? 1.0 : sum / static_cast<double>(sample_.runs.size());
    sharpness_.emplace(key, value);
    return value;
}

double TSettingsMeasure::motion(int step) {
    if (const auto known = motion_.find(step); known != motion_.end()) {
        return known->second;
    }
    // Each shown picture stands for itself and the step - 1 pictures after it.
    double sum = 0;
    int count = 0;
    for (const std::vector<LumaPlane>& planes : reference_) {
        // Example with step 3: a run gives 1, SSIM(p0, p1) and SSIM(p0, p2), and the mean over all
        // runs is the score. Step 1 gives 1.0, and a step larger than the stored planes stops at
        // their count.
        const auto n = std::min<std::size_t>(planes.size(), static_cast<std::size_t>(step));
        for (std::size_t j = 0; j < n; ++j) {
            sum += j == 0 ? 1.0 : StructuralSimilarity(planes.front(), planes[j]);
            ++count;
        }
    }
    const double value = count > 0 ? sum / count : 1.0;
    motion_.emplace(step, value);
    return value;
}

} // namespace lumaroll
