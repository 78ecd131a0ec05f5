/*
 * Holds a packed raster in one byte vector, top row first, and converts between packed pixels,
 * palette indices and 0x00BBGGRR colours. Every pixel access goes through ScanLine, which checks
 * the row but not the column. SetPixelFormat builds a second bitmap, copies each pixel through
 * PixelIndex and SetPixelIndex or PixelColor and SetPixelColor, and then replaces this one.
 * LoadFromBmp checks the header against the stream's length before it allocates anything, then
 * copies bottom-up or top-down rows into the same layout.
 */
#include "gif/graphics/Bitmap.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"
#include "gif/codec/Stream.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace lumaroll {

// Goes through SetSize, so a negative size becomes 0 and the pixel buffer starts zeroed.
TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format) {
    SetSize(width, height);
}

int TBitmap::BitsPerPixel() const {
    switch (format_) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf15bit:
        return 15;
    case TPixelFormat::pf16bit:
        return 16;
    case TPixelFormat::pf24bit:
        return 24;
    default:
        // pf32bit and pfDevice both take 32 bits.
        return 32;
    }
}

std::size_t TBitmap::RowBytes() const {
    // 15-bit pixels take two bytes, like 16-bit ones. Rows are padded only to a whole byte: 10
    // pixels at 1 bit take (10 + 7) / 8 = 2 bytes, and 10 pixels at 24 bits take 30.
    const int bits = BitsPerPixel() == 15 ? 16 : BitsPerPixel();
    return (static_cast<std::size_t>(width_) * bits + 7) / 8;
}

void TBitmap::SetSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Every byte is reset, so earlier pixels are dropped rather than kept.
    pixels_.assign(RowBytes() * static_cast<std::size_t>(height_), 0);
}

std::uint8_t* TBitmap::ScanLine(int y) {
    // Only the row is checked, so callers of the accessors below keep 0 <= x < Width() themselves.
    if (y < 0 || y >= height_) {
        throw GIFException("Scan line index out of range");
    }
    return pixels_.data() + RowBytes() * static_cast<std::size_t>(y);
}

const std::uint8_t* TBitmap::ScanLine(int y) const {
    // The mutable overload does the bounds check, and its pointer is handed back as const.
    return const_cast<TBitmap*>(this)->ScanLine(y);
}

int TBitmap::PixelIndex(int x, int y) const {
    const std::uint8_t* row = ScanLine(y);
    switch (format_) {
    case TPixelFormat::pf1bit:
        // The leftmost pixel is the most significant bit: x = 10 reads byte 1, bit 7 - 2 = 5.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case TPixelFormat::pf4bit:
        // Even x is the high nibble of byte x / 2, and odd x is the low nibble.
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case TPixelFormat::pf8bit:
        return row[x];
    default:
        throw std::logic_error("not an indexed bitmap");
    }
}

void TBitmap::SetPixelIndex(int x, int y, int index) {
    std::uint8_t* row = ScanLine(y);
    switch (format_) {
    case TPixelFormat::pf1bit: {
        const int bit = 7 - x % 8;
        // Clears the target bit, then ORs in the low bit of index; the byte's other pixels are
        // untouched.
        row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(1 << bit)) | ((index & 1) << bit));
        break;
    }
    case TPixelFormat::pf4bit:
        // For even x the cast to uint8 keeps only the low four bits of index, in the high nibble;
        // odd x masks them explicitly.
        row[x / 2] = static_cast<std::uint8_t>(x % 2 == 0 ? (row[x / 2] & 0x0F) | (index << 4)
                                                          : (row[x / 2] & 0xF0) | (index & 0x0F));
        break;
    case TPixelFormat::pf8bit:
        row[x] = static_cast<std::uint8_t>(index);
        break;
    default:
        throw std::logic_error("not an indexed bitmap");
    }
}

TColor TBitmap::PixelColor(int x, int y) const {
    if (Indexed()) {
        const auto index = static_cast<std::size_t>(PixelIndex(x, y));
        // An index past the palette, or any index when the palette is empty, reads as 0.
        if (index >= ColorTable.entries.size()) {
            return 0;
        }
        const PaletteEntry& e = ColorTable.entries[index];
        return MakeColor(e.red, e.green, e.blue);
    }
    const std::uint8_t* row = ScanLine(y);
    switch (format_) {
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: {
        // A little-endian word: 5-6-5 for pf16bit, and for pf15bit 5-5-5 under an ignored top bit.
        const int v = row[2 * x] | (row[2 * x + 1] << 8);
        const bool six = format_ == TPixelFormat::pf16bit;
        const int r = six ? (v >> 11) & 31 : (v >> 10) & 31;
        const int g = six ? (v >> 5) & 63 : (v >> 5) & 31;
        const int b = v & 31;
        // Each channel is widened to 8 bits by repeating its top bits in the low ones, so full
        // scale gives 255: r = 31 gives 248 | 7 = 255, and g = 63 gives 252 | 3 = 255.
        const int gg = six ? (g << 2) | (g >> 4) : (g << 3) | (g >> 2);
        return MakeColor(static_cast<std::uint8_t>((r << 3) | (r >> 2)),
                         static_cast<std::uint8_t>(gg),
                         static_cast<std::uint8_t>((b << 3) | (b >> 2)));
    }
    case TPixelFormat::pf24bit:
        // Stored as blue, green, red, and passed in red, green, blue order, as in the palette
        // case.
        return MakeColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default:
        // pf32bit and pfDevice skip the fourth byte.
        return MakeColor(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

void TBitmap::SetPixelColor(int x, int y, TColor color) {
    std::uint8_t* row = ScanLine(y);
    // Red is taken from the low byte, matching the 0x00BBGGRR layout.
    const auto r = static_cast<std::uint8_t>(color & 0xFF);
    const auto g = static_cast<std::uint8_t>((color >> 8) & 0xFF);
    const auto b = static_cast<std::uint8_t>((color >> 16) & 0xFF);
    switch (format_) {
    case TPixelFormat::pf24bit:
        row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
        break;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice:
        // The unused fourth byte is written as 0.
        row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 0;
        break;
    default:
        // Indexed, 15-bit and 16-bit bitmaps take no colours here.
        throw std::logic_error("SetPixelColor needs a 24- or 32-bit bitmap");
    }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) {
        return;
    }
    // The copy is built separately and moved in last, so this bitmap stays as it was if a check
    // below throws.
    TBitmap converted(width_, height_, format);
    converted.ColorTable = ColorTable;
    converted.DeviceIndependent = DeviceIndependent;
    converted.Transparent = Transparent;
    converted.TransparentColor = TransparentColor;
    const bool toIndexed = converted.Indexed();
    // Indexed targets receive the indices unchanged, so only an indexed source of no more bits is
    // accepted: 4 to 8 bits works, 8 to 4 throws, and 24 to 8 throws because nothing is quantised.
    if (toIndexed && (!Indexed() || converted.BitsPerPixel() < BitsPerPixel())) {
        throw std::logic_error("conversion to a smaller indexed format is not supported");
    }
    // With a width or height of 0 the loop body never runs, so the 15/16-bit check below is not
    // reached.
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (toIndexed) {
                converted.SetPixelIndex(x, y, PixelIndex(x, y));
            } else if (format == TPixelFormat::pf24bit || format == TPixelFormat::pf32bit ||
                       format == TPixelFormat::pfDevice) {
                converted.SetPixelColor(x, y, PixelColor(x, y));
            } else {
                throw std::logic_error("conversion to 15 or 16 bits is not supported");
            }
        }
    }
    if (!toIndexed) {
        // A deep bitmap keeps no palette.
        converted.ColorTable.entries.clear();
    }
    *this = std::move(converted);
}

TBitmap TBitmap::TransparencyMask() const {
    TBitmap mask(width_, height_, TPixelFormat::pf8bit);
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* out = mask.ScanLine(y);
        for (int x = 0; x < width_; ++x) {
            // Only the low 24 bits of TransparentColor take part in the comparison.
            out[x] = PixelColor(x, y) == (TransparentColor & 0xFFFFFF) ? 1 : 0;
        }
    }
    return mask;
}

void TBitmap::LoadFromBmp(Stream& stream) {
    std::uint8_t file[14];
    // The 14-byte file header: the signature, then the offset of the pixel data in bytes 10 to 13.
    stream.readExact(file, sizeof file);
    if (file[0] != 'B' || file[1] != 'M') {
        throw GIFException("Invalid bitmap");
    }
    const std::uint32_t offset = file[10] | (file[11] << 8) | (file[12] << 16) |
                                 (static_cast<std::uint32_t>(file[13]) << 24);
    std::uint8_t info[40];
    // The 40-byte info header: width at 4, height at 8, bit count at 14 and the colour count at
    // 32.
    stream.readExact(info, sizeof info);
    auto u32 = [&](int at) {
        return static_cast<std::int32_t>(info[at] | (info[at + 1] << 8) | (info[at + 2] << 16) |
                                         (static_cast<std::uint32_t>(info[at + 3]) << 24));
    };
    const int width = u32(4);
    const int rawHeight = u32(8);
    const int bits = getU16(info + 14);
    // The header's numbers come from outside: a size the data cannot fill
    // is refused before anything of that size is allocated.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
        throw GIFException("Invalid bitmap");
    }
    // A negative height marks rows stored top-down.
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    // The throw inside the conditional makes any other bit count fail before anything is
    // allocated.
    const TPixelFormat format = bits == 1    ? TPixelFormat::pf1bit
                                : bits == 4  ? TPixelFormat::pf4bit
                                : bits == 8  ? TPixelFormat::pf8bit
                                : bits == 24 ? TPixelFormat::pf24bit
                                             : throw GIFException("Unsupported PixelFormat");
    // Stored rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, rounded up to 256, so
    // 32 bytes, while RowBytes keeps only 30.
    const std::size_t stored =
        ((static_cast<std::size_t>(width) * bits + 31) & ~std::size_t{31}) / 8;
    const std::int64_t size = stream.size();
    // Refuses an offset past the end, and any pixel area larger than what follows the offset.
    if (static_cast<std::int64_t>(offset) > size ||
        stored * static_cast<std::size_t>(height) >
            static_cast<std::size_t>(size - static_cast<std::int64_t>(offset))) {
        throw GIFException("Invalid bitmap");
    }
    TBitmap result(width, height, format);
    if (bits <= 8) {
        int used = u32(32);
        if (used < 0) {
            throw GIFException("Invalid bitmap");
        }
        // A count of 0 means all 2^bits colours, and a larger count is capped: 300 at 8 bits gives
        // 256.
        used = used == 0 ? 1 << bits : std::min(used, 1 << bits);
        std::vector<std::uint8_t> quads(static_cast<std::size_t>(used) * 4);
        stream.readExact(quads.data(), quads.size());
        for (int i = 0; i < used; ++i) {
            result.ColorTable.entries.push_back(
                {quads[4 * i + 2], quads[4 * i + 1], quads[4 * i], 0});
        }
    }
    // The table was read straight after the two headers; the rows start wherever the offset
    // points, which may skip bytes in between.
    stream.setPosition(offset);
    std::vector<std::uint8_t> row(stored);
    for (int r = 0; r < height; ++r) {
        stream.readExact(row.data(), stored);
        // A positive height means the first stored row is the bottom one: with height 3, r = 0
        // goes to y = 2.
        const int y = rawHeight < 0 ? r : height - 1 - r;
        // Only RowBytes of each stored row is kept, so the padding is dropped.
        std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(result.RowBytes()),
                  result.ScanLine(y));
    }
    *this = std::move(result);
}

} // namespace lumaroll
