/*
 * Finds where the header and each frame of a GIF file lie by stepping over blocks with a
 * bounds-checked reader, never decoding image data. A frame starts at its graphic control
 * extension when one precedes it, otherwise at its image descriptor, and ends after its data
 * terminator. A malformed or cut-off block ends the walk with what was found so far.
 */
#include "GIFFrameIndex.h"

namespace lumaroll {

namespace {

// 6 bytes of signature and version plus the 7-byte logical screen descriptor, whose packed field
// is byte 10.
constexpr std::size_t kScreenSize = 13; // signature, version, screen descriptor
constexpr std::size_t kImageDescriptorSize = 10;

// The size of a colour table a packed field announces (0 without one).
std::size_t colorTableSize(std::uint8_t packed) {
    // Bit 7 flags a table, and the low three bits n give 2^(n+1) entries of 3 bytes each: packed
    // 0x87 gives 3 << 8 = 768.
    return (packed & 0x80) != 0 ? 3u << ((packed & 7) + 1) : 0;
}

class BlockReader {
public:
    BlockReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Written as a subtraction so a large count cannot overflow; pos_ stays within size_ because
    // every Skip follows a Has check for the same amount.
    bool Has(std::size_t count) const { return count <= size_ - pos_; }
    std::uint8_t At(std::size_t offset) const { return data_[pos_ + offset]; }
    void Skip(std::size_t count) { pos_ += count; }
    std::size_t Position() const { return pos_; }

    // Skips a chain of data sub-blocks up to its terminator; false when the
    // bytes end first.
    bool SkipSubBlocks() {
        while (Has(1)) {
            const std::size_t length = At(0);
            if (!Has(length + 1)) {
                return false;
            }
            Skip(length + 1);
            if (length == 0) {
                return true;
            }
        }
        return false;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace

TGIFFrameIndex IndexGIFFrames(const std::uint8_t* data, std::size_t size) {
    TGIFFrameIndex index;
    BlockReader in(data, size);
    if (!in.Has(kScreenSize) || in.At(0) != 'G' || in.At(1) != 'I' || in.At(2) != 'F') {
        return index;
    }
    const std::size_t global = colorTableSize(in.At(10));
    if (!in.Has(kScreenSize + global)) {
        return index;
    }
    in.Skip(kScreenSize + global);
    index.headerSize = in.Position();
    // The graphic control block of the frame to come, if one was read.
    bool control = false;
    TGIFFrameSpan frame;
    while (in.Has(1)) {
        const std::uint8_t introducer = in.At(0);
        if (introducer == 0x3B) {
            index.complete = true;
            return index;
        }
        if (introducer == 0x21 && in.Has(2)) {
            const std::size_t start = in.Position();
            const bool isControl = in.At(1) == 0xF9;
            if (isControl && in.Has(6)) {
                // The delay is bytes 4 and 5 of the extension, low byte first, and the frame's
                // span will start at this block.
                frame = {.offset = start,
                         .size = 0,
                         .delay = static_cast<std::uint16_t>(in.At(4) | (in.At(5) << 8))};
                control = true;
            }
            in.Skip(2);
            if (!in.SkipSubBlocks()) {
                return index;
            }
            // Extensions before the first frame that are not tied to a control block count as part
            // of the header.
            if (!isControl && !control && index.frames.empty()) {
                index.headerSize = in.Position(); // the looping block, say
            }
        } else if (introducer == 0x2C && in.Has(kImageDescriptorSize)) {
            if (!control) {
                frame = {.offset = in.Position(), .size = 0, .delay = 0};
            }
            const std::size_t local = colorTableSize(in.At(9));
            if (!in.Has(kImageDescriptorSize + local + 1)) {
                return index;
            }
            in.Skip(kImageDescriptorSize + local + 1); // and the code size
            if (!in.SkipSubBlocks()) {
                return index;
            }
            // The span runs from the control block or descriptor through the data terminator.
            frame.size = in.Position() - frame.offset;
            index.frames.push_back(frame);
            control = false;
        } else {
            return index;
        }
    }
    return index;
}

} // namespace lumaroll
