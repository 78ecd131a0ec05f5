/*
 * Keeps the graphic control block as its raw six-byte record, so the setters edit the packed byte,
 * the little-endian delay and the transparent index in place, and saving writes the record
 * unchanged. Reading rebuilds the record from the first four data bytes.
 */
#include "gif/document/GIFGraphicControlExtension.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"
#include "gif/document/GIFSubImage.h"

namespace lumaroll {

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* frame)
    : TGIFExtension(frame) {}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() = default;

void TGIFGraphicControlExtension::SetTransparencyOn(bool on) {
    record_[1] = static_cast<std::uint8_t>(on ? record_[1] | 0x01 : record_[1] & ~0x01);
}

void TGIFGraphicControlExtension::SetWaitsForInput(bool wait) {
    record_[1] = static_cast<std::uint8_t>(wait ? record_[1] | 0x02 : record_[1] & ~0x02);
}

void TGIFGraphicControlExtension::SetDisposalMode(FrameDisposal mode) {
    // Disposal takes bits 2-4 of the packed byte: mode 2 becomes 0x08, and mode values above 7 are
    // masked.
    record_[1] = static_cast<std::uint8_t>((record_[1] & ~0x1C) | ((mode & 0x07) << 2));
}

void TGIFGraphicControlExtension::SetFrameDelay(std::uint16_t delay) {
    putU16(&record_[2], delay);
}

void TGIFGraphicControlExtension::SetTransparentIndex(int index) {
    // With no owner frame, or an empty effective table, any index is kept, truncated to one byte.
    const int count = OwnerFrame() != nullptr ? OwnerFrame()->EffectiveColors().EntryCount() : 0;
    if (count > 0 && index >= count) {
        ReportWarning(1, "Invalid color index");
        index = 0;
    }
    record_[4] = static_cast<std::uint8_t>(index);
}

void TGIFGraphicControlExtension::WriteBody(Stream& stream) {
    stream.write(record_.data(), record_.size());
}

void TGIFGraphicControlExtension::ReadBody(Stream& stream) {
    const std::uint8_t size = readU8(stream);
    std::uint8_t data[255] = {};
    // The whole declared block is read before its size is checked.
    stream.readExact(data, size);
    if (size < 4) {
        throw GIFException("Invalid GIF data");
    }
    // Block size and terminator are always rewritten as 4 and 0; any data bytes past the fourth
    // are dropped.
    record_ = {4, data[0], data[1], data[2], data[3], 0};
    // Any further sub-blocks up to the terminator carry nothing we keep.
    readSubBlocks(stream);
}

} // namespace lumaroll
