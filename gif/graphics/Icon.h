#pragma once

#include "gif/graphics/Bitmap.h"

namespace lumaroll {

// An icon: a colour picture and a mask of the same size whose non-zero
// pixels are transparent.
class TIcon : public TGraphic {
public:
    int Width() const override { return Image.Width(); }
    int Height() const override { return Image.Height(); }

    TBitmap Image;
    TBitmap Mask; // 8 bits per pixel
};

} // namespace lumaroll
