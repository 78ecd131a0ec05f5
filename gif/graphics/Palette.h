#pragma once

#include <cstdint>
#include <vector>

namespace lumaroll {

// A logical palette: entries of red, green, blue and a flags byte, with the
// version word of the classic logical-palette layout.
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;

    bool operator==(const PaletteEntry&) const = default;
};

struct Palette {
    // Flag of an entry that must not be matched to an existing one.
    static constexpr std::uint8_t kNoCollapse = 4;

    std::uint16_t version = 0x300;
    std::vector<PaletteEntry> entries;
};

} // namespace lumaroll
