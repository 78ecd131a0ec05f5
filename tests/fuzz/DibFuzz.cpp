// libFuzzer target: the BMP (DIB) reader takes any bytes: it reads a
// picture or refuses it with a GIFException, without crashing, reading
// out of bounds or allocating far more than the data can fill.
#include "gif/codec/GIFException.h"
#include "gif/codec/MemoryStream.h"
#include "gif/graphics/Bitmap.h"
#include "gif/graphics/DIBReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumaroll::MemoryStream in(std::vector<std::uint8_t>(data, data + size));
    lumaroll::TBitmap bitmap;
    try {
        bitmap.LoadFromBmp(in);
        lumaroll::TDIBReader reader(bitmap, bitmap.PixelFormat());
        for (int y = 0; y < reader.Height(); ++y) {
            reader.ScanLine(y);
        }
    } catch (const lumaroll::GIFException&) {
    }
    return 0;
}
