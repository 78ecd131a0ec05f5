#pragma once

#include <string>
#include <vector>

namespace lumaroll {

class Stream;
class TGIFImage;
class TGIFItem;

// An owning list of GIF items in document order. Deleting an entry destroys
// the item; detaching only takes it out.
class TGIFList {
public:
    explicit TGIFList(TGIFImage* owner) : owner_(owner) {}
    virtual ~TGIFList();
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;

    TGIFImage* OwnerDocument() const { return owner_; }

    // Takes ownership; returns the index.
    int Add(TGIFItem* item);
    void Insert(int index, TGIFItem* item);
    TGIFItem* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }
    int IndexOf(const TGIFItem* item) const;
    // Removes and destroys the item at index.
    void Delete(int index);
    // Removes the item without destroying it; the caller owns it.
    void Detach(TGIFItem* item);
    void Clear();

    virtual void ReportWarning(int severity, const std::string& message) const;
    virtual void SaveToStream(Stream& stream);
    virtual void LoadFromStream(Stream& stream) = 0;

private:
    void adopt(TGIFItem* item);

    TGIFImage* owner_;
    std::vector<TGIFItem*> items_;
};

} // namespace lumaroll
