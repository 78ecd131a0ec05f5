#pragma once

#include "gif/document/GIFList.h"

namespace lumaroll {

class TGIFExtension;
class TGIFSubImage;

// A frame's extension blocks, in file order; the list owns them.
class TGIFExtensionList final : public TGIFList {
public:
    explicit TGIFExtensionList(TGIFSubImage* frame);

    TGIFExtension* Extension(int index) const;

    // Makes a new extension of type T for the list's frame, appends it and
    // returns it; the list owns it.
    template <typename T>
    T& Emplace() {
        auto extension = std::make_unique<T>(frame_);
        T& made = *extension;
        Add(std::move(extension));
        return made;
    }

    // Reads consecutive extension blocks (each starting with 0x21) and
    // appends them; stops before the first byte that is not 0x21.
    void LoadFromStream(Stream& stream) override;
    // Reads one extension block at the stream position and appends it.
    TGIFExtension* ReadExtension(Stream& stream);

private:
    TGIFSubImage* frame_;
};

} // namespace lumaroll
