#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumaroll {

class Stream;

// Decodes the image data of one frame (code-size byte, sub-blocks,
// terminator) into pixel indices in plain row order, putting interlaced rows
// back in place. Pixels the data does not reach keep the fill value.
class LZWDecoder {
public:
    using Warn = std::function<void(const std::string& message)>;

    // A frame larger than this many pixels is only allocated in full once its
    // data has produced that many pixels; shorter data for it is refused, so a
    // tiny hostile file cannot make us allocate gigabytes.
    static constexpr std::size_t kUnprovenPixelLimit = std::size_t{1} << 24;

    // Reads the data section from the stream and returns width x height pixels.
    // Raises GIFException for invalid codes; data that ends early is warned about.
    static std::vector<std::uint8_t> Decode(Stream& stream, int width, int height, bool interlaced,
                                            std::uint8_t fill, const Warn& warn);
};

} // namespace lumaroll
