/*
 * Reads a run of GIF blocks into frames. The type byte of each block is read and then pushed back,
 * so that the block's own reader sees it. Extension blocks gather on a pending frame, and an image
 * descriptor completes that frame, which then joins the list.
 */
#include "gif/document/GIFImageList.h"

#include "gif/codec/Stream.h"
#include "gif/document/GIFImage.h"
#include "gif/document/GIFSubImage.h"

#include <memory>

namespace lumaroll {

TGIFSubImage* TGIFImageList::Frame(int index) const {
    return static_cast<TGIFSubImage*>(Item(index));
}

void TGIFImageList::LoadFromStream(Stream& stream) {
    TGIFImage* document = OwnerDocument();
    std::unique_ptr<TGIFSubImage> pending;
    const std::int64_t size = stream.size();
    for (;;) {
        std::uint8_t kind = 0;
        // Running out of data ends the read with a warning, and the frames read so far stay in the
        // list.
        if (stream.read(&kind, 1) != 1) {
            ReportWarning(1, "Premature end of data");
            break;
        }
        // 0x3B is the GIF trailer; it is left unread for the caller.
        if (kind == 0x3B) {
            stream.seek(-1, SeekOrigin::Current);
            break;
        }
        if (kind != 0x21 && kind != 0x2C) {
            ReportWarning(1, "Unknown GIF block type");
            stream.seek(-1, SeekOrigin::Current);
            break;
        }
        // Each block reader expects to read its own introducer byte.
        stream.seek(-1, SeekOrigin::Current);
        if (!pending) {
            pending = std::make_unique<TGIFSubImage>(document);
        }
        if (kind == 0x21) {
            pending->FrameExtensions.ReadExtension(stream);
            continue;
        }
        pending->LoadFromStream(stream);
        Add(std::move(pending));
        pending.reset(); // the next frame starts afresh
        if (document != nullptr && size > 0) {
            // Progress is the share of the stream's bytes read so far: 500 of 2000 gives 25.
            const int percent = static_cast<int>(stream.position() * 100 / size);
            document->Progress(this, psRunning, percent, false, "Loading...");
        }
    }
    if (pending) {
        Add(std::move(pending));
        pending.reset(); // the next frame starts afresh
    }
}

} // namespace lumaroll
