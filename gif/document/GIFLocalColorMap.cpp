#include "gif/document/GIFLocalColorMap.h"

#include "gif/document/GIFImage.h"
#include "gif/document/GIFSubImage.h"

namespace lumaroll {

void TGIFLocalColorMap::ReportWarning(int severity, const std::string& message) const {
    if (frame_->OwnerDocument() != nullptr) {
        frame_->OwnerDocument()->Warning(this, severity, message);
    }
}

void TGIFLocalColorMap::CountUsage(TColorHistogram& histogram) const {
    CountPixelUsage({frame_}, EntryCount(), histogram);
}

void TGIFLocalColorMap::RemapPixels(const std::array<std::uint8_t, 256>& map) {
    frame_->RemapPixelValues(map);
}

void TGIFLocalColorMap::NotifyChanged() {
    // The frame keeps no display caches that depend on its colours.
}

} // namespace lumaroll
