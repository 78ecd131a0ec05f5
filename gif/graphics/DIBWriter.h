#pragma once

#include "gif/graphics/DIB.h"

#include <vector>

namespace lumaroll {

// Builds a device-independent bitmap of 8 or 24 bits per pixel in memory,
// row by row, in the Windows BMP layout (rows bottom-up, each padded to 4
// bytes; 8 bits with a 256-entry colour table), and hands it to its target
// bitmap on destruction.
class TDIBWriter : public TDIB {
public:
    // Raises "Unsupported PixelFormat" for other formats and "Invalid image
    // dimensions" for a width or height of 0.
    TDIBWriter(TBitmap& target, const Palette& palette, int height, int width, TPixelFormat format);
    ~TDIBWriter() override;

    // The bytes of row y; the image is allocated on the first access.
    std::uint8_t* ScanLine(int y);
    // The whole BMP file as it is handed over (empty before any row access).
    std::vector<std::uint8_t> FileBytes() const;

private:
    void allocate();

    Palette palette_;
    int width_;
    int height_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> image_; // header, colour table, rows
    std::size_t rowsOffset_ = 0;
};

} // namespace lumaroll
