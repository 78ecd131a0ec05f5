#pragma once

#include "gif/document/GIFExtension.h"

#include <array>
#include <string>

namespace lumaroll {

// Base of the application blocks (label 0xFF): an 8-byte identifier and a
// 3-byte authentication code, then a payload of sub-blocks.
class TGIFApplicationExtension : public TGIFExtension {
public:
    explicit TGIFApplicationExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

    std::uint8_t BlockLabel() const override { return 0xFF; }

    std::array<std::uint8_t, 8> AppIdentifier{};
    std::array<std::uint8_t, 3> AppAuthCode{};

    // Identifier and code as one 11-character string, as the class tables compare them.
    std::string FullIdentifier() const;
    void SetFullIdentifier(const std::string& id);

protected:
    void WriteBody(Stream& stream) override;
    void ReadBody(Stream& stream) override;
    virtual void WritePayload(Stream& stream) = 0;
    virtual void ReadPayload(Stream& stream) = 0;
};

} // namespace lumaroll
