/*
 * Keeps items as owning pointers and mirrors each item's list_ back-pointer. An item in the list
 * therefore knows where it sits, and a removal from either side keeps both in step.
 */
#include "gif/document/GIFList.h"

#include "gif/document/GIFImage.h"
#include "gif/document/GIFItem.h"

#include <algorithm>

namespace lumaroll {

TGIFList::~TGIFList() {
    Clear();
}

void TGIFList::adopt(TGIFItem* item) {
    // An item that is still in another list is released there, not destroyed, because the incoming
    // unique_ptr is now its only owner.
    if (item->list_ != nullptr) {
        item->list_->forget(item);
    }
    item->list_ = this;
}

int TGIFList::Add(std::unique_ptr<TGIFItem> item) {
    adopt(item.get());
    items_.push_back(std::move(item));
    return Count() - 1;
}

void TGIFList::Insert(int index, std::unique_ptr<TGIFItem> item) {
    adopt(item.get());
    items_.insert(items_.begin() + index, std::move(item));
}

int TGIFList::IndexOf(const TGIFItem* item) const {
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [item](const auto& owned) { return owned.get() == item; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TGIFList::Delete(int index) {
    // Item throws on an index out of range. Detach clears list_ before the reset, so the destroyed
    // item does not call forget on this list.
    Detach(Item(index)).reset();
}

std::unique_ptr<TGIFItem> TGIFList::Detach(TGIFItem* item) {
    const int index = IndexOf(item);
    // An item that is not in this list is left alone, and null comes back.
    if (index < 0) {
        return nullptr;
    }
    std::unique_ptr<TGIFItem> owned = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    owned->list_ = nullptr;
    return owned;
}

void TGIFList::forget(TGIFItem* item) {
    static_cast<void>(Detach(item).release()); // its owner is elsewhere (or it is being destroyed)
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
    for (const auto& item : items_) {
        item->SaveToStream(stream);
    }
}

} // namespace lumaroll
