/*
 * Moves GIF data sub-blocks between a stream and strings: writing cuts text into length-prefixed
 * pieces, and reading collects pieces until a zero length byte.
 */
#include "gif/codec/ByteIO.h"

#include <algorithm>

namespace lumaroll {

void writeSubBlocks(Stream& s, const std::string& text) {
    for (std::size_t pos = 0; pos < text.size(); pos += 255) {
        // A 600-byte text gives lengths 255, 255 and 90; no 0x00 terminator is written here.
        const std::size_t n = std::min<std::size_t>(255, text.size() - pos);
        s.writeByte(static_cast<std::uint8_t>(n));
        s.write(text.data() + pos, n);
    }
}

std::vector<std::string> readSubBlocks(Stream& s) {
    std::vector<std::string> blocks;
    for (std::uint8_t n = readU8(s); n != 0; n = readU8(s)) {
        std::string block(n, '\0');
        s.readExact(block.data(), n);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

} // namespace lumaroll
