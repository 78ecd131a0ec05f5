/*
 * Reads runs of extension blocks for one frame. Each block's label picks a factory from the
 * registry, or for application blocks the 11-byte identifier picks the class, and the new
 * extension then reads the whole block itself from its start. The list owns every extension it
 * makes.
 */
#include "gif/document/GIFExtensionList.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"
#include "gif/document/AppExtensionList.h"
#include "gif/document/ExtensionList.h"
#include "gif/document/GIFApplicationExtension.h"
#include "gif/document/GIFSubImage.h"

#include <memory>

namespace lumaroll {

TGIFExtensionList::TGIFExtensionList(TGIFSubImage* frame)
    : TGIFList(frame->OwnerDocument()), frame_(frame) {}

TGIFExtension* TGIFExtensionList::Extension(int index) const {
    return static_cast<TGIFExtension*>(Item(index));
}

void TGIFExtensionList::LoadFromStream(Stream& stream) {
    for (;;) {
        std::uint8_t next = 0;
        // Reaching the end of the stream ends the run without an error.
        if (stream.read(&next, 1) != 1) {
            return;
        }
        // The peeked byte is put back, so ReadExtension starts at the introducer.
        stream.seek(-1, SeekOrigin::Current);
        if (next != 0x21) {
            return;
        }
        ReadExtension(stream);
    }
}

TGIFExtension* TGIFExtensionList::ReadExtension(Stream& stream) {
    const std::int64_t start = stream.position();
    if (readU8(stream) != 0x21) {
        throw GIFException("Invalid extension introducer");
    }
    const std::uint8_t label = readU8(stream);
    // The label must be registered even for application blocks, whose class then comes from the
    // identifier.
    const TExtensionList::Factory* factory = TExtensionList::Instance().Find(label);
    if (factory == nullptr) {
        throw GIFException("Unknown extension type");
    }
    std::unique_ptr<TGIFExtension> extension;
    if (label == 0xFF) {
        // Application blocks: the identifier picks the class.
        if (readU8(stream) != 11) {
            throw GIFException("Unsupported Application Extension block size");
        }
        std::string identifier(11, '\0');
        stream.readExact(identifier.data(), identifier.size());
        extension = TAppExtensionList::Instance().Create(identifier, frame_);
    } else {
        extension = (*factory)(frame_);
    }
    // Rewinding to the introducer lets the extension's own LoadFromStream read and check the whole
    // block.
    stream.setPosition(start);
    extension->LoadFromStream(stream);
    TGIFExtension* read = extension.get();
    Add(std::move(extension));
    return read;
}

} // namespace lumaroll
