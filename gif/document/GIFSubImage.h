#pragma once

#include "gif/document/GIFExtensionList.h"
#include "gif/document/GIFItem.h"
#include "gif/document/GIFLocalColorMap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumaroll {

class TBitmap;
class TGIFColorMap;
class TGIFGraphicControlExtension;
class TGraphic;
class TPicture;

// One frame of a GIF document: its image descriptor, its pixel indices (one
// byte per pixel, rows top to bottom), its local colour table and the
// extension blocks written before it.
class TGIFSubImage final : public TGIFItem {
public:
    explicit TGIFSubImage(TGIFImage* owner);
    ~TGIFSubImage() override;

    int FrameLeft() const { return left_; }
    int FrameTop() const { return top_; }
    int FrameWidth() const { return width_; }
    int FrameHeight() const { return height_; }
    std::uint8_t FrameFlags() const { return flags_; }
    void SetFrameFlags(std::uint8_t flags) { flags_ = flags; }
    void SetFrameLeft(int left) { PlaceFrame(left, top_, width_, height_); }
    void SetFrameTop(int top) { PlaceFrame(left_, top, width_, height_); }
    void SetFrameWidth(int width) { PlaceFrame(left_, top_, width, height_); }
    void SetFrameHeight(int height) { PlaceFrame(left_, top_, width_, height); }
    // Sets the bounds; a new width or height reallocates a zeroed buffer.
    // Grows the document's canvas to hold the frame, with warnings when it
    // was already set and too small.
    void PlaceFrame(int left, int top, int width, int height);

    bool Interlaced() const { return (flags_ & 0x40) != 0; }
    void SetInterlaced(bool on);

    const std::vector<std::uint8_t>& PixelIndices() const { return pixels_; }
    int PixelBufferSize() const { return static_cast<int>(pixels_.size()); }
    void AllocatePixels();
    void ReleasePixels() { pixels_ = {}; }
    // The pixel buffer, allocated when missing; raises "Image is empty" for a 0 size.
    std::uint8_t* RequirePixels();
    bool IsBlank() const { return pixels_.empty() || width_ == 0 || height_ == 0; }
    // Raise "Invalid pixel coordinates" outside the frame.
    std::uint8_t* RowAt(int y);
    std::uint8_t& PixelAt(int x, int y);
    // Replaces every pixel value v by map[v].
    void RemapPixelValues(const std::array<std::uint8_t, 256>& map);

    // The local table when it has entries, else the global one when that
    // has entries, else the (empty) local table.
    TGIFColorMap& EffectiveColors();

    int RequiredVersion() const override;
    void SaveToStream(Stream& stream) override;
    // Reads the image descriptor, the local table and the image data (the
    // extensions before it are read by the document).
    void LoadFromStream(Stream& stream) override;
    // Writes the image data with the document's coder.
    void EncodePixels(Stream& stream);
    // SaveToStream with image data coded beforehand (EncodePixels).
    void SaveWithImageData(Stream& stream, const std::vector<std::uint8_t>& imageData);

    // Fills the frame from a picture: 1-, 4- and 8-bit bitmaps keep their
    // colour table; deeper pictures go through the document's colour
    // reduction. Icons and drawings are drawn first; a transparent bitmap's
    // mask becomes a transparent colour. nullptr clears the frame.
    void ImportPicture(const TGraphic* source);
    void ImportPicture(const TPicture& picture);
    // A copy of another frame, extensions included.
    void ImportPicture(const TGIFSubImage& source);
    // Empties the frame: no pixels, no colours, no extensions.
    void Clear();

    // Makes pixels that show the same colour as the previous frame at the
    // same place transparent (obtaining a transparent index when needed).
    void MergeWithPrevious(TGIFSubImage* previous);
    // Crops a transparent frame to the rectangle of its non-transparent
    // pixels; a frame with none becomes empty.
    void CropTransparent();
    // Whether a transparent colour can be added to the frame's colours.
    bool CanAddTransparentColor() const;
    // A colour index for transparent pixels: a new black entry of the
    // frame's colours, or the index another frame on the global table uses.
    int ObtainTransparentIndex();
    // Disposal of the frame's first control block, DisposeUnspecified without one.
    FrameDisposal Disposal() const;

    // Detaches from the document it sits in and makes `owner` its document.
    void AdoptOwner(TGIFImage* owner);

    // The first graphic control block among the frame's extensions, the one
    // that describes the frame; null when it has none.
    TGIFGraphicControlExtension* FirstControlBlock() const;
    // Whether that block makes a colour transparent.
    bool HasTransparency() const;

    TGIFLocalColorMap LocalColors;
    TGIFExtensionList FrameExtensions;

private:
    // The blocks and, unless the frame is blank, its descriptor and table;
    // true when the image data is to follow.
    bool writeDescriptor(Stream& stream);
    void recomputeFlags();
    void importBitmap(const TBitmap& bitmap, const TBitmap* mask);
    void readPixels(const TBitmap& bitmap);
    void applyMask(const TBitmap& mask);
    void Progress(TProgressStage stage, int percent);

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint8_t flags_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace lumaroll
