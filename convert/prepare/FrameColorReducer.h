#pragma once

#include "convert/prepare/NearestColor.h"
#include "convert/prepare/PaletteChooser.h"
#include "convert/prepare/RgbImage.h"
#include "gif/graphics/Bitmap.h"

#include <vector>

namespace lumaroll {

// A picture in 8-bit form: a palette and one index per pixel.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> indices;
};

// The colour steps of frame preparation: the palette, then the mapping of
// every pixel to its nearest palette colour, with Floyd-Steinberg error
// diffusion below 256 colours.
class FrameColorReducer {
public:
    explicit FrameColorReducer(int quantizerSpeed = PaletteChooser::kDefaultSpeed)
        : chooser_(quantizerSpeed) {}

    // n < 256: Floyd-Steinberg left to right in every row, shares of 7, 3, 5
    // and 1 sixteenths each truncated toward zero, every receiving value
    // kept within 0 ... 255, shares outside the picture dropped.
    IndexedPicture ReduceFrameColors(const RgbImage& picture, int n);
    // 256 colours: the same palette rule and nearest mapping without diffusion.
    IndexedPicture MapNearest(const RgbImage& picture);
    // ReduceFrameColors below 256 colours, MapNearest at 256.
    IndexedPicture Reduce(const RgbImage& picture, int colors);

    // The mapping step alone, for a palette chosen elsewhere: with error
    // diffusion below 256 colours, nearest colours at 256. Outside the
    // overlay's area (the watermark's) the diffusion only picks colours
    // that some pixel there has as its nearest colour: a colour only the
    // overlay uses is not scattered over the picture. Any thread.
    static IndexedPicture MapToPalette(const RgbImage& picture, std::vector<Rgb> palette,
                                       int colors, const TPictureArea& overlay = {});
    // Ordered dithering: each pixel is moved by the threshold of its place
    // in an 8 x 8 Bayer pattern (as large as the palette's typical spacing)
    // before its nearest colour is taken. A pixel's index depends only on
    // its own colour and place, so where a picture stays still its pixels
    // stay put from frame to frame. targets, when given, receives each
    // pixel's colour with its threshold added: the colour its index aims at.
    // Any thread.
    static IndexedPicture MapOrdered(const RgbImage& picture, std::vector<Rgb> palette,
                                     RgbImage* targets = nullptr);

private:
    PaletteChooser chooser_;
};

// The 8-bit bitmap handed to the GIF document: the indices and a 256-entry
// colour table whose entries past the palette are black.
TBitmap MakeGifBitmap(const IndexedPicture& picture);

} // namespace lumaroll
