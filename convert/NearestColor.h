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
// entries, but searches the entries sorted by red + green + blue outward
// from the colour's own sum (a sum difference k bounds the distance from
// below by k * k / 3) and remembers recent answers.
class NearestColorSearch {
public:
    explicit NearestColorSearch(const std::vector<Rgb>& palette);

    int find(int red, int green, int blue);

    // The plain search over all entries.
    static int findPlain(const std::vector<Rgb>& palette, int red, int green, int blue);

private:
    struct Entry {
        int sum;
        int red, green, blue;
        int index;
    };
    int search(int red, int green, int blue) const;

    std::vector<Entry> sorted_;
    std::array<std::uint32_t, 4096> cacheKey_{};
    std::array<std::uint8_t, 4096> cacheIndex_{};
};

} // namespace lumaroll
