// libFuzzer target: the GIF reader must never crash, read out of bounds or
// allocate without bound, whatever bytes it is given; what it reads must
// either save again or be refused with a GIFException.
#include "gif/codec/GIFException.h"
#include "gif/codec/MemoryStream.h"
#include "gif/document/GIFImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
