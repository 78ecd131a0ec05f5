#pragma once

#include "gif/codec/GIFTypes.h"
#include "gif/graphics/Graphic.h"
#include "gif/graphics/Palette.h"

#include <cstdint>
#include <vector>

namespace lumaroll {

class Stream;

// Pixel formats of a bitmap. pfDevice is the screen's own format, kept as
// 32 bits and read like any deep format as 24 bits.
enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice };

// A raster picture standing in for the platform bitmap: rows top to bottom,
// each row packed for its format (1 and 4 bits most significant first; 15
// bits x-5-5-5 and 16 bits 5-6-5 little-endian; 24 bits blue, green, red; 32
// bits blue, green, red, unused). Indexed formats carry a colour table.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TPixelFormat format);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    TPixelFormat PixelFormat() const { return format_; }
    int BitsPerPixel() const;
    bool Indexed() const { return BitsPerPixel() <= 8; }

    // Resizes; the pixels become zero.
    void SetSize(int width, int height);
    // Converts the pixels in place: to 24 bits from any format, or from an
    // indexed format to a deeper indexed one (indices kept).
    void SetPixelFormat(TPixelFormat format);

    std::size_t RowBytes() const;
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;

    // Colour of a pixel as 0x00BBGGRR.
    TColor PixelColor(int x, int y) const;
    // Index of a pixel of an indexed bitmap.
    int PixelIndex(int x, int y) const;
    void SetPixelIndex(int x, int y, int index);
    void SetPixelColor(int x, int y, TColor color);

    Palette ColorTable; // entries of an indexed bitmap
    bool DeviceIndependent = true;
    bool Transparent = false;
    TColor TransparentColor = 0;

    // An 8-bit mask of the picture's size, 1 where the pixel has the
    // transparent colour, 0 elsewhere.
    TBitmap TransparencyMask() const;

    // Reads an uncompressed Windows BMP of 1, 4, 8 or 24 bits per pixel.
    void LoadFromBmp(Stream& stream);

private:
    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pf24bit;
    std::vector<std::uint8_t> pixels_;
};

} // namespace lumaroll
