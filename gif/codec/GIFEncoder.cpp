/*
 * Drives the coding of one frame's image data. EncodeFrame sets the code parameters, lets the
 * subclass's EncodeBody emit codes, and packs them least significant bit first into a sub-block
 * writer that sits between the coder and the stream. Pixels are walked either as the whole frame
 * or row by row in interlace order.
 */
#include "gif/codec/GIFEncoder.h"

#include "gif/codec/Stream.h"

namespace lumaroll {

void TGIFEncoder::EncodeFrame(Stream& stream, int codeSize, int colorLimit,
                              const std::uint8_t* pixels, bool interlaced, int height, int width) {
    codeSize_ = codeSize < 2 ? 2 : codeSize;
    colorLimit_ = colorLimit;
    pixels_ = pixels;
    interlaced_ = interlaced;
    height_ = height;
    width_ = width;

    stream.writeByte(static_cast<std::uint8_t>(codeSize_));

    // For codeSize 8, codes start 9 bits wide, widthLimit is 511, clear is 256, end is 257 and the
    // first dictionary code is 258.
    startWidth_ = codeSize_ + 1;
    codeWidth_ = startWidth_;
    widthLimit_ = (1 << codeWidth_) - 1;
    clearCode_ = 1 << codeSize_;
    endCode_ = clearCode_ + 1;
    firstFreeCode_ = clearCode_ + 2;
    bitBucket_ = 0;
    bitsPending_ = 0;

    // Interlaced walks count down one row at a time and jump rows through rows_; plain walks count
    // the whole frame as one run.
    leftInRow_ = interlaced ? width : static_cast<std::int64_t>(width) * height;
    rows_ = InterlacedRows(height);
    // A separate walk, so nextSpan does not disturb the cursor that NextPixel moves.
    spanRows_ = InterlacedRows(height);
    spanStarted_ = false;
    cursor_ = pixels;

    writer_.emplace(stream);
    try {
        if (pixels != nullptr && height > 0 && width > 0) {
            EncodeBody();
        }
        EmitCode(endCode_);
    } catch (...) {
        // The sub-blocks filled so far still reach the stream; no terminator follows.
        try {
            writer_->finish();
        } catch (...) {
        }
        writer_.reset();
        throw;
    }
    // The writer must flush its partial sub-block before the terminator goes straight to the
    // stream, or the 0x00 would land ahead of the last data.
    writer_->finish();
    writer_.reset();
    stream.writeByte(0);
}

void TGIFEncoder::EmitCode(int code) {
    packCode(code);
}

void TGIFEncoder::EmitClear() {
    clearPending_ = true;
    EmitCode(clearCode_);
}

void TGIFEncoder::flushBits() {
    while (bitsPending_ > 0) {
        writer_->PutByte(static_cast<std::uint8_t>(bitBucket_ & 0xFF));
        bitBucket_ >>= 8;
        bitsPending_ -= 8;
    }
    // The loop can go below zero (3 pending bits give one byte and leave -5), so the count is set
    // back to zero.
    bitsPending_ = 0;
}

bool TGIFEncoder::nextInterlacedRow() {
    leftInRow_ = width_;
    if (!rows_.Advance()) {
        return false;
    }
    cursor_ = pixels_ + static_cast<std::size_t>(rows_.Row()) * static_cast<std::size_t>(width_);
    return true;
}

bool TGIFEncoder::nextSpan(const std::uint8_t*& begin, const std::uint8_t*& end) {
    const auto rowBytes = static_cast<std::size_t>(width_);
    if (!interlaced_) {
        if (spanStarted_) {
            return false;
        }
        spanStarted_ = true;
        begin = pixels_;
        end = pixels_ + rowBytes * static_cast<std::size_t>(height_);
        return true;
    }
    // The first interlaced span is row 0, where the walk starts, taken without advancing.
    if (!spanStarted_) {
        spanStarted_ = true;
    } else if (!spanRows_.Advance()) {
        return false;
    }
    begin = pixels_ + rowBytes * static_cast<std::size_t>(spanRows_.Row());
    end = begin + rowBytes;
    return true;
}

} // namespace lumaroll
