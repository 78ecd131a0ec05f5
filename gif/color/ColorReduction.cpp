/*
 * Builds the fixed and optimized palettes and maps a picture onto one of them. ReduceBitmapColors
 * converts the source to 24 bits and gets the method's palette, a matcher for it and a dither
 * engine. It then writes an 8-bit bitmap row by row in the engine's column order, and any missing
 * piece gives an empty bitmap.
 */
#include "gif/color/ColorReduction.h"

#include "gif/color/ColorQuantizer.h"
#include "gif/color/DitherEngine.h"
#include "gif/color/FastColorLookup.h"
#include "gif/color/GrayScaleLookup.h"
#include "gif/color/MonochromeLookup.h"
#include "gif/color/NetscapeColorLookup.h"
#include "gif/color/SlowColorLookup.h"
#include "gif/graphics/DIBReader.h"
#include "gif/graphics/DIBWriter.h"

#include <array>
#include <memory>

namespace lumaroll {

Palette BuildWebPalette() {
    Palette p;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                // Red varies slowest and blue fastest, so entry 36r + 6g + b holds each level
                // times 51: entry 43 is 51, 51, 51.
                p.entries.push_back({static_cast<std::uint8_t>(51 * r),
                                     static_cast<std::uint8_t>(51 * g),
                                     static_cast<std::uint8_t>(51 * b), 0});
            }
        }
    }
    return p;
}

Palette BuildGrayPalette() {
    Palette p;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        p.entries.push_back({v, v, v, 0});
    }
    return p;
}

Palette BuildMonochromePalette() {
    Palette p;
    p.entries = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    return p;
}

Palette BuildWindowsGrayPalette() {
    Palette p;
    for (std::uint8_t v : {0, 128, 192, 255}) {
        p.entries.push_back({v, v, v, 0});
    }
    return p;
}

Palette BuildSystemPalette() {
    Palette p;
    p.entries = {{0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
                 {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
                 {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
                 {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
                 {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};
    return p;
}

Palette BuildHalftonePalette() {
    const Palette system = BuildSystemPalette();
    Palette p;
    p.entries.assign(system.entries.begin(), system.entries.begin() + 10);
    const Palette cube = BuildWebPalette();
    p.entries.insert(p.entries.end(), cube.entries.begin(), cube.entries.end());
    // Greys i * 255 / 21 run from 12 to 242, leaving black and white to the cube; the total is 10
    // + 216 + 20 + 10 = 256.
    for (int i = 1; i <= 20; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 255 / 21);
        p.entries.push_back({v, v, v, 0});
    }
    p.entries.insert(p.entries.end(), system.entries.begin() + 10, system.entries.end());
    return p;
}

Palette BuildOptimizedPalette(TBitmap& bitmap, int colors, int colorBits, bool withSystemColors) {
    TDIBReader reader(bitmap, TPixelFormat::pf24bit);
    Palette p;
    // Unfilled entries stay zero, so a picture with fewer colours than slots ends in black
    // entries; with system colours the count is 256 whatever colors says.
    p.entries.assign(static_cast<std::size_t>(withSystemColors ? 256 : colors), PaletteEntry{});
    int first = 0;
    int quantized = colors;
    if (withSystemColors) {
        const Palette system = BuildSystemPalette();
        std::copy(system.entries.begin(), system.entries.begin() + 10, p.entries.begin());
        // Static colours sit at 0 to 9 and 246 to 255, leaving 236 slots from index 10 for the
        // octree.
        std::copy(system.entries.begin() + 10, system.entries.end(), p.entries.begin() + 246);
        first = 10;
        quantized = 236;
    }
    TColorQuantizer quantizer(quantized, colorBits);
    quantizer.AddImage(reader);
    std::array<PaletteEntry, 256> found{};
    // The min keeps the copy within the quantized slots even if the octree reports more entries.
    const int k = std::min(quantizer.ReadPalette(found), quantized);
    std::copy(found.begin(), found.begin() + k, p.entries.begin() + first);
    return p;
}

namespace {

std::optional<Palette> paletteOf(int method, TBitmap& bitmap, int bits,
                                 const std::optional<Palette>& custom) {
    switch (method) {
    case ReduceWindows20:
        return BuildSystemPalette();
    case ReduceWindowsHalftone:
        return BuildHalftonePalette();
    case ReduceWindowsGray:
        return BuildWindowsGrayPalette();
    case ReduceMonochrome:
        return BuildMonochromePalette();
    case ReduceGrayScale:
        return BuildGrayPalette();
    case ReduceWebPalette:
        return BuildWebPalette();
    case ReduceOptimized:
        // Bits are clamped to 1 to 8, giving 2 to 256 entries, so bits 4 give 16; colour bits 8
        // let the octree reach full channel depth.
        return BuildOptimizedPalette(bitmap, 1 << std::clamp(bits, 1, 8), 8, false);
    case ReduceOptimizedWindows:
        return BuildOptimizedPalette(bitmap, 256, 8, true);
    case ReduceCustomPalette:
        // Without a custom palette an empty one comes back; its matcher then has no colours and
        // the caller returns an empty bitmap.
        return custom.value_or(Palette{});
    default:
        return std::nullopt;
    }
}

std::unique_ptr<TColorLookup> matcherOf(int method, const Palette& palette) {
    switch (method) {
    case ReduceMonochrome:
        return std::make_unique<TMonochromeLookup>();
    case ReduceGrayScale:
        return std::make_unique<TGrayScaleLookup>();
    case ReduceWebPalette:
        return std::make_unique<TNetscapeColorLookup>();
    case ReduceOptimized:
        return std::make_unique<TFastColorLookup>(palette);
    default:
        // Windows, halftone, optimized-Windows and custom palettes all go to TSlowColorLookup.
        return std::make_unique<TSlowColorLookup>(palette);
    }
}

} // namespace

TBitmap ReduceBitmapColors(TBitmap& bitmap, int method, int dither, int reductionBits,
                           const std::optional<Palette>& customPalette) {
    TBitmap result;
    if (method == ReduceNone) {
        result = bitmap;
        result.SetPixelFormat(TPixelFormat::pf24bit);
        return result;
    }
    // Constructing the reader converts the source to 24 bits in place, before the palette is built
    // from it.
    TDIBReader reader(bitmap, TPixelFormat::pf24bit);
    const std::optional<Palette> palette = paletteOf(method, bitmap, reductionBits, customPalette);
    if (!palette) {
        return result;
    }
    // The matcher is declared before the engine, which holds a reference to it, so it is destroyed
    // after the engine.
    std::unique_ptr<TColorLookup> matcher = matcherOf(method, *palette);
    if (matcher->ColorCount() == 0) {
        return result;
    }
    std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(dither, reader.Width(), *matcher);
    if (!engine) {
        return result;
    }
    {
        // The writer hands its image to the result when it goes out of scope.
        TDIBWriter writer(result, *palette, reader.Height(), reader.Width(), TPixelFormat::pf8bit);
        for (int y = 0; y < reader.Height(); ++y) {
            const std::uint8_t* in = reader.ScanLine(y);
            std::uint8_t* out = writer.ScanLine(y);
            while (engine->InRow()) {
                const int x = engine->Column();
                // The engine walks serpentine, so x comes from Column() and odd rows are written
                // right to left; red is byte 2 of each pixel.
                out[x] = engine->MapPixel(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            }
            engine->NextRow();
        }
    }
    return result;
}

} // namespace lumaroll
