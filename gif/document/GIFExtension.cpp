/*
 * Frames every extension block: saving writes the 0x21 introducer and the subclass label ahead of
 * the body, and loading checks both bytes, throwing on a mismatch, before the subclass reads its
 * body.
 */
#include "gif/document/GIFExtension.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"
#include "gif/document/GIFSubImage.h"

namespace lumaroll {

// A null frame leaves the extension without an owner document.
TGIFExtension::TGIFExtension(TGIFSubImage* frame)
    : TGIFItem(frame != nullptr ? frame->OwnerDocument() : nullptr), frame_(frame) {}

void TGIFExtension::SaveToStream(Stream& stream) {
    const std::uint8_t head[2] = {0x21, BlockLabel()};
    stream.write(head, 2);
    WriteBody(stream);
}

void TGIFExtension::LoadFromStream(Stream& stream) {
    if (readU8(stream) != 0x21) {
        throw GIFException("Invalid extension introducer");
    }
    if (readU8(stream) != BlockLabel()) {
        throw GIFException("Internal error: Extension Instance does not match Extension Label");
    }
    ReadBody(stream);
}

} // namespace lumaroll
