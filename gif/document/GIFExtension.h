#pragma once

#include "gif/document/GIFItem.h"

#include <cstdint>

namespace lumaroll {

class TGIFSubImage;

// Base of the extension blocks that precede a frame. Every extension needs GIF89a.
class TGIFExtension : public TGIFItem {
public:
    explicit TGIFExtension(TGIFSubImage* frame);

    TGIFSubImage* OwnerFrame() const { return frame_; }
    int RequiredVersion() const override { return 2; }
    virtual std::uint8_t BlockLabel() const = 0;

    // Writes 0x21, the label and the body.
    void SaveToStream(Stream& stream) override;
    // Reads 0x21 and the label, checks them, then reads the body.
    void LoadFromStream(Stream& stream) override;

protected:
    virtual void WriteBody(Stream& stream) = 0;
    virtual void ReadBody(Stream& stream) = 0;

private:
    TGIFSubImage* frame_;
};

} // namespace lumaroll
