/*
 * Writes and reads the GIF signature, the seven-byte logical screen descriptor and, when the
 * packed flags say so, the global colour table. Before writing, the packed screen byte is rebuilt
 * from the colour tables: presence, sorted flag and size of the global table when it has entries,
 * otherwise the deepest table's size, plus a resolution field. SaveToStream takes the version and
 * depths from the owning document, while SaveToStreamAs is handed them.
 */
#include "gif/document/GIFHeader.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"
#include "gif/document/GIFImage.h"

#include <cctype>

namespace lumaroll {

int TGIFHeader::RequiredVersion() const {
    // Version 2 is needed only for a sorted global table or a nonzero aspect byte.
    return GlobalColors.UsageSorted() || PixelAspect != 0 ? 2 : 1;
}

void TGIFHeader::RecomputeScreenFlags() {
    const TGIFImage* document = OwnerDocument();
    // Without a document the global table alone decides; an empty one gives depth 0 and resolution
    // -1.
    const int maxDepth =
        document != nullptr ? document->MaxColorDepth() : GlobalColors.ColorDepth();
    const int resolution =
        document != nullptr ? document->MaxColorResolution() : GlobalColors.ColorDepth() - 1;
    setScreenFlags(maxDepth, resolution);
}

void TGIFHeader::setScreenFlags(int maxDepth, int resolution) {
    // Resolution goes into bits 4-6: resolution 7 gives 0x70.
    int flags = (resolution * 16) & 0x70;
    if (GlobalColors.EntryCount() > 0) {
        flags |= 0x80;
        if (GlobalColors.UsageSorted()) {
            flags |= 0x08;
        }
        // The size field must describe the global table as it is written.
        flags |= (GlobalColors.ColorDepth() - 1) & 7;
    } else {
        // With no global table the size field carries the deepest depth minus one: depth 8 gives
        // 7.
        flags |= (maxDepth - 1) & 7;
    }
    ScreenFlags = static_cast<std::uint8_t>(flags);
}

void TGIFHeader::SaveToStream(Stream& stream) {
    const int version = OwnerDocument() != nullptr ? OwnerDocument()->RequiredVersion() : 1;
    // A document with no frames reports version 0, so saving it throws.
    if (version == 0) {
        throw GIFException("Unsupported GIF version");
    }
    RecomputeScreenFlags();
    writeFields(stream, version);
}

void TGIFHeader::SaveToStreamAs(Stream& stream, int version, int maxDepth) {
    // The document's deepest table decides both colour fields, as in
    // MaxColorDepth and MaxColorResolution.
    setScreenFlags(maxDepth, maxDepth - 1);
    writeFields(stream, version);
}

void TGIFHeader::writeFields(Stream& stream, int version) {
    stream.write(version >= 2 ? "GIF89a" : "GIF87a", 6);
    std::uint8_t descriptor[7];
    putU16(descriptor, CanvasWidth);
    putU16(descriptor + 2, CanvasHeight);
    descriptor[4] = ScreenFlags;
    descriptor[5] = BackgroundIndex;
    descriptor[6] = PixelAspect;
    stream.write(descriptor, sizeof descriptor);
    // The table follows only when the presence bit is set, which setScreenFlags does for a
    // nonempty global table.
    if ((ScreenFlags & 0x80) != 0) {
        GlobalColors.SaveToStream(stream);
    }
}

namespace {

bool isSignature(const std::uint8_t* s) {
    // toupper makes the signature check case-insensitive.
    return std::toupper(s[0]) == 'G' && std::toupper(s[1]) == 'I' && std::toupper(s[2]) == 'F';
}

} // namespace

void TGIFHeader::LoadFromStream(Stream& stream) {
    const std::int64_t start = stream.position();
    std::uint8_t signature[6];
    stream.readExact(signature, 3);
    if (!isSignature(signature)) {
        stream.setPosition(start + 4);
        stream.readExact(signature, 3);
        if (!isSignature(signature)) {
            throw GIFException("Invalid GIF signature");
        }
    }
    stream.readExact(signature + 3, 3); // the version: any is read
    std::uint8_t descriptor[7];
    stream.readExact(descriptor, sizeof descriptor);
    CanvasWidth = getU16(descriptor);
    CanvasHeight = getU16(descriptor + 2);
    ScreenFlags = descriptor[4];
    BackgroundIndex = descriptor[5];
    PixelAspect = descriptor[6];
    if ((ScreenFlags & 0x80) != 0) {
        // A size field s means 2^(s+1) entries: s = 3 loads 16 entries.
        GlobalColors.LoadFromStream(stream, 2 << (ScreenFlags & 7));
        GlobalColors.SetUsageSorted((ScreenFlags & 0x08) != 0);
    } else {
        GlobalColors.ClearTable();
    }
}

} // namespace lumaroll
