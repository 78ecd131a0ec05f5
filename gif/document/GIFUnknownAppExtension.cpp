/*
 * Writes and reads an unrecognised application extension's payload as length-prefixed sub-blocks,
 * keeping each block's bytes unchanged.
 */
#include "gif/document/GIFUnknownAppExtension.h"

#include "gif/codec/ByteIO.h"

namespace lumaroll {

void TGIFUnknownAppExtension::WritePayload(Stream& stream) {
    for (const TGIFBlock& block : Blocks) {
        stream.writeByte(static_cast<std::uint8_t>(block.Data.size()));
        stream.write(block.Data.data(), block.Data.size());
    }
    // The zero byte ends the sub-block chain.
    stream.writeByte(0);
}

void TGIFUnknownAppExtension::ReadPayload(Stream& stream) {
    Blocks.clear();
    for (const std::string& data : readSubBlocks(stream)) {
        Blocks.push_back({std::vector<std::uint8_t>(data.begin(), data.end())});
    }
}

} // namespace lumaroll
