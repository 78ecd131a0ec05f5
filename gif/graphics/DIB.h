#pragma once

#include "gif/graphics/Bitmap.h"

namespace lumaroll {

// Row access to a bitmap in a given pixel format: the base of the reader
// and the writer. The bitmap belongs to the caller.
class TDIB {
public:
    TDIB(TBitmap& bitmap, TPixelFormat format) : bitmap_(bitmap), format_(format) {}
    virtual ~TDIB() = default;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    TPixelFormat PixelFormat() const { return format_; }

protected:
    TBitmap& bitmap_;
    TPixelFormat format_;
};

} // namespace lumaroll
