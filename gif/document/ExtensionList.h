#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumaroll {

class TGIFExtension;
class TGIFSubImage;

// Class table used when reading: extension label -> the class that reads it.
// Built on first use; searched from the last entry backwards, so a later
// registration overrides an earlier one.
class TExtensionList {
public:
    using Factory = std::function<std::unique_ptr<TGIFExtension>(TGIFSubImage* frame)>;

    static TExtensionList& Instance();

    void Register(std::uint8_t label, Factory factory);
    // nullptr when no class reads this label.
    const Factory* Find(std::uint8_t label) const;

private:
    TExtensionList();

    struct Entry {
        std::uint8_t label;
        Factory factory;
    };
    std::vector<Entry> entries_;
};

} // namespace lumaroll
