#pragma once

#include "gif/codec/GIFTypes.h"
#include "gif/color/ColorLookup.h"

#include <cstdint>
#include <memory>

namespace lumaroll {

// Maps the pixels of a picture to palette indices in serpentine order: the
// first row left to right, the next right to left, and so on. The caller
// maps the pixel at Column() while it lies in 0 .. width - 1, then calls
// NextRow. This base takes the matcher's answer unchanged.
class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& lookup) : lookup_(lookup), width_(width) {}
    virtual ~TDitherEngine() = default;
    TDitherEngine(const TDitherEngine&) = delete;
    TDitherEngine& operator=(const TDitherEngine&) = delete;

    virtual std::uint8_t MapPixel(int red, int green, int blue);
    virtual void NextRow();

    int Column() const { return column_; }
    int Direction() const { return direction_; }
    bool InRow() const { return column_ >= 0 && column_ < width_; }

protected:
    void AdvanceColumn() { column_ += direction_; }
    // Asks the matcher (the colour becomes the chosen entry's) and advances.
    std::uint8_t matchAndAdvance(int& red, int& green, int& blue) {
        const std::uint8_t index = lookup_.MatchColor(red, green, blue);
        AdvanceColumn();
        return index;
    }
    static int clampChannel(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

    TColorLookup& lookup_;
    int width_;
    int direction_ = 1;
    int column_ = 0;
};

// The mapper of a dither method; nullptr for a value outside the seven.
std::unique_ptr<TDitherEngine> CreateDitherEngine(int method, int width, TColorLookup& lookup);

} // namespace lumaroll
