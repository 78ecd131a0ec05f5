#pragma once

#include "gif/document/GIFExtension.h"

#include <string>
#include <vector>

namespace lumaroll {

// Comment block (label 0xFE): lines of text, written without separators.
class TGIFCommentExtension final : public TGIFExtension {
public:
    explicit TGIFCommentExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

    std::uint8_t BlockLabel() const override { return 0xFE; }

    std::vector<std::string> Lines;

protected:
    void WriteBody(Stream& stream) override;
    void ReadBody(Stream& stream) override;
};

} // namespace lumaroll
