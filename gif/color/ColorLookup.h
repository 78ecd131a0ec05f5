#pragma once

#include <cstdint>

namespace lumaroll {

// Finds the palette entry for a colour. ColorCount 0 means the matcher has
// no palette and cannot answer.
class TColorLookup {
public:
    virtual ~TColorLookup() = default;

    int ColorCount() const { return colorCount_; }
    // The palette index for the colour; red, green and blue receive that
    // entry's colour.
    virtual std::uint8_t MatchColor(int& red, int& green, int& blue) = 0;

protected:
    int colorCount_ = 0;
};

} // namespace lumaroll
