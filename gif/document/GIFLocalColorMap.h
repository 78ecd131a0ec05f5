#pragma once

#include "gif/document/GIFColorMap.h"

namespace lumaroll {

class TGIFSubImage;

// The colour table of one frame; it serves that frame's pixels.
class TGIFLocalColorMap final : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage* frame) : frame_(frame) {}

    void ReportWarning(int severity, const std::string& message) const override;
    void CountUsage(TColorHistogram& histogram) const override;
    void RemapPixels(const std::array<std::uint8_t, 256>& map) override;
    bool SortByUsage() override { return sortEntriesByUsage(); }
    void NotifyChanged() override;

private:
    TGIFSubImage* frame_;
};

} // namespace lumaroll
