/*
 * Process-wide table from extension label bytes to factories making the block class that reads
 * each label. The constructor registers plain text, graphic control, comment and application
 * labels; Find returns the newest matching factory, or null for a label with no entry.
 */
#include "gif/document/ExtensionList.h"

#include "gif/document/GIFApplicationExtension.h"
#include "gif/document/GIFCommentExtension.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFTextExtension.h"
#include "gif/document/GIFUnknownAppExtension.h"

namespace lumaroll {

TExtensionList::TExtensionList() {
    Register(0x01, [](TGIFSubImage* f) { return std::make_unique<TGIFTextExtension>(f); });
    Register(0xF9,
             [](TGIFSubImage* f) { return std::make_unique<TGIFGraphicControlExtension>(f); });
    Register(0xFE, [](TGIFSubImage* f) { return std::make_unique<TGIFCommentExtension>(f); });
    // Application blocks are refined by their identifier (TAppExtensionList).
    Register(0xFF, [](TGIFSubImage* f) { return std::make_unique<TGIFUnknownAppExtension>(f); });
}

TExtensionList& TExtensionList::Instance() {
    // Function-local static, built on the first call; its initialisation is thread-safe in C++11.
    static TExtensionList table;
    return table;
}

void TExtensionList::Register(std::uint8_t label, Factory factory) {
    entries_.push_back({label, std::move(factory)});
}

const TExtensionList::Factory* TExtensionList::Find(std::uint8_t label) const {
    // Searched from the back, so a later registration of the same label wins.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->label == label) {
            // Points into entries_, so it stays valid only until the next Register, which may
            // reallocate the vector.
            return &it->factory;
        }
    }
    return nullptr;
}

} // namespace lumaroll
