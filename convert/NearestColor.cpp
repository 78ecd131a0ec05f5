/*
 * Finds the nearest palette entry. The constructor sorts entries by red + green + blue, search
 * walks outward from the colour's own sum and prunes, and find puts a 4096-slot cache in front of
 * search.
 */
#include "NearestColor.h"

#include <algorithm>

namespace lumaroll {

NearestColorSearch::NearestColorSearch(const std::vector<Rgb>& palette) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb& c = palette[i];
        sorted_.push_back({c.red + c.green + c.blue, c.red, c.green, c.blue, static_cast<int>(i)});
    }
    // The stable sort keeps entries with equal sums in index order.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const Entry& a, const Entry& b) { return a.sum < b.sum; });
}

int NearestColorSearch::findPlain(const std::vector<Rgb>& palette, int red, int green, int blue) {
    int best = -1;
    int bestDistance = 0;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = red - palette[i].red, dg = green - palette[i].green,
                  db = blue - palette[i].blue;
        const int d = dr * dr + dg * dg + db * db;
        // Strict < keeps the earlier index on a tie; an empty palette gives -1.
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

int NearestColorSearch::search(int red, int green, int blue) const {
    const int sum = red + green + blue;
    const auto start = std::lower_bound(sorted_.begin(), sorted_.end(), sum,
                                        [](const Entry& e, int s) { return e.sum < s; });
    int best = -1;
    int bestDistance = 0;
    auto consider = [&](const Entry& e) {
        const int dr = red - e.red, dg = green - e.green, db = blue - e.blue;
        const int d = dr * dr + dg * dg + db * db;
        // Ties go to the lower index, so the answer does not depend on which side reaches an entry
        // first.
        if (best < 0 || d < bestDistance || (d == bestDistance && e.index < best)) {
            best = e.index;
            bestDistance = d;
        }
    };
    // Walk both ways from the colour's sum; a side stops once its sum
    // difference alone makes the distance larger than the best found.
    auto up = start;
    auto down = start;
    bool upOpen = up != sorted_.end();
    bool downOpen = down != sorted_.begin();
    while (upOpen || downOpen) {
        if (upOpen) {
            const int k = up->sum - sum;
            // Sums only grow away from start, so no later entry on this side can win. For example,
            // a best of 12 closes a side once |k| reaches 7, because 49 > 36.
            if (best >= 0 && k * k > 3 * bestDistance) {
                upOpen = false;
            } else {
                consider(*up);
                upOpen = ++up != sorted_.end();
            }
        }
        if (downOpen) {
            const Entry& e = *(down - 1);
            const int k = sum - e.sum;
            if (best >= 0 && k * k > 3 * bestDistance) {
                downOpen = false;
            } else {
                consider(e);
                downOpen = --down != sorted_.begin();
            }
        }
    }
    return best;
}

int NearestColorSearch::find(int red, int green, int blue) {
    // The added 1 keeps every key above 0, so a slot that was never filled, and still holds 0,
    // never matches.
    const std::uint32_t key = (static_cast<std::uint32_t>(red) << 16 | green << 8 | blue) + 1;
    // The product wraps in 32 bits, and its top 12 bits pick one of the 4096 slots. A colour that
    // lands in the same slot replaces the one stored there.
    const std::size_t slot = (key * 2654435761u) >> 20;
    if (cacheKey_[slot] == key) {
        return cacheIndex_[slot];
    }
    const int index = search(red, green, blue);
    cacheKey_[slot] = key;
    cacheIndex_[slot] = static_cast<std::uint8_t>(index);
    return index;
}

} // namespace lumaroll
