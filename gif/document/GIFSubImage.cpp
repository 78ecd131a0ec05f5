/*
 * Holds one frame's bounds, its packed flag byte, its pixel index buffer, its local colour table
 * and the extension list that precedes it, and moves them to and from a GIF stream. Loading reads
 * the descriptor, an optional local table and LZW image data. Saving writes the extensions first;
 * unless the frame is blank, it then writes the descriptor, the table and data coded by RLE or
 * LZW, as the document chooses. Transparency and disposal come from the first graphic control
 * block in the extension list, and colours come from the document's global table whenever the
 * local one is empty. PlaceFrame keeps the document canvas large enough for the frame, and
 * MergeWithPrevious and CropTransparent rewrite pixels and bounds between animation frames.
 */
#include "gif/document/GIFSubImage.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"
#include "gif/codec/LZWDecoder.h"
#include "gif/codec/LZWEncoder.h"
#include "gif/codec/RLEEncoder.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFImage.h"

#include <algorithm>

namespace lumaroll {

// The colour table and the extension list both get this frame as their parent.
TGIFSubImage::TGIFSubImage(TGIFImage* owner)
    : TGIFItem(owner), LocalColors(this), FrameExtensions(this) {}

TGIFSubImage::~TGIFSubImage() {
    // The owning document's Frames list is told to forget this frame before the extensions are
    // cleared.
    if (OwnerDocument() != nullptr) {
        OwnerDocument()->Frames.forget(this);
    }
    FrameExtensions.Clear();
}

void TGIFSubImage::AdoptOwner(TGIFImage* owner) {
    // Only a move to a different document touches the old list; adopting the same owner again
    // leaves Frames as it is.
    if (OwnerDocument() != nullptr && OwnerDocument() != owner) {
        OwnerDocument()->Frames.forget(this);
    }
    setOwnerDocument(owner);
}

TGIFGraphicControlExtension* TGIFSubImage::FirstControlBlock() const {
    // Scans in extension order and the first match wins, so any later control blocks are ignored
    // by HasTransparency, Disposal and the transparency code.
    for (int i = 0; i < FrameExtensions.Count(); ++i) {
        if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(FrameExtensions.Item(i))) {
            return control;
        }
    }
    return nullptr;
}

bool TGIFSubImage::HasTransparency() const {
    const TGIFGraphicControlExtension* control = FirstControlBlock();
    return control != nullptr && control->TransparencyOn();
}

void TGIFSubImage::PlaceFrame(int left, int top, int width, int height) {
    // Computed before the fields are overwritten, because only a change of size reallocates (and
    // zeroes) the pixels; a pure move keeps them.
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
    // A canvas width of 0 counts as unset and grows silently, while a set but smaller width warns;
    // e.g. canvas 100, left 80, width 40 gives 120 > 100, a warning, and a new width of 120,
    // clamped to fit 16 bits.
    if (header.CanvasWidth < left + width) {
        if (header.CanvasWidth >= 1) {
            ReportWarning(1, "Image width too small for contained frames");
            warned = true;
        }
        header.CanvasWidth = static_cast<std::uint16_t>(std::min(left + width, 65535));
    }
    if (header.CanvasHeight < top + height) {
        if (header.CanvasHeight >= 1) {
            ReportWarning(1, "Image height too small for contained frames");
            warned = true;
        }
        header.CanvasHeight = static_cast<std::uint16_t>(std::min(top + height, 65535));
    }
    // A single summary warning follows if either dimension warned.
    if (warned) {
        ReportWarning(1, "Image exceeds Logical Screen size");
    }
}

void TGIFSubImage::SetInterlaced(bool on) {
    // Bit 0x40 of the packed field is the interlace flag; all other bits are kept.
    flags_ = static_cast<std::uint8_t>(on ? flags_ | 0x40 : flags_ & ~0x40);
}

void TGIFSubImage::AllocatePixels() {
    // The product is taken in size_t so that large frames do not overflow int; e.g. 300x200 gives
    // 60000 zero bytes.
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

std::uint8_t* TGIFSubImage::RequirePixels() {
    // Allocation is lazy; a frame whose bounds are set but whose buffer was released gets a fresh
    // zeroed one here.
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
    // Rows are stored contiguously, so row y starts at y * width.
    return RequirePixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
}

std::uint8_t& TGIFSubImage::PixelAt(int x, int y) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) {
        throw GIFException("Invalid pixel coordinates");
    }
    // Only x needs this check for the indexing; RowAt checks y again.
    return RowAt(y)[x];
}

void TGIFSubImage::RemapPixelValues(const std::array<std::uint8_t, 256>& map) {
    // A byte can never exceed 255, so every lookup stays inside the 256-entry map.
    for (std::uint8_t& v : pixels_) {
        v = map[v];
    }
    // The transparent index goes through the same map, so pixels that were transparent stay
    // transparent after the remap.
    if (HasTransparency() && FirstControlBlock() != nullptr) {
        FirstControlBlock()->SetTransparentIndex(map[FirstControlBlock()->TransparentIndex()]);
    }
}

TGIFColorMap& TGIFSubImage::EffectiveColors() {
    if (LocalColors.EntryCount() == 0 && OwnerDocument() != nullptr &&
        OwnerDocument()->ScreenHeader.GlobalColors.EntryCount() > 0) {
        return OwnerDocument()->ScreenHeader.GlobalColors;
    }
    return LocalColors;
}

int TGIFSubImage::RequiredVersion() const {
    return LocalColors.UsageSorted() || FrameExtensions.Count() > 0 ? 2 : 1;
}

void TGIFSubImage::recomputeFlags() {
    if (LocalColors.EntryCount() > 0) {
        // Packed field: 0x80 marks a local table, 0x20 the sort flag, and the low 3 bits hold
        // depth - 1; e.g. 16 colours at depth 4 give 0x83.
        flags_ = static_cast<std::uint8_t>(0x80 | (LocalColors.UsageSorted() ? 0x20 : 0) |
                                           ((LocalColors.ColorDepth() - 1) & 7));
    } else {
        // Without a local table, only bits 0x40 (interlace), 0x10 and 0x08 survive; the table,
        // sort and size bits are cleared.
        flags_ &= 0x58;
    }
}

void TGIFSubImage::SaveToStream(Stream& stream) {
    if (writeDescriptor(stream)) {
        EncodePixels(stream);
    }
}

void TGIFSubImage::SaveWithImageData(Stream& stream, const std::vector<std::uint8_t>& imageData) {
    if (writeDescriptor(stream)) {
        // The bytes must already be coded image data; they are copied as they are after the
        // descriptor and table.
        stream.write(imageData.data(), imageData.size());
    }
}

bool TGIFSubImage::writeDescriptor(Stream& stream) {
    // Extensions are written even for a blank frame, so its control or text blocks still reach the
    // stream.
    FrameExtensions.SaveToStream(stream);
    if (IsBlank()) {
        return false;
    }
    // The descriptor holds 16-bit numbers; never write one that disagrees
    // with the pixel data that follows.
    constexpr int kMax = 65535;
    if (left_ < 0 || top_ < 0 || left_ > kMax || top_ > kMax || width_ > kMax || height_ > kMax) {
        throw GIFException("Image too large for GIF: width and height must be at most 65535");
    }
    // Recomputed just before writing, so the packed byte agrees with the local table written next.
    recomputeFlags();
    // 0x2C is the image separator; left, top, width and height sit at offsets 1, 3, 5 and 7, and
    // the packed byte at 9.
    std::uint8_t descriptor[10] = {0x2C};
    putU16(descriptor + 1, static_cast<std::uint16_t>(left_));
    putU16(descriptor + 3, static_cast<std::uint16_t>(top_));
    putU16(descriptor + 5, static_cast<std::uint16_t>(width_));
    putU16(descriptor + 7, static_cast<std::uint16_t>(height_));
    descriptor[9] = flags_;
    stream.write(descriptor, sizeof descriptor);
    LocalColors.SaveToStream(stream);
    return true;
}

void TGIFSubImage::EncodePixels(Stream& stream) {
    int codeSize = 0;
    int limit = 0;
    // With a local table, its depth and entry count set the code size and the limit; otherwise the
    // document's maximum depth d gives a limit of 1 << d (depth 5 gives 32), and with no document
    // the code size is 0 and the limit 1.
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
    // Only an image separator may start the descriptor.
    if (descriptor[0] != 0x2C) {
        throw GIFException("Invalid GIF data");
    }
    left_ = getU16(descriptor + 1);
    top_ = getU16(descriptor + 3);
    width_ = getU16(descriptor + 5);
    height_ = getU16(descriptor + 7);
    flags_ = descriptor[9];
    if ((flags_ & 0x80) != 0) {
        // The table size is 2 << n for the low 3 bits n; e.g. n = 2 reads 8 entries.
        LocalColors.LoadFromStream(stream, 2 << (flags_ & 7));
        LocalColors.SetUsageSorted((flags_ & 0x20) != 0);
    } else {
        LocalColors.ClearTable();
    }
    // The document has already read the extensions before this descriptor, so the control block is
    // present; its transparent index, or 0, is passed to the decoder as the fill value.
    const std::uint8_t fill = HasTransparency() && FirstControlBlock() != nullptr
                                  ? FirstControlBlock()->TransparentIndex()
                                  : 0;
    pixels_ = LZWDecoder::Decode(stream, width_, height_, Interlaced(), fill,
                                 [this](const std::string& m) { ReportWarning(1, m); });
}

} // namespace lumaroll

namespace lumaroll {

void TGIFSubImage::Progress(TProgressStage stage, int percent) {
    if (OwnerDocument() != nullptr) {
        // The fourth argument is true only at psEnding.
        OwnerDocument()->Progress(this, stage, percent, stage == psEnding, "Converting...");
    }
}

FrameDisposal TGIFSubImage::Disposal() const {
    return FirstControlBlock() != nullptr ? FirstControlBlock()->DisposalMode()
                                          : DisposeUnspecified;
}

bool TGIFSubImage::CanAddTransparentColor() const {
    // A local table may grow while it is under 256 entries; for a global table, an empty or
    // missing table is refused.
    if (LocalColors.EntryCount() > 0) {
        return LocalColors.EntryCount() < 256;
    }
    const TGIFImage* document = OwnerDocument();
    const int global = document != nullptr ? document->ScreenHeader.GlobalColors.EntryCount() : 0;
    return global >= 1 && global <= 255;
}

int TGIFSubImage::ObtainTransparentIndex() {
    constexpr TColor kBlack = 0;
    // With a local table, a black entry is appended and its index returned.
    if (LocalColors.EntryCount() > 0) {
        return LocalColors.AppendColor(kBlack);
    }
    TGIFImage* document = OwnerDocument();
    for (int i = 0; i < document->Frames.Count(); ++i) {
        const TGIFSubImage* other = document->Frames.Frame(i);
        // Only the first other frame that is transparent and has no local table is considered;
        // whether its index is taken or rejected, the search stops.
        if (other != this && other->HasTransparency() && other->FirstControlBlock() != nullptr &&
            other->LocalColors.EntryCount() == 0) {
            // Another frame's transparent index serves only when none of this
            // frame's own pixels uses it as a colour.
            const std::uint8_t index = other->FirstControlBlock()->TransparentIndex();
            if (std::find(pixels_.begin(), pixels_.end(), index) == pixels_.end()) {
                return index;
            }
            break;
        }
    }
    // Otherwise black is appended to the global table, which every frame without a local table
    // shares.
    return document->ScreenHeader.GlobalColors.AppendColor(kBlack);
}

void TGIFSubImage::MergeWithPrevious(TGIFSubImage* previous) {
    // A previous frame disposed to background or to previous does not stay on screen under this
    // one, so its pixels cannot be matched.
    if (IsBlank() || previous == nullptr || previous->IsBlank() ||
        previous->Disposal() == DisposeBackground || previous->Disposal() == DisposePrevious) {
        return;
    }
    // Intersection in canvas coordinates; e.g. this frame at x=10 width 20 and the previous at x=0
    // width 15 give left 10, right 15, so 5 columns.
    const int left = std::max(left_, previous->left_);
    const int top = std::max(top_, previous->top_);
    const int right = std::min(left_ + width_, previous->left_ + previous->width_);
    const int bottom = std::min(top_ + height_, previous->top_ + previous->height_);
    if (left >= right || top >= bottom) {
        return;
    }
    // An existing transparent index is reused; without one, the merge goes ahead only if a new
    // transparent colour fits.
    const bool wasTransparent = HasTransparency() && FirstControlBlock() != nullptr;
    int transparent = -1;
    if (wasTransparent) {
        transparent = FirstControlBlock()->TransparentIndex();
    } else if (!CanAddTransparentColor()) {
        return;
    }
    const int previousTransparent =
        previous->HasTransparency() && previous->FirstControlBlock() != nullptr
            ? previous->FirstControlBlock()->TransparentIndex()
            : -1;
    TGIFColorMap& mine = EffectiveColors();
    TGIFColorMap& theirs = previous->EffectiveColors();
    const bool sameTable = &mine == &theirs;
    const auto myColors = mine.PackedColors(0xFF000000u);
    const auto theirColors = theirs.PackedColors(0xFE000000u);

    for (int y = top; y < bottom; ++y) {
        // The intersection start is translated into each frame's own row and column offsets.
        std::uint8_t* row = RowAt(y - top_) + (left - left_);
        const std::uint8_t* previousRow =
            previous->RowAt(y - previous->top_) + (left - previous->left_);
        for (int x = 0; x < right - left; ++x) {
            const std::uint8_t f = row[x];
            const std::uint8_t q = previousRow[x];
            // Pixels already transparent here are skipped, and so are spots where the previous
            // frame was transparent, since what shows there is not its colour.
            if ((wasTransparent && f == transparent) || q == previousTransparent) {
                continue;
            }
            const bool equal = (sameTable && f == q) || myColors[f] == theirColors[q];
            if (equal) {
                if (transparent < 0) {
                    // The index is obtained only at the first match, so a frame with no matching
                    // pixel gains no new colour.
                    transparent = ObtainTransparentIndex();
                }
                row[x] = static_cast<std::uint8_t>(transparent);
            }
        }
    }
    // A newly obtained index is recorded in the first control block, which is created if the frame
    // has none.
    if (!wasTransparent && transparent >= 0) {
        if (FirstControlBlock() == nullptr) {
            FrameExtensions.Emplace<TGIFGraphicControlExtension>();
        }
        FirstControlBlock()->SetTransparencyOn(true);
        FirstControlBlock()->SetTransparentIndex(transparent);
    }
}

void TGIFSubImage::CropTransparent() {
    // Without a transparent index there is nothing to crop.
    if (IsBlank() || !HasTransparency() || FirstControlBlock() == nullptr) {
        return;
    }
    const std::uint8_t t = FirstControlBlock()->TransparentIndex();
    // Columns: the leftmost and rightmost opaque pixel over all rows.
    int first = width_;
    // -1 marks no opaque column yet; each row can only widen the span [first, last].
    int last = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
        int x = 0;
        // The scan stops at the current first, since columns beyond it are already known to be
        // kept; e.g. width 10 with opaque pixels at 3..6 gives first 3, last 6.
        while (x < first && row[x] == t) {
            ++x;
        }
        first = std::min(first, x);
        int r = width_ - 1;
        while (r > last && row[r] == t) {
            --r;
        }
        last = std::max(last, r);
    }
    // last < first means every pixel is transparent, so the frame becomes empty.
    if (last < first) {
        ReleasePixels();
        width_ = 0;
        height_ = 0;
        return;
    }
    // Only the kept columns are tested when looking for opaque rows.
    auto opaqueRow = [&](int y) {
        const std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
        return std::any_of(row + first, row + last + 1, [t](std::uint8_t v) { return v != t; });
    };
    int top = 0;
    // This ends because at least one opaque pixel exists, as established above.
    while (!opaqueRow(top)) {
        ++top;
    }
    int bottom = height_ - 1;
    while (bottom > top && !opaqueRow(bottom)) {
        --bottom;
    }
    const int w = last - first + 1;
    const int h = bottom - top + 1;
    std::vector<std::uint8_t> cropped(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src =
            pixels_.data() + static_cast<std::size_t>(top + y) * width_ + first;
        std::copy(src, src + w, cropped.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    pixels_ = std::move(cropped);
    // The origin shifts by the trimmed amounts so the kept pixels stay at the same canvas
    // position; e.g. first 2 and top 1 add 2 to left and 1 to top.
    left_ += first;
    top_ += top;
    width_ = w;
    height_ = h;
}

} // namespace lumaroll
