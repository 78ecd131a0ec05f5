/*
 * Writes one frame's compressed raster as a GIF image data block. EncodeFrame resets the code and
 * bit state, writes the minimum code size, and streams codes through a sub-block writer that only
 * lives during the call. Then it emits the end code and the zero-length terminator.
 * nextInterlacedRow and nextSpan walk the pixels in GIF interlace order, one row at a time or one
 * contiguous span at a time.
 */
#include "GIFEncoder.h"

#include "Stream.h"

namespace lumaroll {

void TGIFEncoder::EncodeFrame(Stream& stream, int codeSize, int colorLimit,
                              const std::uint8_t* pixels, bool interlaced, int height, int width) {
    // Code sizes below 2 are raised to 2.
    codeSize_ = codeSize < 2 ? 2 : codeSize;
    colorLimit_ = colorLimit;
    pixels_ = pixels;
    interlaced_ = interlaced;
    height_ = height;
    width_ = width;

    stream.writeByte(static_cast<std::uint8_t>(codeSize_));

    // For codeSize 8, codes start 9 bits wide (limit 511), with clear 256, end 257 and 258 the
    // first free code.
    startWidth_ = codeSize_ + 1;
    codeWidth_ = startWidth_;
    widthLimit_ = (1 << codeWidth_) - 1;
    clearCode_ = 1 << codeSize_;
    endCode_ = clearCode_ + 1;
    firstFreeCode_ = clearCode_ + 2;
    bitBucket_ = 0;
    bitsPending_ = 0;

    // Interlaced frames count pixels per row; otherwise the whole image is one run.
    leftInRow_ = interlaced ? width : static_cast<std::int64_t>(width) * height;
    row_ = 0;
    pass_ = 0;
    spanRow_ = -1;
    spanPass_ = 0;
    cursor_ = pixels;

    writer_.emplace(stream);
    try {
        // A null or empty raster yields just the end code.
        if (pixels != nullptr && height > 0 && width > 0) {
            EncodeBody();
        }
        EmitCode(endCode_);
    } catch (...) {
        // The sub-blocks filled so far still reach the stream; no terminator follows.
        try {
            // A second failure while flushing is swallowed, so the original exception propagates.
            writer_->finish();
        } catch (...) {
        }
        writer_.reset();
        throw;
    }
    writer_->finish();
    writer_.reset();
    // Zero-length block ending the image data.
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
    // Drains whole bytes low bits first. With 11 pending bits, two bytes go out, and the second
    // holds 3 bits padded with zeros.
    while (bitsPending_ > 0) {
        writer_->PutByte(static_cast<std::uint8_t>(bitBucket_ & 0xFF));
        bitBucket_ >>= 8;
        bitsPending_ -= 8;
    }
    bitsPending_ = 0;
}

bool TGIFEncoder::nextInterlacedRow() {
    static constexpr int kStep[4] = {8, 8, 4, 2};
    static constexpr int kStart[4] = {0, 4, 2, 1};
    leftInRow_ = width_;
    row_ += kStep[pass_];
    // The loop skips passes with no rows. For height 1, after row 0 the passes start at rows 4, 2
    // and 1, all out of range, so the walk ends.
    while (row_ >= height_) {
        if (++pass_ > 3) {
            return false;
        }
        row_ = kStart[pass_];
    }
    cursor_ = pixels_ + static_cast<std::size_t>(row_) * static_cast<std::size_t>(width_);
    return true;
}

bool TGIFEncoder::nextSpan(const std::uint8_t*& begin, const std::uint8_t*& end) {
    static constexpr int kStep[4] = {8, 8, 4, 2};
    static constexpr int kStart[4] = {0, 4, 2, 1};
    const auto rowBytes = static_cast<std::size_t>(width_);
    if (!interlaced_) {
        // spanRow_ of -1 means nothing has been returned yet. A plain image is one span covering
        // every row.
        if (spanRow_ >= 0) {
            return false;
        }
        spanRow_ = 0;
        begin = pixels_;
        end = pixels_ + rowBytes * static_cast<std::size_t>(height_);
        return true;
    }
    if (spanRow_ < 0) {
        spanRow_ = 0;
    } else {
        spanRow_ += kStep[spanPass_];
        while (spanRow_ >= height_) {
            if (++spanPass_ > 3) {
                return false;
            }
            spanRow_ = kStart[spanPass_];
        }
    }
    begin = pixels_ + rowBytes * static_cast<std::size_t>(spanRow_);
    end = begin + rowBytes;
    return true;
}

} // namespace lumaroll
