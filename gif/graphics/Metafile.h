#pragma once

#include "gif/graphics/Bitmap.h"

#include <vector>

namespace lumaroll {

// A small vector drawing: solid rectangles painted in order over whatever
// background the target bitmap has. What no rectangle covers is background.
class TMetafile : public TGraphic {
public:
    struct Shape {
        int left, top, right, bottom; // right and bottom exclusive
        TColor color;
    };

    TMetafile(int width, int height) : width_(width), height_(height) {}

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void AddRectangle(int left, int top, int right, int bottom, TColor color) {
        shapes_.push_back({left, top, right, bottom, color});
    }
    // Draws the shapes at (0, 0) onto a 24- or 32-bit bitmap.
    void Draw(TBitmap& target) const;

private:
    int width_;
    int height_;
    std::vector<Shape> shapes_;
};

} // namespace lumaroll
