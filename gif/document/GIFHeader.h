#pragma once

#include "gif/document/GIFGlobalColorMap.h"
#include "gif/document/GIFItem.h"

#include <cstdint>

namespace lumaroll {

// Signature, logical screen descriptor and global colour table.
class TGIFHeader final : public TGIFItem {
public:
    explicit TGIFHeader(TGIFImage* owner) : TGIFItem(owner), GlobalColors(this) {}

    std::uint16_t CanvasWidth = 0;
    std::uint16_t CanvasHeight = 0;
    std::uint8_t ScreenFlags = 0;
    std::uint8_t BackgroundIndex = 0;
    std::uint8_t PixelAspect = 0;
    TGIFGlobalColorMap GlobalColors;

    int RequiredVersion() const override;
    // Recomputes the packed screen byte from the document's tables.
    void RecomputeScreenFlags();
    // Writes "GIF", the document's version, the descriptor and the global table.
    void SaveToStream(Stream& stream) override;
    // The same for a document whose frames are written one by one: the
    // version and the deepest table of all its frames are given.
    void SaveToStreamAs(Stream& stream, int version, int maxDepth);
    // Reads the signature (retrying 4 bytes further on), the descriptor and the global table.
    void LoadFromStream(Stream& stream) override;

private:
    void setScreenFlags(int maxDepth, int resolution);
    void writeFields(Stream& stream, int version);
};

} // namespace lumaroll
