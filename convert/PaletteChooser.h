#pragma once

#include "NearestColor.h"
#include "RgbImage.h"

#include <vector>

namespace lumaroll {

// The palette of at most n colours for a picture: its own distinct colours
// in order of first appearance when there are no more than n, otherwise n
// colours chosen by libimagequant (only its palette is used). Pictures come
// in sequence: when the palette chosen for the previous picture serves this
// one nearly as well as a new one would, it is kept, so that unchanged parts
// of consecutive frames keep exactly their colours and the animation
// optimizer can make them transparent. That only pays where parts stay
// still, so the palette is kept only when a good share of the picture is
// unchanged from the previous one.
class PaletteChooser {
public:
    // speed: libimagequant's speed setting, 1 (best) ... 10 (fastest);
    // minQuality: the least quality (0 ... 100) it may settle for.
    explicit PaletteChooser(int speed = kDefaultSpeed, int minQuality = 0)
        : speed_(speed), minQuality_(minQuality) {}

    // Raises when libimagequant cannot choose the colours.
    std::vector<Rgb> Choose(const RgbImage& picture, int n);

    // Distinct colours in order of first appearance; false when there are more than n.
    static bool DistinctColors(const RgbImage& picture, int n, std::vector<Rgb>& colors);

    static constexpr int kDefaultSpeed = 6;
    static constexpr long kSubsampleAbove = 100000;
    // The previous palette is kept while its error stays within this share
    // above the error of a new palette.
    static constexpr double kReuseTolerance = 0.05;
    // ... and at least this share of the (sampled) pixels is unchanged.
    static constexpr double kStillShare = 0.25;

private:
    std::vector<Rgb> quantize(const RgbImage& picture, int n) const;

    int speed_;
    int minQuality_;
    std::vector<Rgb> previous_;
    int previousCount_ = 0;
    RgbImage previousPicture_;
};

} // namespace lumaroll
