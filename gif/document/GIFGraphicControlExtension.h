#pragma once

#include "gif/codec/GIFTypes.h"
#include "gif/document/GIFExtension.h"

#include <array>

namespace lumaroll {

// Delay, disposal and transparency of the frame that follows (label 0xF9).
// Construction makes it the frame's first control block when the frame has
// none yet; it is not put into any list.
class TGIFGraphicControlExtension final : public TGIFExtension {
public:
    explicit TGIFGraphicControlExtension(TGIFSubImage* frame);
    ~TGIFGraphicControlExtension() override;

    std::uint8_t BlockLabel() const override { return 0xF9; }

    bool TransparencyOn() const { return (record_[1] & 0x01) != 0; }
    void SetTransparencyOn(bool on);
    bool WaitsForInput() const { return (record_[1] & 0x02) != 0; }
    void SetWaitsForInput(bool wait);
    FrameDisposal DisposalMode() const {
        return static_cast<FrameDisposal>((record_[1] >> 2) & 0x07);
    }
    void SetDisposalMode(FrameDisposal mode);
    // In hundredths of a second.
    std::uint16_t FrameDelay() const {
        return static_cast<std::uint16_t>(record_[2] | (record_[3] << 8));
    }
    void SetFrameDelay(std::uint16_t delay);
    std::uint8_t TransparentIndex() const { return record_[4]; }
    // An index beyond the frame's effective colour table is reported and replaced by 0.
    void SetTransparentIndex(int index);

protected:
    void WriteBody(Stream& stream) override;
    void ReadBody(Stream& stream) override;

private:
    // Block size 4, packed byte, delay (2 bytes), transparent index, terminator.
    std::array<std::uint8_t, 6> record_ = {4, 0, 0, 0, 0, 0};
};

} // namespace lumaroll
