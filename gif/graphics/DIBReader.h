#pragma once

#include "gif/graphics/DIB.h"

namespace lumaroll {

// Converts its bitmap in place to 1, 4, 8 or 24 bits per pixel on creation,
// then yields the bytes of any row.
class TDIBReader : public TDIB {
public:
    TDIBReader(TBitmap& bitmap, TPixelFormat format);

    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    // Raises "Scan line index out of range" outside the bitmap.
    const std::uint8_t* ScanLine(int y) const { return bitmap_.ScanLine(y); }
};

} // namespace lumaroll
