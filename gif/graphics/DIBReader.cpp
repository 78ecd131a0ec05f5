/*
 * Converts the borrowed bitmap in place as the reader is built.
 */
#include "gif/graphics/DIBReader.h"

namespace lumaroll {

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat format) : TDIB(bitmap, format) {
    bitmap_.SetPixelFormat(format);
}

} // namespace lumaroll
