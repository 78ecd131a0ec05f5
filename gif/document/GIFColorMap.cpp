/*
 * Keeps a colour table of up to 256 RGB entries in a vector whose size is the capacity, with
 * count_ marking how many are in use, and converts it to and from packed colours, RGB quads,
 * palettes and the three-bytes-per-entry GIF stream form. Edits report through the pure virtual
 * NotifyChanged and bad indices through ReportWarning. The usage sort asks the subclass to count
 * pixel use with CountUsage and to renumber pixels with RemapPixels, then reorders the entries
 * itself. The usageSorted_ flag is cleared by appending, removing and clearing, and decides which
 * end FindColor searches from.
 */
#include "gif/document/GIFColorMap.h"

#include "gif/codec/GIFException.h"
#include "gif/codec/Stream.h"
#include "gif/document/GIFSubImage.h"

#include <algorithm>
#include <utility>

namespace lumaroll {

int TGIFColorMap::ColorDepth() const {
    if (count_ == 0) {
        return 0;
    }
    // Starting at one bit means a single entry still needs depth 1; for 5 entries the loop stops
    // at 3, since 2^3 = 8 >= 5.
    int bits = 1;
    while ((1 << bits) < count_) {
        ++bits;
    }
    return bits;
}

void TGIFColorMap::ClearTable() {
    entries_.clear();
    entries_.shrink_to_fit();
    count_ = 0;
    usageSorted_ = false;
}

void TGIFColorMap::EnsureCapacity(int n) {
    if (n < EntryCapacity()) {
        return;
    }
    // Capacity is 16 at least, then rounds up to a multiple of 32, capped at 256: n = 20 gives 32,
    // n = 40 gives 64 and n = 250 gives 256.
    const int capacity = n <= 16 ? 16 : std::min((n + 31) / 32 * 32, 256);
    entries_.resize(static_cast<std::size_t>(capacity));
}

int TGIFColorMap::AppendColor(TColor color) {
    // The 257th append throws, so the table never grows past the 256 indices a byte pixel can
    // address.
    if (count_ >= 256) {
        throw GIFException("Color table overflow");
    }
    if (count_ >= EntryCapacity()) {
        EnsureCapacity(count_ + 1);
    }
    // TColor keeps red in bits 0-7, green in bits 8-15 and blue in bits 16-23.
    entries_[static_cast<std::size_t>(count_)] = {static_cast<std::uint8_t>(color & 0xFF),
                                                  static_cast<std::uint8_t>((color >> 8) & 0xFF),
                                                  static_cast<std::uint8_t>((color >> 16) & 0xFF)};
    ++count_;
    usageSorted_ = false;
    NotifyChanged();
    // The new entry's index, which is the count before the append.
    return count_ - 1;
}

int TGIFColorMap::FindColor(TColor color) const {
    const auto red = static_cast<std::uint8_t>(color & 0xFF);
    const auto green = static_cast<std::uint8_t>((color >> 8) & 0xFF);
    const auto blue = static_cast<std::uint8_t>((color >> 16) & 0xFF);
    auto matches = [&](int i) {
        const TGIFColor& e = entries_[static_cast<std::size_t>(i)];
        return e.red == red && e.green == green && e.blue == blue;
    };
    // In a usage-sorted table the lowest matching index wins; otherwise the scan runs from the
    // end, so the most recently appended duplicate is returned.
    if (usageSorted_) {
        for (int i = 0; i < count_; ++i) {
            if (matches(i)) {
                return i;
            }
        }
    } else {
        for (int i = count_ - 1; i >= 0; --i) {
            if (matches(i)) {
                return i;
            }
        }
    }
    // Also the result for an empty table.
    return -1;
}

int TGIFColorMap::AppendIfNew(TColor color) {
    const int index = FindColor(color);
    return index >= 0 ? index : AppendColor(color);
}

void TGIFColorMap::RemoveAt(int index) {
    if (index < 0 || index >= count_) {
        throw GIFException("Invalid color index");
    }
    // Every later entry moves down one index; the capacity is kept.
    std::copy(entries_.begin() + index + 1, entries_.begin() + count_, entries_.begin() + index);
    --count_;
    usageSorted_ = false;
    NotifyChanged();
}

TColor TGIFColorMap::ColorAt(int index) const {
    if (index < 0 || index >= count_) {
        // An out-of-range index is reported at severity 1 and served as entry 0; only an empty
        // table makes it an error.
        ReportWarning(1, "Invalid color index");
        if (count_ == 0) {
            throw GIFException("Color table is empty");
        }
        index = 0;
    }
    const TGIFColor& e = entries_[static_cast<std::size_t>(index)];
    return MakeColor(e.red, e.green, e.blue);
}

void TGIFColorMap::ImportRGBQuads(const std::uint8_t* quads, int n) {
    ClearTable();
    // A non-positive count leaves the table empty without a change notification.
    if (n <= 0) {
        return;
    }
    // At most 256 quads are read, and quads must hold 4 bytes for each of them.
    n = std::min(n, 256);
    EnsureCapacity(n);
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* q = quads + 4 * i; // blue, green, red, reserved
        entries_[static_cast<std::size_t>(i)] = {q[2], q[1], q[0]};
    }
    count_ = n;
    NotifyChanged();
}

void TGIFColorMap::ImportPalette(const Palette& palette) {
    ClearTable();
    const int n = std::min(static_cast<int>(palette.entries.size()), 256);
    if (n == 0) {
        return;
    }
    EnsureCapacity(n);
    for (int i = 0; i < n; ++i) {
        const PaletteEntry& p = palette.entries[static_cast<std::size_t>(i)];
        entries_[static_cast<std::size_t>(i)] = {p.red, p.green, p.blue};
    }
    count_ = n;
    NotifyChanged();
}

Palette TGIFColorMap::ExportPalette() const {
    Palette palette;
    for (int i = 0; i < count_; ++i) {
        const TGIFColor& e = entries_[static_cast<std::size_t>(i)];
        palette.entries.push_back({e.red, e.green, e.blue, Palette::kNoCollapse});
    }
    return palette;
}

std::array<std::uint32_t, 256> TGIFColorMap::PackedColors(std::uint32_t unused) const {
    std::array<std::uint32_t, 256> values;
    values.fill(unused);
    for (int i = 0; i < count_ && i < 256; ++i) {
        const TGIFColor& c = entries_[static_cast<std::size_t>(i)];
        values[static_cast<std::size_t>(i)] = c.red | (c.green << 8) | (c.blue << 16);
    }
    return values;
}

void TGIFColorMap::CopyContents(const TGIFColorMap& source) {
    // Returning early matters because the clearing below would otherwise wipe the source itself.
    if (&source == this) {
        return;
    }
    ClearTable();
    // The copy gets the source's capacity, not just its count, with zeroed entries past the count.
    entries_.assign(static_cast<std::size_t>(source.EntryCapacity()), TGIFColor{});
    std::copy(source.entries_.begin(), source.entries_.begin() + source.count_, entries_.begin());
    count_ = source.count_;
    usageSorted_ = source.usageSorted_;
    NotifyChanged();
}

void TGIFColorMap::SaveToStream(Stream& stream) const {
    // An empty table writes nothing at all.
    if (count_ == 0) {
        return;
    }
    // The GIF table size is a power of two, so the buffer holds 3 * 2^depth bytes with zero
    // padding: 5 entries give depth 3 and 24 bytes, 15 of colour and 9 zeros.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(3) << ColorDepth(), 0);
    for (int i = 0; i < count_; ++i) {
        const TGIFColor& e = entries_[static_cast<std::size_t>(i)];
        bytes[3 * i] = e.red;
        bytes[3 * i + 1] = e.green;
        bytes[3 * i + 2] = e.blue;
    }
    stream.write(bytes.data(), bytes.size());
}

void TGIFColorMap::LoadFromStream(Stream& stream, int n) {
    ClearTable();
    // The count is clamped to 0..256 and exactly 3 * n bytes are read, in red, green, blue order.
    n = std::clamp(n, 0, 256);
    EnsureCapacity(n);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(3 * n));
    stream.readExact(bytes.data(), bytes.size());
    for (int i = 0; i < n; ++i) {
        entries_[static_cast<std::size_t>(i)] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    }
    count_ = n;
}

namespace {

// Sorts pairs [left, right] by decreasing use count. This exact partitioning
// decides the order of entries with equal use.
void sortPairs(TColorHistogram& h, int left, int right) {
    int i = 0;
    do {
        i = left;
        int j = right;
        // Partitions around the middle element's count: larger counts move left, smaller ones
        // right.
        const int pivot = h[static_cast<std::size_t>((left + right) / 2)].count;
        do {
            while (h[static_cast<std::size_t>(i)].count > pivot) {
                ++i;
            }
            while (h[static_cast<std::size_t>(j)].count < pivot) {
                --j;
            }
            if (i <= j) {
                std::swap(h[static_cast<std::size_t>(i)], h[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Only the left part recurses; the right part [i, right] is handled by the next pass of
        // the outer loop.
        if (left < j) {
            sortPairs(h, left, j);
        }
        left = i;
    } while (i < right);
}

} // namespace

bool TGIFColorMap::sortEntriesByUsage() {
    // Tables of 0 or 1 entries report false and stay unmarked.
    if (count_ <= 1) {
        return false;
    }
    // Set before anything else, so the flag stays set even when the order already matches.
    usageSorted_ = true;
    TColorHistogram histogram{};
    CountUsage(histogram);
    sortPairs(histogram, 0, count_ - 1);

    // When the sort left every index in place, neither pixels nor entries are touched.
    bool unchanged = true;
    for (int k = 0; k < count_ && unchanged; ++k) {
        unchanged = histogram[static_cast<std::size_t>(k)].index == k;
    }
    if (unchanged) {
        return true;
    }
    // map takes an old index to its new position; values at or beyond count_ map to themselves.
    std::array<std::uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v) {
        map[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
    }
    for (int k = 0; k < count_; ++k) {
        map[static_cast<std::size_t>(histogram[static_cast<std::size_t>(k)].index)] =
            static_cast<std::uint8_t>(k);
    }
    // Pixels are renumbered with the same map before the entries move.
    RemapPixels(map);

    const std::vector<TGIFColor> old(entries_.begin(), entries_.begin() + count_);
    for (int i = 0; i < count_; ++i) {
        entries_[map[static_cast<std::size_t>(i)]] = old[static_cast<std::size_t>(i)];
    }
    // With counts in decreasing order, the first zero marks where every later entry is unused, and
    // the table is cut there. Example: counts 5, 0, 9 for indices 0, 1, 2 sort to (9,2), (5,0),
    // (0,1); map sends 2 to 0, 0 to 1 and 1 to 2; entries become old 2, old 0, old 1; count_
    // becomes 2.
    for (int k = 0; k < count_; ++k) {
        if (histogram[static_cast<std::size_t>(k)].count == 0) {
            count_ = k;
            break;
        }
    }
    NotifyChanged();
    return true;
}

void CountPixelUsage(const std::vector<const TGIFSubImage*>& frames, int entryCount,
                     TColorHistogram& histogram) {
    // Only the first entryCount pairs are reset, each carrying its own index.
    for (int i = 0; i < entryCount; ++i) {
        histogram[static_cast<std::size_t>(i)] = {0, i};
    }
    // Every byte value is counted in 64 bits, then clamped to INT32_MAX for the first entryCount
    // indices; pixel values beyond the table are counted but never copied out.
    std::array<std::int64_t, 256> counts{};
    for (const TGIFSubImage* frame : frames) {
        for (std::uint8_t v : frame->PixelIndices()) {
            ++counts[v];
        }
    }
    for (int i = 0; i < entryCount; ++i) {
        histogram[static_cast<std::size_t>(i)].count = static_cast<std::int32_t>(
            std::min<std::int64_t>(counts[static_cast<std::size_t>(i)], INT32_MAX));
    }
}

} // namespace lumaroll
