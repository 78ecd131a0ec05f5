#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lumaroll {

// A colour as 0x00BBGGRR: red in the low byte, then green, then blue.
using TColor = std::uint32_t;

constexpr TColor MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) |
           (static_cast<TColor>(blue) << 16);
}

// What happens to a frame's area before the next frame is drawn.
enum FrameDisposal : std::uint8_t {
    DisposeUnspecified = 0,
    DisposeKeep = 1,
    DisposeBackground = 2, // restore the area to the background
    DisposePrevious = 3,   // restore what was there before
};

enum TProgressStage { psStarting, psRunning, psEnding };

enum TGIFCompression { cmLZW = 0, cmRunLength = 1 };

// How pictures of more than 8 bits per pixel are reduced to a palette.
enum ColorReductionMethod : std::uint8_t {
    ReduceNone = 0,
    ReduceWindows20 = 1,
    ReduceWindowsHalftone = 2,
    ReduceWindowsGray = 3,
    ReduceMonochrome = 4,
    ReduceGrayScale = 5,
    ReduceWebPalette = 6,
    ReduceOptimized = 7,
    ReduceOptimizedWindows = 8,
    ReduceCustomPalette = 9,
};

// How colours are mapped onto a palette: nearest, or with error diffusion.
enum DitherMethod : std::uint8_t {
    DitherNearest = 0,
    DitherFloydSteinberg = 1,
    DitherStucki = 2,
    DitherSierra = 3,
    DitherJaJuNi = 4,
    DitherSteveArche = 5,
    DitherBurkes = 6,
};

// Receives the encoder's warnings: the object that reports, a severity and a message.
using TGIFWarningHandler =
    std::function<void(const void* sender, int severity, const std::string& message)>;

// Receives progress: sender, stage, percent done (0 ... 100), whether to
// redraw now, and a message such as "Saving...".
using TProgressEvent = std::function<void(const void* sender, TProgressStage stage, int percent,
                                          bool redrawNow, const std::string& message)>;

} // namespace lumaroll
