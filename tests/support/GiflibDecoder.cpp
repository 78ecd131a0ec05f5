/*
 * Links the tests to giflib. It decodes a GIF held in memory into a GiflibResult, composes those
 * frames into the canvas pictures a viewer would show, and builds a minimal GIF around raw coded
 * image data. decodeWithGiflib feeds giflib through a MemoryReader read callback. composeFrames
 * consumes its result, and the output of wrapImageData can go straight back into decodeWithGiflib.
 * Colours are 0x00BBGGRR throughout.
 */
#include "GiflibDecoder.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>

namespace lumaroll::test {

namespace {

// A cursor over the caller's bytes; they must stay alive while giflib reads, which
// decodeWithGiflib ensures by closing the handle before it returns.
struct MemoryReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos;
};

// giflib's input callback. It copies at most count bytes and returns fewer at the end of the data,
// then 0, so pos never passes size.
int readFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = reader->bytes->size() - reader->pos;
    const std::size_t n = std::min(left, static_cast<std::size_t>(count));
    std::memcpy(out, reader->bytes->data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

// Little-endian, as GIF stores 16-bit fields: 320 becomes 0x40, 0x01.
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
    // DGifSlurp reads every image with its extension blocks at once. On failure the open handle
    // still has to be closed.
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
        // RasterBits holds one index per pixel, width * height of them.
        const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
        frame.pixels.assign(image.RasterBits, image.RasterBits + count);
        // A local table wins over the global one. With neither, palette stays empty and
        // composeFrames paints those pixels 0.
        const ColorMapObject* map =
            image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        if (map != nullptr) {
            for (int c = 0; c < map->ColorCount; ++c) {
                const GifColorType& rgb = map->Colors[c];
                frame.palette.push_back(static_cast<std::uint32_t>(rgb.Red) |
                                        (static_cast<std::uint32_t>(rgb.Green) << 8) |
                                        (static_cast<std::uint32_t>(rgb.Blue) << 16));
            }
        }
        GraphicsControlBlock gcb;
        // hasControl is taken from the extension blocks themselves, so it is true only when a
        // graphics control block is really attached. giflib marks "no transparent colour" with -1,
        // the field's default.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            for (int e = 0; e < image.ExtensionBlockCount; ++e) {
                frame.hasControl |= image.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE;
            }
            frame.delay = gcb.DelayTime;
            frame.disposal = gcb.DisposalMode;
            frame.transparentIndex = gcb.TransparentColor;
        }
        // Looks for an application block with the 11-byte identifier NETSCAPE2.0 whose next
        // sub-block starts with 1. The two bytes after that are the repeat count, little-endian:
        // 1, 0x05, 0x00 gives 5.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount >= 3 &&
                next.Bytes[0] == 1) {
                frame.loopCount = next.Bytes[1] | (next.Bytes[2] << 8);
            }
        }
        result.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return result;
}

// Draws each frame's in-canvas pixels over the canvas and skips its transparent index. Since
// indices are 0 to 255, a transparentIndex of -1 never matches. An index past the palette paints
// 0.
std::vector<std::vector<std::uint32_t>> composeFrames(const GiflibResult& gif,
                                                      std::uint32_t background) {
    const auto w = static_cast<std::size_t>(gif.canvasWidth);
    const auto h = static_cast<std::size_t>(gif.canvasHeight);
    std::vector<std::uint32_t> canvas(w * h, background);
    std::vector<std::vector<std::uint32_t>> shown;
    for (const GiflibFrame& f : gif.frames) {
        // The snapshot is needed for DISPOSE_PREVIOUS, which puts the frame's rectangle back as it
        // was before drawing.
        const std::vector<std::uint32_t> before = canvas;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                const std::size_t cx = static_cast<std::size_t>(f.left + x);
                const std::size_t cy = static_cast<std::size_t>(f.top + y);
                const int v = f.pixels[static_cast<std::size_t>(y) * f.width + x];
                if (cx >= w || cy >= h || v == f.transparentIndex) {
                    continue;
                }
                canvas[cy * w + cx] =
                    static_cast<std::size_t>(v) < f.palette.size() ? f.palette[v] : 0;
            }
        }
        // The shown picture is stored before disposal, because disposal only affects what the next
        // frame is drawn over.
        shown.push_back(canvas);
        // Any other disposal mode leaves the drawn pixels in place. Example: a 2 x 2 frame at
        // (1,1) with DISPOSE_BACKGROUND turns those four pixels back to background after it is
        // shown.
        if (f.disposal == DISPOSE_BACKGROUND || f.disposal == DISPOSE_PREVIOUS) {
            for (int y = 0; y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x) {
                    const std::size_t cx = static_cast<std::size_t>(f.left + x);
                    const std::size_t cy = static_cast<std::size_t>(f.top + y);
                    if (cx < w && cy < h) {
                        canvas[cy * w + cx] =
                            f.disposal == DISPOSE_BACKGROUND ? background : before[cy * w + cx];
                    }
                }
            }
        }
    }
    return shown;
}

std::vector<std::uint8_t> wrapImageData(const std::vector<std::uint8_t>& imageData, int width,
                                        int height, int codeSize, bool interlaced) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    putU16(out, width);
    putU16(out, height);
    // Both the colour resolution and the global table size fields hold depth - 1. For codeSize 2
    // the byte is 0x80|0x10|0x01 = 0x91, and the table has 4 greys: 0, 85, 170, 255. A codeSize
    // below 1 is treated as 1, giving two entries, 0 and 255.
    const int depth = std::max(codeSize, 1);
    out.push_back(static_cast<std::uint8_t>(0x80 | ((depth - 1) << 4) | (depth - 1)));
    // Background colour index 0 and pixel aspect 0.
    out.push_back(0);
    out.push_back(0);
    const int entries = 1 << depth;
    for (int i = 0; i < entries; ++i) {
        const auto grey = static_cast<std::uint8_t>(i * 255 / std::max(entries - 1, 1));
        out.insert(out.end(), {grey, grey, grey});
    }
    // Image separator, then an image at (0,0) covering the whole screen. 0x40 sets the interlace
    // flag, and there is no local table.
    out.push_back(0x2C);
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, width);
    putU16(out, height);
    out.push_back(interlaced ? 0x40 : 0x00);
    // The data is copied as is, so it must bring its own code-size byte and block terminator. 0x3B
    // is the trailer.
    out.insert(out.end(), imageData.begin(), imageData.end());
    out.push_back(0x3B);
    return out;
}

} // namespace lumaroll::test
