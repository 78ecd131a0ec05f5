/*
 * Gives every GIF item its shared behaviour: leaving its owning list when destroyed, passing
 * warnings to the document and wrapping a stream in a file.
 */
#include "gif/document/GIFItem.h"

#include "gif/codec/FileStream.h"
#include "gif/document/GIFImage.h"
#include "gif/document/GIFList.h"

namespace lumaroll {

TGIFItem::~TGIFItem() {
    // Without this, the list would keep a pointer that it would later destroy a second time.
    if (list_ != nullptr) {
        list_->forget(this);
    }
}

void TGIFItem::ReportWarning(int severity, const std::string& message) const {
    if (owner_ != nullptr) {
        owner_->Warning(this, severity, message);
    }
}

void TGIFItem::SaveToFile(const std::string& path) {
    FileStream file(path, FileStream::Mode::Create);
    SaveToStream(file);
    file.close();
}

void TGIFItem::LoadFromFile(const std::string& path) {
    FileStream file(path, FileStream::Mode::Read);
    LoadFromStream(file);
}

} // namespace lumaroll
