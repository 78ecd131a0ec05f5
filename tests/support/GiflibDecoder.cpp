#include "GiflibDecoder.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>

namespace lumaroll::test {

namespace {

struct MemoryReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = reader->bytes->size() - reader->pos;
    const std::size_t n = std::min(left, static_cast<std::size_t>(count));
    std::memcpy(out, reader->bytes->data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

void putU16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

} // namespace

GiflibResult decodeWithGiflib(const std::vector<std::uint8_t>& bytes) {
    GiflibResult result;
    MemoryReader reader{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
    if (gif == nullptr) {
        result.error = GifErrorString(error);
        return result;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        result.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.ok = true;
    result.canvasWidth = gif->SWidth;
    result.canvasHeight = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GiflibFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        frame.interlaced = image.ImageDesc.Interlace;
        const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
        frame.pixels.assign(image.RasterBits, image.RasterBits + count);
        result.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return result;
}

std::vector<std::uint8_t> wrapImageData(const std::vector<std::uint8_t>& imageData, int width,
                                        int height, int codeSize, bool interlaced) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    putU16(out, width);
    putU16(out, height);
    const int depth = std::max(codeSize, 1);
    out.push_back(static_cast<std::uint8_t>(0x80 | ((depth - 1) << 4) | (depth - 1)));
    out.push_back(0);
    out.push_back(0);
    const int entries = 1 << depth;
    for (int i = 0; i < entries; ++i) {
        const auto grey = static_cast<std::uint8_t>(i * 255 / std::max(entries - 1, 1));
        out.insert(out.end(), {grey, grey, grey});
    }
    out.push_back(0x2C);
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, width);
    putU16(out, height);
    out.push_back(interlaced ? 0x40 : 0x00);
    out.insert(out.end(), imageData.begin(), imageData.end());
    out.push_back(0x3B);
    return out;
}

} // namespace lumaroll::test
