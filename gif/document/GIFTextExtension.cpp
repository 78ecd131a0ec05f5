/*
 * Writes and reads the plain text block body: the 13-byte record, whose first byte is always the
 * size 12, then the text lines as sub-blocks and a closing zero byte.
 */
#include "gif/document/GIFTextExtension.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"

namespace lumaroll {

void TGIFTextExtension::WriteBody(Stream& stream) {
    // The block size is forced to 12 before writing.
    Record[0] = 12;
    stream.write(Record.data(), Record.size());
    for (const std::string& line : Lines) {
        writeSubBlocks(stream, line);
    }
    stream.writeByte(0);
}

void TGIFTextExtension::ReadBody(Stream& stream) {
    const std::uint8_t size = readU8(stream);
    std::uint8_t data[255] = {};
    stream.readExact(data, size);
    // A larger declared size is read in full, but only its first 12 bytes are kept.
    if (size < 12) {
        throw GIFException("Invalid GIF data");
    }
    Record[0] = 12;
    std::copy(data, data + 12, Record.begin() + 1);
    Lines = readSubBlocks(stream);
}

} // namespace lumaroll
