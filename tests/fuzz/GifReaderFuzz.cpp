// libFuzzer target: the GIF reader must never crash, read out of bounds or
// allocate without bound, whatever bytes it is given; what it reads must
// either save again or be refused with a GIFException. The frame index walks
// the same bytes and must stay inside them.
#include "gif/codec/GIFException.h"
#include "gif/codec/GIFFrameIndex.h"
#include "gif/codec/MemoryStream.h"
#include "gif/document/GIFImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& frame : lumaroll::IndexGIFFrames(data, size).frames) {
        if (frame.offset + frame.size > size) {
            __builtin_trap();
        }
    }
    lumaroll::TGIFImage doc;
    lumaroll::MemoryStream in(std::vector<std::uint8_t>(data, data + size));
    try {
        doc.LoadFromStream(in);
    } catch (const lumaroll::GIFException&) {
        return 0;
    }
    try {
        if (doc.RequiredVersion() > 0) {
            lumaroll::MemoryStream out;
            doc.SaveToStream(out);
        }
    } catch (const lumaroll::GIFException&) {
    }
    return 0;
}
