#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumaroll {

class TGIFApplicationExtension;
class TGIFSubImage;

// Class table used when reading: application identifier and authentication
// code (11 bytes, compared bytewise) -> the class that reads the block. Any
// other application block is read as an unknown one. Built on first use;
// searched from the last entry backwards.
class TAppExtensionList {
public:
    using Factory = std::function<std::unique_ptr<TGIFApplicationExtension>(TGIFSubImage* frame)>;

    static TAppExtensionList& Instance();

    void Register(const std::string& identifier, Factory factory);
    // The class for this identifier, TGIFUnknownAppExtension when none is registered.
    std::unique_ptr<TGIFApplicationExtension> Create(const std::string& identifier,
                                                     TGIFSubImage* frame) const;

private:
    TAppExtensionList();

    struct Entry {
        std::string identifier;
        Factory factory;
    };
    std::vector<Entry> entries_;
};

} // namespace lumaroll
