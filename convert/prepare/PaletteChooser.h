#pragma once

#include "convert/prepare/NearestColor.h"
#include "convert/prepare/RgbImage.h"

#include <algorithm>
#include <vector>

namespace lumaroll {

// A palette offered for a picture before the choice between it and the
// palette of the picture before: the picture's own colours when there are
// no more than n, else the quantizer's palette when it was asked for.
struct TPaletteProposal {
    bool distinct = false;  // colors are the picture's own
    bool quantized = false; // colors are the quantizer's
    std::vector<Rgb> colors;
    double error = 0; // the quantizer's palette's error on the picture
};

// The palette of at most n colours for a picture: its own distinct colours
// in order of first appearance when there are no more than n, otherwise n
// colours chosen by libimagequant (only its palette is used). Pictures come
// in sequence: while the palette chosen for an earlier picture still maps
// this one about as well as it mapped the picture it was chosen for, it is
// kept (and the quantizer is not run), so that unchanged parts of
// consecutive frames keep exactly their colours and the animation
// optimizer can make them transparent. That only pays where parts stay
// still, so the palette is kept only when a good share of the picture is
// unchanged from the previous one.
//
// Propose may run on any thread, several pictures at once; Decide takes the
// pictures in order.
class PaletteChooser {
public:
    // speed: libimagequant's speed setting, 1 (best) ... 10 (fastest);
    // minQuality: the least quality (0 ... 100) it may settle for.
    explicit PaletteChooser(int speed = kDefaultSpeed, int minQuality = 0)
        : speed_(speed), minQuality_(minQuality) {}

    // Propose and Decide in one.
    std::vector<Rgb> Choose(const RgbImage& picture, int n);

    // The picture's own colours, or with quantize the quantizer's palette
    // (raises when libimagequant cannot choose the colours).
    TPaletteProposal Propose(const RgbImage& picture, int n, bool quantize) const;
    // The palette for the next picture of the sequence: the one kept from
    // before, or the proposal's (quantized now when it was not yet).
    std::vector<Rgb> Decide(const RgbImage& picture, int n, TPaletteProposal proposal);

    // Decide in two steps, for a caller that has the quantizer run
    // elsewhere: whether the next picture (not one of few colours) keeps
    // the palette from before, and if not, the quantizer's proposal for it.
    bool Keeps(const RgbImage& picture, int n);
    const std::vector<Rgb>& Previous() const { return previous_; }
    // Takes the quantizer's palette for the next pictures; picture, where
    // given, is the one it was chosen for (KeepsStill needs it; Keeps does not).
    void Adopt(int n, TPaletteProposal quantized, const RgbImage* picture = nullptr);

    // The smaller-file mode's rule: the palette before serves only a
    // picture that is practically the one it was chosen for (every pixel
    // within kStillDistance of it), so that a still scene with grain keeps
    // one palette while anything that moves, however small, gets a palette
    // of its own.
    bool KeepsStill(const RgbImage& picture, int n) const;

    // Distinct colours in order of first appearance; false when there are more than n.
    static bool DistinctColors(const RgbImage& picture, int n, std::vector<Rgb>& colors);

    static constexpr int kDefaultSpeed = 6;
    // A full palette (256 colours, or 255 and a spare index for
    // transparency) is chosen one speed step faster: with that
    // many colours the slower search changes the result too little to pay
    // (measured on real clips: 0.0005 SSIM, 0.7 % file size, a sixth of
    // the time).
    int SpeedFor(int n) const { return n >= 255 ? std::min(speed_ + 1, 10) : speed_; }
    static constexpr long kSubsampleAbove = 100000;
    // The kept palette serves while its error on a picture stays within
    // this share above its error on the picture it was chosen for.
    static constexpr double kReuseTolerance = 0.05;
    // ... and at least this share of the (sampled) pixels is unchanged.
    static constexpr double kStillShare = 0.25;
    // A pixel counts as unchanged while its channels' differences add up to
    // no more than this.
    static constexpr int kStillDistance = 6;

private:
    std::vector<Rgb> quantize(const RgbImage& picture, int n) const;

    int speed_;
    int minQuality_;
    std::vector<Rgb> previous_;
    int previousCount_ = 0;
    double previousError_ = 0; // the kept palette's error on its own picture
    RgbImage previousPicture_;
    RgbImage palettePicture_; // the picture the kept palette was chosen for, where known
};

} // namespace lumaroll
