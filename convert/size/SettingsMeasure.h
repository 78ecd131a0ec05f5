#pragma once

#include "convert/prepare/FramePreparer.h"
#include "convert/run/GifJob.h"
#include "convert/size/FitSample.h"
#include "convert/size/PictureQuality.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace lumaroll {

// Weighs settings of one clip against each other on a sample of its
// pictures (see TFitSample): what they cost, as bytes of the whole clip in
// the sample's measure (only ratios between settings mean anything), and
// the picture quality they give. Settings differ from the chosen job in
// scale (no larger), colours and sampling step only.
class TSettingsMeasure {
public:
    // chosen: the job as the user set it; pictures: how many pictures the
    // clip has (the GIF's frame count follows from it and the step).
    TSettingsMeasure(TFitSample sample, const TGifJob& chosen, std::int64_t pictures);

    // The sample's bytes for the settings, projected on the clip's frames:
    // each run's first frame, and its frames after it for each of the
    // clip's other frames (ping-pong's way back counted).
    double Cost(const TGifJob& settings);

    // The expected quality, 0 ... 1: how much the GIF's pictures (their
    // size and colours) keep of the pictures at the chosen size in full
    // colour (their structural similarity), times that of each shown
    // picture to the pictures it stands for when frames are dropped (how
    // much the clip moves in a sampling step).
    double Quality(const TGifJob& settings);
    // At least Quality(settings), and quicker: the settings in full colour.
    double QualityBound(const TGifJob& settings);

private:
    // What the GIF's frames cost on the sample: the first one (with the
    // header), and each one after it.
    struct Bytes {
        double first = 0;
        double perFrame = 0;
    };

    // The settings as a job over the sample's pictures, its sides made
    // `smaller` times as long.
    TGifJob sampleJob(const TGifJob& settings, double smaller = 1.0) const;
    Bytes measured(const TSizeOptions& size, int colors, int step);
    // colors 0: in full colour.
    double sharpness(const TSizeOptions& size, int colors);
    double motion(int step);
    // The GIF's frames with the settings' sampling step.
    std::int64_t frameCount(const TGifJob& settings);

    TFitSample sample_;
    TGifJob chosen_;
    std::int64_t pictures_;
    double shrink_; // the sample's pixels per pixel of the chosen scaled frame
    FramePreparer preparer_;
    // Each run's pictures at the chosen size in full colour, as brightness:
    // the reference the settings' pictures are compared with.
    std::vector<std::vector<LumaPlane>> reference_;
    std::map<std::tuple<int, int, int, int, int>, Bytes> bytes_;
    std::map<std::tuple<int, int, int, int>, double> sharpness_;
    std::map<int, double> motion_;
    std::map<int, std::int64_t> frames_;
};

} // namespace lumaroll
