/*
 * Ties the global colour table to the document through its header: it serves the frames whose
 * local table is empty, and usage counting and pixel remapping visit only those frames. Warnings
 * reach the document when there is one.
 */
#include "gif/document/GIFGlobalColorMap.h"

#include "gif/document/GIFHeader.h"
#include "gif/document/GIFImage.h"
#include "gif/document/GIFSubImage.h"

namespace lumaroll {

void TGIFGlobalColorMap::ReportWarning(int severity, const std::string& message) const {
    if (header_->OwnerDocument() != nullptr) {
        header_->OwnerDocument()->Warning(this, severity, message);
    }
}

std::vector<TGIFSubImage*> TGIFGlobalColorMap::servedFrames() const {
    std::vector<TGIFSubImage*> frames;
    const TGIFImage* document = header_->OwnerDocument();
    // An empty global table serves no frame, so counting and remapping then do nothing.
    if (document == nullptr || EntryCount() == 0) {
        return frames;
    }
    for (int i = 0; i < document->Frames.Count(); ++i) {
        TGIFSubImage* frame = document->Frames.Frame(i);
        if (frame->LocalColors.EntryCount() == 0) {
            frames.push_back(frame);
        }
    }
    return frames;
}

void TGIFGlobalColorMap::CountUsage(TColorHistogram& histogram) const {
    const std::vector<TGIFSubImage*> served = servedFrames();
    // The frame pointers are copied into a vector of const pointers for counting.
    CountPixelUsage({served.begin(), served.end()}, EntryCount(), histogram);
}

void TGIFGlobalColorMap::RemapPixels(const std::array<std::uint8_t, 256>& map) {
    for (TGIFSubImage* frame : servedFrames()) {
        frame->RemapPixelValues(map);
    }
}

bool TGIFGlobalColorMap::SortByUsage() {
    const TGIFImage* document = header_->OwnerDocument();
    // Without a document or frames no sort is tried and the table stays unmarked.
    if (document == nullptr || document->Frames.Count() == 0) {
        return false;
    }
    return sortEntriesByUsage();
}

void TGIFGlobalColorMap::NotifyChanged() {
    // The document keeps no palette handle or display bitmap to drop.
}

} // namespace lumaroll
