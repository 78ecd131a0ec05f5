#pragma once

#include "gif/document/GIFItem.h"

namespace lumaroll {

// The trailer byte 0x3B that ends a GIF file.
class TGIFTrailer final : public TGIFItem {
public:
    explicit TGIFTrailer(TGIFImage* owner) : TGIFItem(owner) {}

    void SaveToStream(Stream& stream) override;
    // A byte other than 0x3B is reported as "Invalid Image trailer".
    void LoadFromStream(Stream& stream) override;
};

} // namespace lumaroll
