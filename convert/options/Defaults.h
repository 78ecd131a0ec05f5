#pragma once

namespace lumaroll {

// The GIF options' defaults and ranges: the one home that the window, its
// settings file and the command line all read. (The size bounds live with
// the size rule, in SizeRule.h.)
inline constexpr int kDefaultScale = 20; // percent of the video's size

inline constexpr int kDefaultSpeed = 100; // percent
inline constexpr int kSpeedMin = 10;
inline constexpr int kSpeedMax = 500;
inline constexpr int kSpeedStep = 10;

inline constexpr int kDefaultSamplingStep = 4; // every 4th frame ("1/4")
inline constexpr int kSamplingStepMax = 10;    // "1/10"

inline constexpr int kDefaultColors = 64;
inline constexpr int kColorsMin = 4;
inline constexpr int kColorsMax = 256;

inline constexpr bool kDefaultLoop = true;

// The pause at the end: hundredths of a second the last frame is held
// longer before the GIF plays again.
inline constexpr int kDefaultEndPause = 0;
inline constexpr int kEndPauseMax = 6000; // a minute

// The smaller-file mode: off (0) unless asked for; 1 ... 100 is how much
// the file may give up, kDefaultLossy where the user does not say.
inline constexpr int kLossyOff = 0;
inline constexpr int kLossyMax = 100;
inline constexpr int kDefaultLossy = 15;

// What a level of the smaller-file mode allows.
struct TLossySettings {
    double tolerance = 0;       // the colour distance a pixel may drift from its frame's colour
    bool orderedDither = false; // dithering that stays put in still areas
    bool spareIndex = false;    // 256 colours: 255, leaving an index for transparency
    // Every frame that moves gets a palette of its own; only a picture that
    // is practically the one a palette was chosen for keeps it. A palette
    // kept from an earlier frame, even one whose error on the new frame is
    // barely larger, loses small areas of new colour and smooth gradients
    // (measured on an animated clip at 256 colours: 0.013 SSIM lower); the
    // screen's merge still leaves grain in place, so the file grows little.
    bool freshPalettes = false;
};

constexpr TLossySettings LossySettings(int level) {
    if (level <= kLossyOff) {
        return {};
    }
    return {.tolerance = level < 5 ? 1.0 : level / 5.0,
            .orderedDither = true,
            .spareIndex = true,
            .freshPalettes = true};
}

// Thresholds of the size warning before a save.
inline constexpr int kDefaultMaxFrameCountAsk = 100;
inline constexpr int kDefaultMaxWHAsk = 500;

// A watermark's place lies within this many pixels of the frame's corner,
// either way (further out it could never show).
inline constexpr int kWatermarkPosMax = 100000;
// The largest size limit, in kilobytes.
inline constexpr int kMaxSizeKBMax = 4000000;

// The frame-count list's index of a sampling step: "Original video" is 1,
// "1/2" is 2 ... "1/10" is 10.
constexpr int SamplingIndex(int step) {
    return step - 1;
}

// The colour list's index of a colour count: "4 color" is 0 ... "256 color" is 6.
constexpr int ColorIndex(int colors) {
    int index = 0;
    while ((kColorsMin << index) < colors && index < 6) {
        ++index;
    }
    return index;
}

// The colour count of a colour list index; an index outside the list (a
// list a language pack made shorter, nothing selected) gives the default.
constexpr int ColorsOfIndex(int index) {
    return index >= 0 && index <= ColorIndex(kColorsMax) ? kColorsMin << index : kDefaultColors;
}

} // namespace lumaroll
