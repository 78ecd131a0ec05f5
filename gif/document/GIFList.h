#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lumaroll {

class Stream;
class TGIFImage;
class TGIFItem;

// An owning list of GIF items in document order. Deleting an entry destroys
// the item; detaching hands it back to the caller. An item that is
// destroyed while in the list takes itself out.
class TGIFList {
public:
    explicit TGIFList(TGIFImage* owner) : owner_(owner) {}
    virtual ~TGIFList();
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;

    TGIFImage* OwnerDocument() const { return owner_; }

    // Takes ownership (out of any list the item sat in); returns the index.
    int Add(std::unique_ptr<TGIFItem> item);
    void Insert(int index, std::unique_ptr<TGIFItem> item);
    TGIFItem* Item(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
    int Count() const { return static_cast<int>(items_.size()); }
    int IndexOf(const TGIFItem* item) const;
    // Removes and destroys the item at index.
    void Delete(int index);
    // Takes the item out without destroying it; the caller owns it (null
    // when the item is not in the list).
    std::unique_ptr<TGIFItem> Detach(TGIFItem* item);
    void Clear();

    virtual void ReportWarning(int severity, const std::string& message) const;
    virtual void SaveToStream(Stream& stream);
    virtual void LoadFromStream(Stream& stream) = 0;

private:
    friend class TGIFItem;
    friend class TGIFSubImage;
    void adopt(TGIFItem* item);
    // Takes out an item that is being destroyed or already owned elsewhere.
    void forget(TGIFItem* item);

    TGIFImage* owner_;
    std::vector<std::unique_ptr<TGIFItem>> items_;
};

} // namespace lumaroll
