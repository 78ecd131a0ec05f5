#pragma once

#include "gif/document/GIFApplicationExtension.h"

namespace lumaroll {

// The looping block "NETSCAPE2.0": how often the animation repeats (0 = for
// ever) and an optional buffer size hint.
class TGIFAppExtNSLoop final : public TGIFApplicationExtension {
public:
    explicit TGIFAppExtNSLoop(TGIFSubImage* frame);

    std::uint16_t RepeatCount = 0;
    std::uint32_t BufferHint = 0;

protected:
    void WritePayload(Stream& stream) override;
    void ReadPayload(Stream& stream) override;
};

} // namespace lumaroll
