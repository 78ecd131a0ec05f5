#pragma once

#include "gif/document/GIFApplicationExtension.h"
#include "gif/document/GIFBlock.h"

#include <vector>

namespace lumaroll {

// An application block the encoder does not interpret, kept as raw sub-blocks.
class TGIFUnknownAppExtension final : public TGIFApplicationExtension {
public:
    explicit TGIFUnknownAppExtension(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {}

    std::vector<TGIFBlock> Blocks;

protected:
    void WritePayload(Stream& stream) override;
    void ReadPayload(Stream& stream) override;
};

} // namespace lumaroll
