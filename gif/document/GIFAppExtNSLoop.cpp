/*
 * Writes and reads the payload of the looping block: a sub-block with id 1 and a 16-bit repeat
 * count, an optional sub-block with id 2 and a 32-bit buffer hint, then the terminator. Reading
 * takes the sub-blocks in any order and ignores unknown or too short ones.
 */
#include "gif/document/GIFAppExtNSLoop.h"

#include "gif/codec/ByteIO.h"

namespace lumaroll {

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {
    SetFullIdentifier("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::WritePayload(Stream& stream) {
    const std::uint8_t loop[3] = {3, 1, 0};
    // Size byte 3, then id 1; the two count bytes follow.
    stream.write(loop, 2);
    writeU16(stream, RepeatCount);
    // A zero hint is not written, so a block read with an explicit zero hint is written back
    // without that sub-block.
    if (BufferHint != 0) {
        // Size 5, id 2, then the hint low byte first: 0x00012345 gives 45 23 01 00.
        const std::uint8_t hint[6] = {5,
                                      2,
                                      static_cast<std::uint8_t>(BufferHint & 0xFF),
                                      static_cast<std::uint8_t>((BufferHint >> 8) & 0xFF),
                                      static_cast<std::uint8_t>((BufferHint >> 16) & 0xFF),
                                      static_cast<std::uint8_t>(BufferHint >> 24)};
        stream.write(hint, sizeof hint);
    }
    // The zero-length sub-block ends the payload.
    stream.writeByte(0);
}

void TGIFAppExtNSLoop::ReadPayload(Stream& stream) {
    for (const std::string& block : readSubBlocks(stream)) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(block.data());
        // If a sub-block id repeats, the last one read wins.
        if (block.size() >= 3 && b[0] == 1) {
            RepeatCount = getU16(b + 1);
        } else if (block.size() >= 5 && b[0] == 2) {
            BufferHint =
                static_cast<std::uint32_t>(b[1]) | (static_cast<std::uint32_t>(b[2]) << 8) |
                (static_cast<std::uint32_t>(b[3]) << 16) | (static_cast<std::uint32_t>(b[4]) << 24);
        }
    }
}

} // namespace lumaroll
