#pragma once

#include "gif/codec/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumaroll {

// Little-endian values and GIF data sub-blocks on a stream.

inline std::uint8_t readU8(Stream& s) {
    std::uint8_t v = 0;
    s.readExact(&v, 1);
    return v;
}

inline std::uint16_t readU16(Stream& s) {
    std::uint8_t b[2];
    s.readExact(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline void writeU16(Stream& s, std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v & 0xFF),
                               static_cast<std::uint8_t>(v >> 8)};
    s.write(b, 2);
}

inline void putU16(std::uint8_t* out, std::uint16_t v) {
    out[0] = static_cast<std::uint8_t>(v & 0xFF);
    out[1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::uint16_t getU16(const std::uint8_t* in) {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

// Writes text cut into sub-blocks of at most 255 bytes; an empty text writes nothing.
void writeSubBlocks(Stream& s, const std::string& text);
// Reads sub-blocks up to and including the 0x00 terminator, one string each.
std::vector<std::string> readSubBlocks(Stream& s);

} // namespace lumaroll
