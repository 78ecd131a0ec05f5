/*
 * Writes the 0x3B trailer byte; on loading, a missing or different byte raises a warning, not an
 * exception.
 */
#include "gif/document/GIFTrailer.h"

#include "gif/codec/Stream.h"

namespace lumaroll {

void TGIFTrailer::SaveToStream(Stream& stream) {
    stream.writeByte(0x3B);
}

void TGIFTrailer::LoadFromStream(Stream& stream) {
    std::uint8_t byte = 0;
    if (stream.read(&byte, 1) != 1 || byte != 0x3B) {
        ReportWarning(1, "Invalid Image trailer");
    }
}

} // namespace lumaroll
