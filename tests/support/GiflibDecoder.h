#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumaroll::test {

// One frame as giflib decodes it: its descriptor and its raster in plain row
// order (giflib puts interlaced rows back in place).
struct GiflibFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<std::uint8_t> pixels;
    // The frame's effective table as 0x00BBGGRR colours (local, else global).
    std::vector<std::uint32_t> palette;
    bool hasControl = false;
    int delay = 0;
    int disposal = 0;
    int transparentIndex = -1;
    // Repeat count of a looping block before this frame, -1 when none.
    int loopCount = -1;
};

struct GiflibResult {
    bool ok = false;
    std::string error;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::vector<GiflibFrame> frames;
};

// The pictures a viewer shows, one per frame, as 0x00BBGGRR canvas pixels:
// each frame drawn over the previous state (transparent pixels skipped),
// then its disposal applied. The canvas starts as `background`.
std::vector<std::vector<std::uint32_t>> composeFrames(const GiflibResult& gif,
                                                      std::uint32_t background = 0);

// Decodes a whole GIF held in memory with giflib, the independent decoder
// the tests check our files against.
GiflibResult decodeWithGiflib(const std::vector<std::uint8_t>& bytes);

// Wraps coded image data (code-size byte, sub-blocks, terminator) in a
// minimal GIF89a file: a global table of 2^codeSize grey entries, one image
// descriptor and the trailer.
std::vector<std::uint8_t> wrapImageData(const std::vector<std::uint8_t>& imageData, int width,
                                        int height, int codeSize, bool interlaced);

} // namespace lumaroll::test
