/*
 * Decodes a few short runs of pictures spread over a clip, shrunk to one small size, for a size
 * fit to try settings on. SampleClip sizes them with FitSampleSize and seeks to the clip start.
 * For each run it then skips to the middle of its slice and decodes up to kFitRunPictures
 * pictures, which smaller turns into BGRA.
 */
#include "convert/size/FitSample.h"

#include "convert/prepare/FrameScaler.h"
#include "convert/run/RunStop.h"
#include "video/FrameSource.h"
#include "video/ProgressSink.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumaroll {

namespace {

// The picture made smaller, back in the decoder's 32-bit form, so that the
// conversion's own steps take it as they take a decoded one.
BgraImage smaller(const BgraImage& decoded, FrameScaler& scaler, int width, int height) {
    RgbImage rgb;
    scaler.ScaleAndCropFrame(decoded, rgb, true, 100, width, height, 0, 0);
    BgraImage out;
    out.resize(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = rgb.row(y);
        std::uint8_t* to = out.row(y);
        // RGB to BGRA: red and blue swap places and alpha is opaque.
        for (int x = 0; x < width; ++x, from += 3, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
    }
    return out;
}

// The size of the sample's pictures for a video of width x height and a
// GIF scale in percent.
std::pair<int, int> FitSampleSize(int width, int height, int scale) {
    // The scale is held to 1 ... 100 percent, so no sample is larger than the video.
    const double share = std::min(std::max(scale, 1), 100) / 100.0;
    double w = std::max(1.0, width * share);
    double h = std::max(1.0, height * share);
    if (const double area = w * h; area > kFitSampleArea) {
        // Both sides shrink by the square root of the excess, which keeps the aspect: 1920 x 1080
        // at 100 percent has an area of 2073600, so f = 1/3, giving 640 x 360.
        const double f = std::sqrt(kFitSampleArea / area);
        w *= f;
        h *= f;
    }
    return {std::max(1, static_cast<int>(std::lround(w))),
            std::max(1, static_cast<int>(std::lround(h)))};
}

} // namespace

std::optional<TFitSample> SampleClip(TFrameSource& source, const TGifJob& job, ProgressSink& sink) {
    TFitSample sample;
    std::tie(sample.width, sample.height) =
        FitSampleSize(job.videoWidth, job.videoHeight, job.size.scale);
    FrameScaler scaler;
    const auto length =
        static_cast<double>(std::max<std::int64_t>(job.FClipEnd - job.FClipStart, 0));
    TProgressReport progress{
        .phase = ProgressCaption::Locating, .position = 0, .total = kFitRuns, .cancellable = true};
    try {
        ReportOrStop(sink, progress);
        if (!source.SeekToFrame(job.FClipStart, sink)) {
            return std::nullopt;
        }
        for (int r = 0; r < kFitRuns; ++r) {
            progress.position = r;
            ReportOrStop(sink, progress);
            const auto target =
                job.FClipStart + static_cast<std::int64_t>(length * (2 * r + 1) / (2 * kFitRuns));
            if (!source.SkipForwardTo(target, sink)) {
                ReportOrStop(sink, progress); // a stop, or the end of the stream
                break;
            }
            TFitRun run;
            BgraImage decoded;
            for (int i = 0; i < kFitRunPictures; ++i) {
                // The first picture is the one SkipForwardTo landed on; later ones are decoded
                // until the clip end or a failed decode.
                if (i > 0 && (source.FrameTime() >= job.FClipEnd || !source.DecodeNextFrame())) {
                    break;
                }
                if (source.CopyFrameTo(decoded)) {
                    run.pictures.push_back(smaller(decoded, scaler, sample.width, sample.height));
                }
            }
            if (!run.pictures.empty()) {
                sample.runs.push_back(std::move(run));
            }
        }
    } catch (const StopRequested&) {
        return std::nullopt;
    }
    if (sample.runs.empty()) {
        return std::nullopt;
    }
    return sample;
}

} // namespace lumaroll
