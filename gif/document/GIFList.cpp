#include "gif/document/GIFList.h"

#include "gif/document/GIFImage.h"
#include "gif/document/GIFItem.h"

#include <algorithm>

namespace lumaroll {

TGIFList::~TGIFList() {
    Clear();
}

void TGIFList::adopt(TGIFItem* item) {
    if (item->list_ != nullptr) {
        item->list_->Detach(item);
    }
    item->list_ = this;
}

int TGIFList::Add(TGIFItem* item) {
    adopt(item);
    items_.push_back(item);
    return Count() - 1;
}

void TGIFList::Insert(int index, TGIFItem* item) {
    adopt(item);
    items_.insert(items_.begin() + index, item);
}

int TGIFList::IndexOf(const TGIFItem* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TGIFList::Delete(int index) {
    TGIFItem* item = Item(index);
    Detach(item);
    delete item;
}

void TGIFList::Detach(TGIFItem* item) {
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) {
        items_.erase(it);
        item->list_ = nullptr;
    }
}

void TGIFList::Clear() {
    // From the end, so that each removal is cheap in long lists.
    while (!items_.empty()) {
        Delete(Count() - 1);
    }
}

void TGIFList::ReportWarning(int severity, const std::string& message) const {
    if (owner_ != nullptr) {
        owner_->Warning(this, severity, message);
    }
}

void TGIFList::SaveToStream(Stream& stream) {
    for (TGIFItem* item : items_) {
        item->SaveToStream(stream);
    }
}

} // namespace lumaroll
