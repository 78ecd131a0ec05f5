/*
 * GIF items detach from their list when destroyed and pass warnings to their owner, which drops
 * them if none is set. The file helpers wrap the stream save and load with a file opened at a
 * path.
 */
#include "GIFItem.h"

#include "FileStream.h"
#include "GIFImage.h"
#include "GIFList.h"

namespace lumaroll {

TGIFItem::~TGIFItem() {
    if (list_ != nullptr) {
        list_->Detach(this);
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
