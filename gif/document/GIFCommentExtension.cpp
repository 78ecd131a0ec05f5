/*
 * Writes each line as its own run of sub-blocks, then one zero terminator; reading fills Lines
 * from the sub-blocks.
 */
#include "gif/document/GIFCommentExtension.h"

#include "gif/codec/ByteIO.h"

namespace lumaroll {

void TGIFCommentExtension::WriteBody(Stream& stream) {
    for (const std::string& line : Lines) {
        writeSubBlocks(stream, line);
    }
    stream.writeByte(0);
}

void TGIFCommentExtension::ReadBody(Stream& stream) {
    Lines = readSubBlocks(stream);
}

} // namespace lumaroll
