#pragma once

#include "NearestColor.h"
#include "RgbImage.h"

#include <vector>

namespace lumaroll {

// The palette of at most n colours for a picture: its own distinct colours
// in order of first appearance when there are no more than n, otherwise n
// colours chosen by libimagequant (only its palette is used).
class PaletteChooser {
public:
    // speed: libimagequant's speed setting, 1 (best) ... 10 (fastest).
    explicit PaletteChooser(int speed = kDefaultSpeed) : speed_(speed) {}

    std::vector<Rgb> Choose(const RgbImage& picture, int n) const;

    // Distinct colours in order of first appearance; false when there are more than n.
    static bool DistinctColors(const RgbImage& picture, int n, std::vector<Rgb>& colors);

    static constexpr int kDefaultSpeed = 6;
    static constexpr long kSubsampleAbove = 100000;

private:
    std::vector<Rgb> quantize(const RgbImage& picture, int n) const;

    int speed_;
};

} // namespace lumaroll
