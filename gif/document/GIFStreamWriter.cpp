/*
 * Optimizes and writes frames one at a time using the optimizer's per-frame steps. Add runs
 * transparency cleanup, merge and crop on each arriving frame and holds the last kept frame until
 * a later one is kept. finalize then runs the closing cleanup and queues that frame. Write emits
 * the header before the first frame, and Close appends the trailer and rewrites the header with
 * the values gathered over all frames.
 */
#include "gif/document/GIFStreamWriter.h"

#include "gif/codec/GIFException.h"
#include "gif/codec/MemoryStream.h"
#include "gif/codec/Stream.h"
#include "gif/document/FrameOptimizing.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFOptimizer.h"
#include "gif/document/GIFSubImage.h"
#include "gif/document/GIFTrailer.h"

#include <algorithm>

namespace lumaroll {

namespace {

// A copy of a frame's pixels, colours and blocks, for the comparison with
// the next frame.
std::unique_ptr<TGIFSubImage> copyOf(const TGIFSubImage& frame) {
    auto copy = std::make_unique<TGIFSubImage>(nullptr);
    copy->ImportPicture(frame);
    return copy;
}

bool sameTable(const TGIFColorMap& a, const TGIFColorMap& b) {
    if (a.EntryCount() != b.EntryCount()) {
        return false;
    }
    for (int i = 0; i < a.EntryCount(); ++i) {
        const TGIFColor& x = a.Entries()[i];
        const TGIFColor& y = b.Entries()[i];
        // Only red, green and blue are compared; any other field of an entry is ignored.
        if (x.red != y.red || x.green != y.green || x.blue != y.blue) {
            return false;
        }
    }
    return true;
}

void checkShape(TGIFSubImage& frame) {
    const FrameDisposal disposal = frame.Disposal();
    // With only unspecified or keep disposal allowed, Add can drop an emptied frame without the
    // check that canDropEmptied makes on the frame before it.
    if (frame.LocalColors.EntryCount() == 0 || frame.HasTransparency() ||
        (disposal != DisposeUnspecified && disposal != DisposeKeep)) {
        throw GIFException("Frame not supported by the frame-by-frame writer");
    }
}

} // namespace

TGIFStreamWriter::TGIFStreamWriter(Stream& stream, std::uint8_t options, TStreamMerge merge)
    : stream_(stream), options_(options), merge_(merge) {}

TGIFStreamWriter::~TGIFStreamWriter() = default;

void TGIFStreamWriter::PrepareFrame(TGIFSubImage& frame, std::uint8_t options) {
    if ((options & OptimizeColorTables) != 0 && frame.LocalColors.EntryCount() > 0) {
        frame.LocalColors.SortByUsage();
    }
}

void TGIFStreamWriter::Add(std::unique_ptr<TGIFSubImage> frame, bool prepared,
                           const std::uint8_t* truth) {
    if (frame->OwnerDocument() != &document_) {
        frame->AdoptOwner(&document_);
        // Grows the canvas to hold the frame.
        frame->PlaceFrame(frame->FrameLeft(), frame->FrameTop(), frame->FrameWidth(),
                          frame->FrameHeight());
    }
    checkShape(*frame);
    if (!prepared) {
        PrepareFrame(*frame, options_);
    }
    // Counts every added frame, dropped ones included. Frame 0 is never dropped, so kept_ is set
    // whenever index > 0.
    const int index = added_++;
    if ((options_ & OptimizeCleanup) != 0) {
        DropUnusedTransparency(*frame);
    }
    std::unique_ptr<TGIFSubImage> original;
    // With a tolerance, canvas_ decides which pixels merge. The last entry is spared when
    // spareLastEntry is set; otherwise -1 is passed.
    if ((options_ & OptimizeMerge) != 0 && merge_.tolerance > 0) {
        canvas_.MergeFrame(*frame, merge_.tolerance, truth,
                           merge_.spareLastEntry ? frame->LocalColors.EntryCount() - 1 : -1);
    } else if ((options_ & OptimizeMerge) != 0) {
        // The copy is taken before merging, so the next frame is compared with these pixels as
        // they came, as in the optimizer's back-to-front merge.
        original = copyOf(*frame);
        frame->MergeWithPrevious(previous_.get());
    }
    // previous_ becomes null after a tolerance merge or when there is no merge.
    previous_ = std::move(original);

    if ((options_ & OptimizeCrop) != 0 && CropFrameToOpaque(*frame)) {
        // The frame before it keeps the picture on screen: it goes, and its
        // time with it to the last frame kept, where that frame can hold it.
        if (const int delay = frame->FirstControlBlock()->FrameDelay();
            index > 0 && CanAddFrameDelay(*kept_, delay)) {
            AddFrameDelay(*kept_, delay);
            // The frame is destroyed here, and keptCount_ stays unchanged.
            return;
        }
        KeepAsOnePixel(*frame);
    }
    // A later frame kept: the one before is final.
    if (kept_) {
        // Finalized with single set to false, since a second frame has been kept.
        finalize(std::move(kept_), false);
    }
    kept_ = std::move(frame);
    ++keptCount_;
}

void TGIFStreamWriter::Finish() {
    if (kept_) {
        // single is true only when exactly one frame survived the crop.
        finalize(std::move(kept_), keptCount_ == 1);
    }
    previous_.reset();
}

void TGIFStreamWriter::finalize(std::unique_ptr<TGIFSubImage> frame, bool single) {
    // Frames are final in order: the first one finalized is the first kept.
    const bool first = finalized_++ == 0;
    // A frame that the cleanup empties is dropped here rather than queued.
    if ((options_ & OptimizeCleanup) != 0 && CleanUpFrame(*frame, first, single)) {
        return;
    }
    finished_.push_back(std::move(frame));
}

std::vector<std::unique_ptr<TGIFSubImage>> TGIFStreamWriter::TakeFinished() {
    std::vector<std::unique_ptr<TGIFSubImage>> frames;
    while (!finished_.empty()) {
        frames.push_back(std::move(finished_.front()));
        finished_.pop_front();
    }
    return frames;
}

std::vector<std::uint8_t> TGIFStreamWriter::EncodePixels(TGIFSubImage& frame) {
    MemoryStream data;
    // A blank frame yields no bytes. The method touches no writer state.
    if (!frame.IsBlank()) {
        frame.EncodePixels(data);
    }
    return data.takeBytes();
}

void TGIFStreamWriter::writeHeader() {
    // Remembered so that Close can write the header again at this position.
    headerAt_ = stream_.position();
    // The version and the colour fields depend on every frame: written
    // again by Close.
    document_.ScreenHeader.SaveToStreamAs(stream_, 2, 8);
}

void TGIFStreamWriter::Write(TGIFSubImage& frame, const std::vector<std::uint8_t>& imageData) {
    TGIFColorMap& global = document_.ScreenHeader.GlobalColors;
    if (headerAt_ < 0) {
        // The first frame's table becomes the global one before the header goes out, so the header
        // carries it.
        if (merge_.shareTables) {
            global.CopyContents(frame.LocalColors);
        }
        writeHeader();
    }
    // Any frame whose table matches the global one, the first frame included, then writes no local
    // table.
    if (merge_.shareTables && sameTable(frame.LocalColors, global)) {
        frame.LocalColors.ClearTable();
    }
    version_ = std::max(version_, frame.RequiredVersion());
    maxDepth_ = std::max(maxDepth_, frame.LocalColors.ColorDepth());
    frame.SaveWithImageData(stream_, imageData);
}

void TGIFStreamWriter::Close() {
    if (headerAt_ < 0) {
        throw GIFException("Unsupported GIF version");
    }
    TGIFTrailer(&document_).SaveToStream(stream_);
    const std::int64_t end = stream_.position();
    // Goes back to the header, then returns to the end so the stream ends after the trailer.
    // Frames that need versions 1, 2 and 1 give version 2.
    stream_.setPosition(headerAt_);
    document_.ScreenHeader.SaveToStreamAs(stream_, std::min(version_, 2),
                                          std::max(maxDepth_, document_.MaxColorDepth()));
    stream_.setPosition(end);
}

} // namespace lumaroll
