#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumaroll {

// Where one frame of a GIF file lies: from its graphic control block (or
// its image descriptor when it has none) to the end of its image data.
struct TGIFFrameSpan {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint16_t delay = 0; // hundredths of a second
};

// The layout of a GIF file's bytes: the header with its global colour
// table (and anything before the first frame), and each frame's span.
struct TGIFFrameIndex {
    std::size_t headerSize = 0;
    std::vector<TGIFFrameSpan> frames;
    bool complete = false; // the trailer was reached
};

// Walks the blocks of a GIF file without decoding any image data. Stops at
// the first block that does not fit the bytes (complete stays false).
TGIFFrameIndex IndexGIFFrames(const std::uint8_t* data, std::size_t size);

inline TGIFFrameIndex IndexGIFFrames(const std::vector<std::uint8_t>& bytes) {
    return IndexGIFFrames(bytes.data(), bytes.size());
}

} // namespace lumaroll
