#pragma once

#include "gif/document/GIFColorMap.h"

namespace lumaroll {

class TGIFHeader;

// The document's global colour table; it serves every frame without local entries.
class TGIFGlobalColorMap final : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader* header) : header_(header) {}

    void ReportWarning(int severity, const std::string& message) const override;
    void CountUsage(TColorHistogram& histogram) const override;
    void RemapPixels(const std::array<std::uint8_t, 256>& map) override;
    bool SortByUsage() override;
    void NotifyChanged() override;

private:
    std::vector<TGIFSubImage*> servedFrames() const;

    TGIFHeader* header_;
};

} // namespace lumaroll
