/*
 * Process-wide table from 11-character application identifiers to factories of block classes. The
 * constructor registers the looping class under two identifiers, Create picks the newest matching
 * entry and otherwise falls back to the unknown-application class.
 */
#include "gif/document/AppExtensionList.h"

#include "gif/document/GIFAppExtNSLoop.h"
#include "gif/document/GIFUnknownAppExtension.h"

namespace lumaroll {

TAppExtensionList::TAppExtensionList() {
    Register("NETSCAPE2.0", [](TGIFSubImage* f) { return std::make_unique<TGIFAppExtNSLoop>(f); });
    Register("ANIMEXTS1.0", [](TGIFSubImage* f) { return std::make_unique<TGIFAppExtNSLoop>(f); });
}

TAppExtensionList& TAppExtensionList::Instance() {
    // Function-local static, built on the first call; its initialisation is thread-safe in C++11.
    static TAppExtensionList table;
    return table;
}

void TAppExtensionList::Register(const std::string& identifier, Factory factory) {
    entries_.push_back({identifier, std::move(factory)});
}

std::unique_ptr<TGIFApplicationExtension> TAppExtensionList::Create(const std::string& identifier,
                                                                    TGIFSubImage* frame) const {
    // Searched from the back, so a later registration of the same identifier shadows the earlier
    // one.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->identifier == identifier) {
            return it->factory(frame);
        }
    }
    return std::make_unique<TGIFUnknownAppExtension>(frame);
}

} // namespace lumaroll
