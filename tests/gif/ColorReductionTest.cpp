// Matchers, fixed and optimized palettes, the octree, the BMP row writer and
// whole reductions.
#include "gif/color/ColorReduction.h"

#include "gif/codec/GIFException.h"
#include "gif/codec/MemoryStream.h"
#include "gif/color/ColorQuantizer.h"
#include "gif/color/FastColorLookup.h"
#include "gif/color/MonochromeLookup.h"
#include "gif/color/NetscapeColorLookup.h"
#include "gif/graphics/DIBWriter.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace lumaroll {
namespace {

// Asks the callback for every pixel, row by row, so each test gets a 24-bit source whose colour
// layout it knows exactly.
TBitmap picture24(int w, int h, const std::function<TColor(int, int)>& color) {
    TBitmap b(w, h, TPixelFormat::pf24bit);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            b.SetPixelColor(x, y, color(x, y));
        }
    }
    return b;
}

// Each matcher returns a palette index and also rewrites its by-reference channels to the chosen
// colour, so r, g and b are reset before every call.
TEST(ColorReduction, Matchers) {
    TMonochromeLookup mono;
    int r = 128, g = 128, b = 128;
    // Grey 128 is the lowest level sent to white, index 1, and the channels come back as 255; 127
    // falls to black, index 0.
    EXPECT_EQ(mono.MatchColor(r, g, b), 1);
    EXPECT_EQ(r, 255);
    r = g = b = 127;
    EXPECT_EQ(mono.MatchColor(r, g, b), 0);

    TNetscapeColorLookup web;
    // The web lookup snaps each channel to one of six levels 51 apart, and the pairs pin the
    // rounding edges: 47 goes to level 0, 48 to 1, 251 to 4 and 252 to 5. A grey at level L has
    // index 36L + 6L + L = 43L, and its channels come back as 51L.
    for (auto [value, level] : {std::pair{47, 0}, {48, 1}, {251, 4}, {252, 5}}) {
        r = g = b = value;
        EXPECT_EQ(web.MatchColor(r, g, b), 43 * level) << value;
        EXPECT_EQ(r, 51 * level);
    }

    Palette twins;
    // Entries 1 and 2 are identical, so matching that colour shows which of the duplicates wins.
    twins.entries = {{9, 9, 9, 0}, {200, 10, 10, 0}, {200, 10, 10, 0}};
    TFastColorLookup fast(twins);
    r = 200, g = 10, b = 10;
    EXPECT_EQ(fast.MatchColor(r, g, b), 1) << "the lower of two identical entries";
    r = 190, g = 20, b = 12;
    // A colour near entry 1 but not equal to it still resolves to entry 1.
    EXPECT_EQ(fast.MatchColor(r, g, b), 1);
    // (14, 14, 14) lies in the 15-bit cell of entry 0's own colour, which
    // answers entry 0 whatever else is nearer.
    r = g = b = 14;
    EXPECT_EQ(fast.MatchColor(r, g, b), 0);
}

// Five distinct colours are far below the 256 limit, so each must survive exactly rather than be
// averaged. Their order in the palette is not checked, hence the set.
TEST(ColorReduction, OctreeKeepsFewColoursExactly) {
    const TColor colors[] = {MakeColor(10, 20, 30), MakeColor(200, 0, 0), MakeColor(0, 200, 0),
                             MakeColor(0, 0, 200), MakeColor(255, 255, 255)};
    TBitmap b = picture24(10, 10, [&](int x, int y) { return colors[(x + y) % 5]; });
    // With false as the last argument, the image's colours come first and every later entry of the
    // 256 stays default-constructed, as the loop below checks.
    const Palette p = BuildOptimizedPalette(b, 256, 8, false);
    ASSERT_EQ(p.entries.size(), 256u);
    std::set<TColor> found;
    for (int i = 0; i < 5; ++i) {
        found.insert(MakeColor(p.entries[i].red, p.entries[i].green, p.entries[i].blue));
    }
    EXPECT_EQ(found, std::set<TColor>(std::begin(colors), std::end(colors)));
    for (std::size_t i = 5; i < 256; ++i) {
        EXPECT_EQ(p.entries[i], PaletteEntry{}) << i;
    }
}

// Three different multipliers spread the 5000 colours over many cells. The quantizer must merge
// after each addition, so the leaf count never exceeds the 16 given to its constructor.
TEST(ColorReduction, OctreeMergesDownToTheLimit) {
    TColorQuantizer quantizer(16, 8);
    for (int i = 0; i < 5000; ++i) {
        quantizer.AddColor((i * 37) % 256, (i * 91) % 256, (i * 13) % 256);
        ASSERT_LE(quantizer.LeafCount(), 16);
    }
    std::array<PaletteEntry, 256> entries{};
    // ReadPalette fills the array and returns how many entries it wrote, which stays within the
    // leaf limit.
    EXPECT_LE(quantizer.ReadPalette(entries), 16);
}

TEST(ColorReduction, OptimizedWindowsLayout) {
    TBitmap b =
        picture24(40, 30, [](int x, int y) { return MakeColor(x * 6, y * 8, (x * y) % 256); });
    // With true, the first ten entries must equal the system palette's first ten, and entries 246
    // to 255 its entries 10 to 19, leaving the 236 between them for the image.
    const Palette p = BuildOptimizedPalette(b, 256, 8, true);
    const Palette system = BuildSystemPalette();
    ASSERT_EQ(p.entries.size(), 256u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(p.entries[i], system.entries[i]);
        EXPECT_EQ(p.entries[246 + i], system.entries[10 + i]);
    }
}

TEST(ColorReduction, FixedPalettes) {
    EXPECT_EQ(BuildWebPalette().entries.size(), 216u);
    // Web palette index is 36 r + 6 g + b over levels 51 apart: index 36 + 12 + 3 = 51 holds (51,
    // 102, 153).
    EXPECT_EQ(BuildWebPalette().entries[36 * 1 + 6 * 2 + 3], (PaletteEntry{51, 102, 153, 0}));
    EXPECT_EQ(BuildWindowsGrayPalette().entries[1], (PaletteEntry{128, 128, 128, 0}));
    const Palette halftone = BuildHalftonePalette();
    ASSERT_EQ(halftone.entries.size(), 256u);
    EXPECT_EQ(halftone.entries.back(), (PaletteEntry{255, 255, 255, 0}));
}

// A 3 x 2 BMP of two colours written by the row writer into target, with
// pixels (0, 0) and (2, 1) of colour 1.
std::vector<std::uint8_t> smallBmp(TBitmap& target, const Palette& palette) {
    // The writer hands out one index byte per pixel at 8 bits through ScanLine(y). Row 0 gets
    // colour 1 at column 0, and row 1 at column 2.
    TDIBWriter writer(target, palette, 2, 3, TPixelFormat::pf8bit);
    writer.ScanLine(0)[0] = 1;
    writer.ScanLine(1)[2] = 1;
    // FileBytes returns the complete BMP file; the writer also fills target, which the test checks
    // separately.
    return writer.FileBytes();
}

TEST(ColorReduction, RowWriterBmpLayout) {
    TBitmap target;
    Palette palette;
    palette.entries = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    const std::vector<std::uint8_t> file = smallBmp(target, palette);
    // A 14-byte file header, a 40-byte info header and a 1024-byte colour table of 256 four-byte
    // entries, even though the palette has two; pixel rows start at byte 1078.
    const std::size_t rows = 14 + 40 + 1024;
    // Each 3-byte row is padded to a 4-byte boundary, so two rows add 8 bytes.
    ASSERT_EQ(file.size(), rows + 2 * 4);
    EXPECT_EQ(file[0], 'B');
    // 1078 is 0x436, so only the low byte 0x36 of the offset field is compared.
    EXPECT_EQ(file[10], rows & 0xFF) << "offset of the rows";
    EXPECT_EQ(file[14], 40);
    EXPECT_EQ(file[14 + 8], 2) << "height positive: rows bottom-up";
    // 256 is stored little-endian as 0x00, 0x01, so byte 32 of the info header is 0 and byte 33 is
    // 1.
    EXPECT_EQ(file[14 + 32], 0) << "colours used 256 (low byte)";
    EXPECT_EQ(file[14 + 33], 1);
    EXPECT_EQ(file[14 + 36], 2) << "important colours";
    // Colour table entries are stored blue, green, red, reserved, so (1, 2, 3) becomes 3, 2, 1, 0.
    EXPECT_EQ((std::vector<std::uint8_t>(file.begin() + 54, file.begin() + 62)),
              (std::vector<std::uint8_t>{3, 2, 1, 0, 6, 5, 4, 0}));
    // Rows are stored bottom-up. The first stored row is picture row 1, whose pixel at column 2
    // sits at rows + 2. Picture row 0 follows at rows + 4, with its pixel at column 0.
    EXPECT_EQ(file[rows + 2], 1) << "row 1 is stored first";
    EXPECT_EQ(file[rows + 4], 1) << "row 0 second";
    EXPECT_EQ(target.PixelIndex(0, 0), 1);
    EXPECT_EQ(target.PixelIndex(2, 1), 1);
    // The target bitmap gets a full 256-entry colour table, not just the palette's two entries.
    EXPECT_EQ(target.ColorTable.entries.size(), 256u);

    // Returns the GIFException message, or "none" when nothing throws, so each expectation pins
    // both that a throw happens and which message it carries.
    auto message = [](auto&& make) {
        try {
            make();
        } catch (const GIFException& e) {
            return std::string(e.what());
        }
        return std::string("none");
    };
    EXPECT_EQ(message([&] { TDIBWriter(target, palette, 2, 2, TPixelFormat::pf4bit); }),
              "Unsupported PixelFormat");
    EXPECT_EQ(message([&] { TDIBWriter(target, palette, 0, 2, TPixelFormat::pf8bit); }),
              "Invalid image dimensions");
    EXPECT_EQ(message([&] {
                  TDIBWriter w(target, palette, 2, 2, TPixelFormat::pf24bit);
                  // A writer of two rows has rows 0 and 1, so row 2 is one past the end.
                  w.ScanLine(2);
              }),
              "Scan line index out of range");
}

// Every changed header claims more than the file holds, or a value the reader cannot use, and each
// must end in GIFException rather than a read past the data or a huge allocation.
TEST(ColorReduction, BmpReaderRefusesHeadersItsDataCannotFill) {
    TBitmap target;
    Palette palette;
    palette.entries = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    const std::vector<std::uint8_t> file = smallBmp(target, palette);
    auto load = [](std::vector<std::uint8_t> bytes) {
        MemoryStream in(std::move(bytes));
        TBitmap bitmap;
        bitmap.LoadFromBmp(in);
        return bitmap;
    };
    EXPECT_EQ(load(file).PixelIndex(2, 1), 1) << "the file as written reads back";
    // Writes v little-endian at byte at; at() throws if the offset runs past the file.
    auto put32 = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            bytes.at(at + k) = static_cast<std::uint8_t>(v >> (8 * k));
        }
        return bytes;
    };
    // Offsets 18 and 22 are the info header's width and height (14 + 4, 14 + 8), 46 is its colour
    // count (14 + 32) and 10 is the offset of the rows, as in the layout checked above.
    const std::vector<std::uint8_t> bad[] = {
        put32(put32(file, 18, 100000), 22, 100000), // 10^10 pixels in a few bytes
        put32(file, 22, 0x80000000u),               // a height that cannot be negated
        put32(file, 18, 0xFFFFFFFFu),               // a negative width
        put32(file, 46, 0xFFFFFFFFu),               // a negative colour count
        put32(file, 10, 0x7FFFFFFFu),               // rows past the end
    };
    for (const auto& bytes : bad) {
        EXPECT_THROW(load(bytes), GIFException);
    }
}

// Every method from 1 to 8, with dither 0 and 3, must give a non-empty 8-bit bitmap of the
// source's width and leave the source in 24 bits.
TEST(ColorReduction, ReductionsGiveEightBitBitmaps) {
    for (int method = 1; method <= 8; ++method) {
        for (int dither = 0; dither <= 6; dither += 3) {
            TBitmap source =
                picture24(17, 9, [](int x, int y) { return MakeColor(x * 15, y * 28, 99); });
            const TBitmap reduced = ReduceBitmapColors(source, method, dither, 4, std::nullopt);
            ASSERT_FALSE(reduced.Empty()) << method;
            EXPECT_EQ(reduced.PixelFormat(), TPixelFormat::pf8bit);
            EXPECT_EQ(reduced.Width(), 17);
            EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);
        }
    }
    TBitmap source = picture24(4, 4, [](int, int) { return 0; });
    // The custom-palette method without a palette gives an empty bitmap. So do method 10 and
    // dither 7, for which CreateDitherEngine returns no engine.
    EXPECT_TRUE(ReduceBitmapColors(source, ReduceCustomPalette, 0, 8, std::nullopt).Empty());
    EXPECT_TRUE(ReduceBitmapColors(source, 10, 0, 8, std::nullopt).Empty());
    EXPECT_TRUE(ReduceBitmapColors(source, ReduceWebPalette, 7, 8, std::nullopt).Empty());
    // ReduceNone keeps the bitmap in 24 bits instead of reducing it.
    EXPECT_EQ(ReduceBitmapColors(source, ReduceNone, 0, 8, std::nullopt).PixelFormat(),
              TPixelFormat::pf24bit);
}

} // namespace
} // namespace lumaroll
