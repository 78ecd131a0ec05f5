#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lumaroll {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The palette entry nearest to a colour by the sum of squared differences,
// the lowest index winning ties. Answers exactly as a plain search over all
// entries, but faster: colour space is cut into 32 x 32 x 32 cells, and the
// first time a colour of a cell is asked for, the cell gets the list of the
// entries that can be nearest to any colour in it (those no farther from
// the cell than the distance at which some entry covers the whole cell);
// later colours of the cell search only that list. Recent answers are
// remembered too.
class NearestColorSearch {
public:
    explicit NearestColorSearch(const std::vector<Rgb>& palette);

    int find(int red, int green, int blue);

    // The plain search over all entries.
    static int findPlain(const std::vector<Rgb>& palette, int red, int green, int blue);

private:
    static constexpr int kCellBits = 5; // 32 cells per channel
    static constexpr int kCells = 1 << (3 * kCellBits);
    // Fills the candidate list of a cell; returns where it starts.
    std::uint32_t buildCell(int cell);
    int search(int red, int green, int blue);

    std::vector<Rgb> palette_;
    // Per cell: where its list starts in candidates_ (+1; 0: not built yet) and its length.
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint16_t> cellLength_;
    std::vector<std::uint8_t> candidates_;
    std::array<std::uint32_t, 4096> cacheKey_{};
    std::array<std::uint8_t, 4096> cacheIndex_{};
};

} // namespace lumaroll
