#pragma once

#include <cstdint>
#include <vector>

namespace lumaroll {

class TGIFSubImage;

// What the screen shows after the frames so far (each drawn over the one
// before, nothing disposed), for merging a frame with a tolerance: a pixel
// whose colour is close to the colour already on screen is left to the
// screen (made transparent). The comparison is always with the screen, not
// with the frame before, so however many frames pass, the drift cannot
// grow: a shown pixel never differs from its frame's own colour by more
// than the tolerance. Where the frame's true colours are known (the
// picture before its colours were reduced), the screen's colour is also
// kept where its distance from the true colour exceeds that of the frame's
// own reduced colour by no more than the tolerance: grain that only flips a
// pixel between neighbouring palette colours stops being sent, and every
// shown pixel stays within the tolerance of the frame's own error.
class TGIFCanvas {
public:
    // The distance between two colours, as the tolerance measures it: a
    // Euclidean distance with the channels weighted 2, 4, 3 (green counts
    // most to the eye), scaled so that one step of grey is 1.
    static int DistanceSquared(std::uint32_t a, std::uint32_t b);

    // Merges the frame with the screen at this tolerance (0: only equal
    // colours), then draws its opaque pixels on the screen. The canvas
    // grows to hold the frame; the first frame is drawn whole.
    // truth: the frame's true colours (RGB, 3 bytes a pixel, its rows
    // without gaps), or null; spare: an entry of the frame's table that no
    // pixel uses, to become its transparent index (-1: one is added).
    void MergeFrame(TGIFSubImage& frame, double tolerance, const std::uint8_t* truth = nullptr,
                    int spare = -1);

private:
    void grow(int width, int height);
    void draw(TGIFSubImage& frame);

    int width_ = 0;
    int height_ = 0;
    bool empty_ = true;
    std::vector<std::uint32_t> pixels_; // 0x00BBGGRR; kNothing where no frame drew
};

} // namespace lumaroll
