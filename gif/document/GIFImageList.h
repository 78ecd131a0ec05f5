#pragma once

#include "gif/document/GIFList.h"

namespace lumaroll {

class TGIFSubImage;

// The document's frames, in the order they are written.
class TGIFImageList final : public TGIFList {
public:
    explicit TGIFImageList(TGIFImage* owner) : TGIFList(owner) {}

    TGIFSubImage* Frame(int index) const;

    // Reads frames with their extensions up to the trailer (or an unknown
    // block). Extensions after the last image become a blank frame's.
    void LoadFromStream(Stream& stream) override;
};

} // namespace lumaroll
