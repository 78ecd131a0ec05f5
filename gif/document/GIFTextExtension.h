#pragma once

#include "gif/document/GIFExtension.h"

#include <array>
#include <string>
#include <vector>

namespace lumaroll {

// Plain text block (label 0x01): a text grid and its lines.
class TGIFTextExtension final : public TGIFExtension {
public:
    explicit TGIFTextExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

    std::uint8_t BlockLabel() const override { return 0x01; }

    // Block size 12, grid left, top, width, height (u16 each), cell width,
    // cell height, foreground and background colour index.
    std::array<std::uint8_t, 13> Record = {12};
    std::vector<std::string> Lines;

protected:
    void WriteBody(Stream& stream) override;
    void ReadBody(Stream& stream) override;
};

} // namespace lumaroll
