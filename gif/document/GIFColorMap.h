#pragma once

#include "gif/codec/GIFTypes.h"
#include "gif/graphics/Palette.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumaroll {

class Stream;

// One colour table entry, stored red, green, blue as written in a GIF file.
struct TGIFColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Use count and original index of each entry, for sorting by use.
struct TUsagePair {
    std::int32_t count = 0;
    std::int32_t index = 0;
};
using TColorHistogram = std::array<TUsagePair, 256>;

// A colour table of at most 256 entries mapping a pixel index to a colour.
class TGIFColorMap {
public:
    TGIFColorMap() = default;
    virtual ~TGIFColorMap() = default;
    TGIFColorMap(const TGIFColorMap&) = delete;
    TGIFColorMap& operator=(const TGIFColorMap&) = delete;

    int EntryCount() const { return count_; }
    int EntryCapacity() const { return static_cast<int>(entries_.size()); }
    bool UsageSorted() const { return usageSorted_; }
    void SetUsageSorted(bool sorted) { usageSorted_ = sorted; }
    const TGIFColor* Entries() const { return entries_.data(); }
    TGIFColor* Entries() { return entries_.data(); }

    // Index bits the entry count needs: 0 for none, else the smallest b >= 1
    // with 2^b >= EntryCount.
    int ColorDepth() const;

    void ClearTable();
    void EnsureCapacity(int n);
    int AppendColor(TColor color);
    int FindColor(TColor color) const;
    int AppendIfNew(TColor color);
    void RemoveAt(int index);
    TColor ColorAt(int index) const;
    // Every entry as 0x00BBGGRR, for quick comparisons; the indices past
    // the table hold unused.
    std::array<std::uint32_t, 256> PackedColors(std::uint32_t unused) const;

    void ImportRGBQuads(const std::uint8_t* quads, int n);
    void ImportPalette(const Palette& palette);
    // An empty palette (no entries) when the table is empty.
    Palette ExportPalette() const;

    virtual void CopyContents(const TGIFColorMap& source);
    void SaveToStream(Stream& stream) const;
    void LoadFromStream(Stream& stream, int n);

    virtual void ReportWarning(int severity, const std::string& message) const = 0;
    virtual void CountUsage(TColorHistogram& histogram) const = 0;
    virtual void RemapPixels(const std::array<std::uint8_t, 256>& map) = 0;
    virtual bool SortByUsage() = 0;
    virtual void NotifyChanged() = 0;

protected:
    // The shared sorting procedure behind SortByUsage of both tables.
    bool sortEntriesByUsage();

private:
    std::vector<TGIFColor> entries_; // EntryCapacity entries
    int count_ = 0;
    bool usageSorted_ = false;
};

// Counts, for the pixels of the given frames, how often each index is used.
class TGIFSubImage;
void CountPixelUsage(const std::vector<const TGIFSubImage*>& frames, int entryCount,
                     TColorHistogram& histogram);

} // namespace lumaroll
