/*
 * One image in a GIF document. It holds its position, size, descriptor flags and an
 * index-per-pixel raster, plus a local colour table and its own extensions. Placing a frame grows
 * the owning document's logical screen to contain it. Saving writes the extensions, the 10-byte
 * image descriptor, the local table and the compressed pixels, choosing run-length or LZW from the
 * document's compression method. Loading reads the descriptor and local table, then decodes the
 * raster.
 */
#include "GIFSubImage.h"

#include "ByteIO.h"
#include "GIFException.h"
#include "GIFGraphicControlExtension.h"
#include "GIFImage.h"
#include "LZWDecoder.h"
#include "LZWEncoder.h"
#include "RLEEncoder.h"

#include <algorithm>

namespace lumaroll {

TGIFSubImage::TGIFSubImage(TGIFImage* owner)
    : TGIFItem(owner), LocalColors(this), FrameExtensions(this) {}

TGIFSubImage::~TGIFSubImage() {
    // Removes itself from the document's frame list so no stale pointer remains there.
    if (OwnerDocument() != nullptr) {
        OwnerDocument()->Frames.Detach(this);
    }
    FrameExtensions.Clear();
}

void TGIFSubImage::AdoptOwner(TGIFImage* owner) {
    // Re-adopting the same document leaves the frame in its list.
    if (OwnerDocument() != nullptr && OwnerDocument() != owner) {
        OwnerDocument()->Frames.Detach(this);
    }
    setOwnerDocument(owner);
}

void TGIFSubImage::PlaceFrame(int left, int top, int width, int height) {
    // The raster is reallocated, and zeroed, only when the size changes; moving a frame keeps its
    // pixels.
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (resized) {
        AllocatePixels();
    }
    TGIFImage* document = OwnerDocument();
    if (document == nullptr) {
        return;
    }
    TGIFHeader& header = document->ScreenHeader;
    bool warned = false;
    // The canvas grows to fit the frame. With CanvasWidth 100, left 90 and width 20, a warning is
    // reported and the width becomes 110. A zero canvas is set silently.
    if (header.CanvasWidth < left + width) {
        if (header.CanvasWidth >= 1) {
            ReportWarning(1, "Image width too small for contained frames");
            warned = true;
        }
        header.CanvasWidth = static_cast<std::uint16_t>(left + width);
    }
    if (header.CanvasHeight < top + height) {
        if (header.CanvasHeight >= 1) {
            ReportWarning(1, "Image height too small for contained frames");
            warned = true;
        }
        header.CanvasHeight = static_cast<std::uint16_t>(top + height);
    }
    // One summary warning follows whenever either dimension grew over a nonzero size.
    if (warned) {
        ReportWarning(1, "Image exceeds Logical Screen size");
    }
}

void TGIFSubImage::SetInterlaced(bool on) {
    // Bit 0x40 of the descriptor's packed byte is the interlace flag.
    flags_ = static_cast<std::uint8_t>(on ? flags_ | 0x40 : flags_ & ~0x40);
}

void TGIFSubImage::AllocatePixels() {
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

std::uint8_t* TGIFSubImage::RequirePixels() {
    // Allocation is lazy, but a frame with zero width or height has no pixels to give.
    if (pixels_.empty()) {
        if (width_ == 0 || height_ == 0) {
            throw GIFException("Image is empty");
        }
        AllocatePixels();
    }
    return pixels_.data();
}

std::uint8_t* TGIFSubImage::RowAt(int y) {
    if (y < 0 || y >= height_) {
        throw GIFException("Invalid pixel coordinates");
    }
    return RequirePixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
}

std::uint8_t& TGIFSubImage::PixelAt(int x, int y) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) {
        throw GIFException("Invalid pixel coordinates");
    }
    return RowAt(y)[x];
}

void TGIFSubImage::RemapPixelValues(const std::array<std::uint8_t, 256>& map) {
    for (std::uint8_t& v : pixels_) {
        v = map[v];
    }
    if (HasTransparency && FirstControlBlock != nullptr) {
        // The transparent index goes through the same map, so the same colour stays transparent.
        FirstControlBlock->SetTransparentIndex(map[FirstControlBlock->TransparentIndex()]);
    }
}

TGIFColorMap& TGIFSubImage::EffectiveColors() {
    // The global table stands in only when the local one is empty and the document has a non-empty
    // global one; otherwise the local table is returned, even if empty.
    if (LocalColors.EntryCount() == 0 && OwnerDocument() != nullptr &&
        OwnerDocument()->ScreenHeader.GlobalColors.EntryCount() > 0) {
        return OwnerDocument()->ScreenHeader.GlobalColors;
    }
    return LocalColors;
}

int TGIFSubImage::RequiredVersion() const {
    // A sorted local table or any frame extension needs format version 2; anything else works with
    // 1.
    return LocalColors.UsageSorted() || FrameExtensions.Count() > 0 ? 2 : 1;
}

void TGIFSubImage::recomputeFlags() {
    if (LocalColors.EntryCount() > 0) {
        // 0x80 marks a local table, 0x20 a sorted one, and the low three bits hold depth minus
        // one; depth 8 gives 7, meaning 256 entries.
        flags_ = static_cast<std::uint8_t>(0x80 | (LocalColors.UsageSorted() ? 0x20 : 0) |
                                           ((LocalColors.ColorDepth() - 1) & 7));
    } else {
        // Without a local table, only the interlace bit and the two reserved bits survive.
        flags_ &= 0x58;
    }
}

void TGIFSubImage::SaveToStream(Stream& stream) {
    // Extensions are written even for a blank frame, which then writes nothing more.
    FrameExtensions.SaveToStream(stream);
    if (IsBlank()) {
        return;
    }
    recomputeFlags();
    std::uint8_t descriptor[10] = {0x2C};
    putU16(descriptor + 1, static_cast<std::uint16_t>(left_));
    putU16(descriptor + 3, static_cast<std::uint16_t>(top_));
    putU16(descriptor + 5, static_cast<std::uint16_t>(width_));
    putU16(descriptor + 7, static_cast<std::uint16_t>(height_));
    descriptor[9] = flags_;
    stream.write(descriptor, sizeof descriptor);
    LocalColors.SaveToStream(stream);
    EncodePixels(stream);
}

void TGIFSubImage::EncodePixels(Stream& stream) {
    int codeSize = 0;
    int limit = 0;
    // Without a local table, the document's deepest colour depth sets the code size, and the limit
    // becomes 2^depth. With no document, the code size is 0.
    if (LocalColors.EntryCount() > 0) {
        codeSize = LocalColors.ColorDepth();
        limit = LocalColors.EntryCount();
    } else {
        codeSize = OwnerDocument() != nullptr ? OwnerDocument()->MaxColorDepth() : 0;
        limit = 1 << codeSize;
    }
    const bool runLength =
        OwnerDocument() != nullptr && OwnerDocument()->CompressionMethod == cmRunLength;
    if (runLength) {
        TRLEEncoder().EncodeFrame(stream, codeSize, limit, pixels_.data(), Interlaced(), height_,
                                  width_);
    } else {
        TLZWEncoder().EncodeFrame(stream, codeSize, limit, pixels_.data(), Interlaced(), height_,
                                  width_);
    }
}

void TGIFSubImage::LoadFromStream(Stream& stream) {
    std::uint8_t descriptor[10];
    stream.readExact(descriptor, sizeof descriptor);
    if (descriptor[0] != 0x2C) {
        throw GIFException("Invalid GIF data");
    }
    left_ = getU16(descriptor + 1);
    top_ = getU16(descriptor + 3);
    width_ = getU16(descriptor + 5);
    height_ = getU16(descriptor + 7);
    flags_ = descriptor[9];
    if ((flags_ & 0x80) != 0) {
        // The table holds 2 << n entries: n = 7 gives 256, n = 0 gives 2.
        LocalColors.LoadFromStream(stream, 2 << (flags_ & 7));
        LocalColors.SetUsageSorted((flags_ & 0x20) != 0);
    } else {
        LocalColors.ClearTable();
    }
    // The decoder receives the transparent index as its fill value when the frame has
    // transparency, and 0 otherwise. Its warnings are reported with severity 1.
    const std::uint8_t fill =
        HasTransparency && FirstControlBlock != nullptr ? FirstControlBlock->TransparentIndex() : 0;
    pixels_ = LZWDecoder::Decode(stream, width_, height_, Interlaced(), fill,
                                 [this](const std::string& m) { ReportWarning(1, m); });
}

} // namespace lumaroll
