#pragma once

namespace lumaroll {

// The size options of the GIF panel.
struct TSizeOptions {
    int scale = 20;      // percent of the video's size, 1 ... 500
    bool custom = false; // the GIF has its own width and height
    bool stretch = true; // with custom: stretch the whole frame, else cut a window
    int width = 10;
    int height = 10;
    int x = 0; // left of the cut-out window in the scaled frame
    int y = 0;
};

// The options after the rule, with the spin edits' new upper bounds and
// which controls are enabled.
struct TSizeState {
    TSizeOptions options;
    int widthMax = 500;
    int heightMax = 500;
    int xMax = 0;
    int yMax = 0;
    bool widthEnabled = false;
    bool heightEnabled = false;
    bool stretchEnabled = false;
    bool xEnabled = false;
    bool yEnabled = false;
};

// Spin-edit bounds of the options.
inline constexpr int kScaleMin = 1;
inline constexpr int kScaleMax = 500;
inline constexpr int kSizeMin = 10;
inline constexpr int kSizeMax = 500;
// A GIF's width and height are 16-bit numbers.
inline constexpr int kGifSideMax = 65535;
inline constexpr const char* kGifTooLargeText =
    "A GIF can be at most 65535 pixels wide and 65535 pixels high.";

// Raises kGifTooLargeText when the GIF would be wider or higher than a GIF
// can be: the one check every conversion and estimate makes first.
void RequireGifSides(const TSizeOptions& size);

// Keeps the size options consistent with each other and with a video of
// videoWidth x videoHeight: raises a scale that gives a side below 10
// pixels to the smallest scale that gives 10 (as far as 500 % allows), bounds width and X by the
// scaled width and height and Y by the scaled height, keeps a cut-out window inside the scaled
// frame, and without custom makes the GIF the whole scaled frame. It also lowers a scale that would
// make a scaled side wider than a GIF can be (kGifSideMax). A spin edit keeps its value within its
// bounds; when an upper bound falls below the lower one, the upper bound wins.
TSizeState ApplySizeRule(int videoWidth, int videoHeight, const TSizeOptions& options);

// A side of the frame scaled before a window is cut out of it: scale x
// side / 100, rounded (halves to even).
int ResizedSide(int side, int scale);

// The scaled frame's size: scale x video size div 100.
inline int ScaledSize(int videoSize, int scale) {
    return scale * videoSize / 100;
}

} // namespace lumaroll
