#pragma once

#include "gif/codec/GIFException.h"
#include "gif/codec/GIFWriter.h"
#include "gif/codec/Interlace.h"

#include <cstdint>
#include <optional>

namespace lumaroll {

class Stream;

// Base of the two image-data coders. Owns the parameters of one frame, the
// bit packing (least significant bit first), the pixel walk (plain or in the
// four interlace passes) and the sub-block writer. A coder object codes one
// frame: construct it, call EncodeFrame once, destroy it.
class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;

    // Writes the code-size byte, the coded data in sub-blocks and the 0x00
    // terminator. Raises GIFException "Color not in color table" for a pixel
    // index at or above colorLimit (the terminator is then not written).
    void EncodeFrame(Stream& stream, int codeSize, int colorLimit, const std::uint8_t* pixels,
                     bool interlaced, int height, int width);

protected:
    virtual void EmitCode(int code);
    virtual void EmitClear();
    virtual void EncodeBody() = 0;

    // The base bit packing, callable without a virtual dispatch.
    void packCode(int code) {
        if (bitsPending_ > 0) {
            bitBucket_ = (static_cast<std::uint32_t>(code) << bitsPending_) |
                         (bitBucket_ & ((1u << bitsPending_) - 1));
        } else {
            bitBucket_ = static_cast<std::uint32_t>(code);
        }
        bitsPending_ += codeWidth_;
        while (bitsPending_ >= 8) {
            writer_->PutByte(static_cast<std::uint8_t>(bitBucket_ & 0xFF));
            bitBucket_ >>= 8;
            bitsPending_ -= 8;
        }
        if (code == endCode_) {
            flushBits();
        }
    }

    // Reads the pixel under the cursor, checked against the colour limit.
    int readPixel() {
        const int pixel = *cursor_++;
        if (pixel >= colorLimit_) {
            throw GIFException("Color not in color table");
        }
        return pixel;
    }

    // Moves the walk on; false when every pixel has been read.
    bool NextPixel() {
        if (--leftInRow_ >= 1) {
            return true;
        }
        return interlaced_ && nextInterlacedRow();
    }

    // The same walk as NextPixel, a contiguous span at a time: the whole frame,
    // or one row at a time in interlace order. False when every span was given.
    bool nextSpan(const std::uint8_t*& begin, const std::uint8_t*& end);

    int codeSize_ = 2;
    int colorLimit_ = 0;
    bool clearPending_ = false;
    int codeWidth_ = 0;
    int startWidth_ = 0;
    int widthLimit_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    int firstFreeCode_ = 0;

private:
    void flushBits();
    bool nextInterlacedRow();

    int width_ = 0;
    int height_ = 0;
    bool interlaced_ = false;
    const std::uint8_t* pixels_ = nullptr;
    std::optional<TGIFWriter> writer_;
    std::uint32_t bitBucket_ = 0;
    int bitsPending_ = 0;
    const std::uint8_t* cursor_ = nullptr;
    std::int64_t leftInRow_ = 0;
    InterlacedRows rows_;
    InterlacedRows spanRows_;
    bool spanStarted_ = false;
};

} // namespace lumaroll
