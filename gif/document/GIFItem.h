#pragma once

#include <string>

namespace lumaroll {

class Stream;
class TGIFImage;
class TGIFList;

// A part of a GIF document that reads and writes itself. An item that sits
// in an owning list takes itself out of that list when it is destroyed.
class TGIFItem {
public:
    explicit TGIFItem(TGIFImage* owner) : owner_(owner) {}
    virtual ~TGIFItem();
    TGIFItem(const TGIFItem&) = delete;
    TGIFItem& operator=(const TGIFItem&) = delete;

    TGIFImage* OwnerDocument() const { return owner_; }

    // 1 for GIF87a, 2 for GIF89a.
    virtual int RequiredVersion() const { return 1; }
    virtual void ReportWarning(int severity, const std::string& message) const;

    virtual void SaveToStream(Stream& stream) = 0;
    virtual void LoadFromStream(Stream& stream) = 0;
    void SaveToFile(const std::string& path);
    void LoadFromFile(const std::string& path);

protected:
    void setOwnerDocument(TGIFImage* owner) { owner_ = owner; }

private:
    friend class TGIFList;

    TGIFImage* owner_;
    TGIFList* list_ = nullptr;
};

} // namespace lumaroll
