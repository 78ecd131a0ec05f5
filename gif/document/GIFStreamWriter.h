#pragma once

#include "gif/document/GIFCanvas.h"
#include "gif/document/GIFImage.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace lumaroll {

class Stream;
class TGIFSubImage;

// How the writer merges frames beyond the exact comparison (the
// smaller-file mode); all off: the bytes of the document path.
struct TStreamMerge {
    // > 0 (with OptimizeMerge): a pixel whose colour lies within this
    // distance of what the screen shows is left to the screen (see
    // TGIFCanvas).
    double tolerance = 0;
    // Every frame's table ends in an entry no pixel uses, for transparency.
    bool spareLastEntry = false;
    // The first frame's table becomes the global table, and every later
    // frame with the same table uses it instead of a table of its own.
    bool shareTables = false;
};

// Optimizes and writes an animation frame by frame, making the same file as
// building the whole document, OptimizeAnimation(options) and SaveToStream,
// while holding only the frames the optimizer still needs: the previous
// frame as it came (for the comparison with the next one) and the last
// frame kept (its delay grows when the frames after it turn out empty).
//
// For animations of full frames as a conversion makes them: each frame has
// a local colour table, no transparency yet and no disposal other than
// "unspecified" or "keep"; other frames raise. The order of calls:
// Add for each frame, taking the finished frames (TakeFinished) as they
// come, encoding their pixels (EncodePixels, on any thread) and writing
// them in order (Write); then Finish, the last finished frames, and Close.
class TGIFStreamWriter {
public:
    TGIFStreamWriter(Stream& stream, std::uint8_t options, TStreamMerge merge = {});
    ~TGIFStreamWriter();
    TGIFStreamWriter(const TGIFStreamWriter&) = delete;
    TGIFStreamWriter& operator=(const TGIFStreamWriter&) = delete;

    // The work on a frame that needs no other frame (sorting its colour
    // table); safe on any thread for a frame no other thread touches. Add
    // does it for frames that have not had it.
    static void PrepareFrame(TGIFSubImage& frame, std::uint8_t options);
    // The next frame of the animation, made with a null owner or this
    // writer's document; truth: its true colours for a merge with a
    // tolerance (see TGIFCanvas), or null.
    void Add(std::unique_ptr<TGIFSubImage> frame, bool prepared = false,
             const std::uint8_t* truth = nullptr);
    // No more frames.
    void Finish();
    // The frames that are final, in order.
    std::vector<std::unique_ptr<TGIFSubImage>> TakeFinished();

    // A finished frame's image data (code size, coded sub-blocks, end).
    static std::vector<std::uint8_t> EncodePixels(TGIFSubImage& frame);
    // Writes a finished frame with its image data (the header first).
    void Write(TGIFSubImage& frame, const std::vector<std::uint8_t>& imageData);
    // Writes the trailer and completes the header; raises when no frame
    // was written.
    void Close();

private:
    void finalize(std::unique_ptr<TGIFSubImage> frame, bool single);
    void writeHeader();

    Stream& stream_;
    std::uint8_t options_;
    TStreamMerge merge_;
    TGIFCanvas canvas_; // what the screen shows, with a tolerance
    TGIFImage document_;
    std::unique_ptr<TGIFSubImage> previous_; // the previous frame as it came
    std::unique_ptr<TGIFSubImage> kept_;     // the last frame kept, not final yet
    int added_ = 0;                          // frames added
    int keptCount_ = 0;                      // frames kept by the crop so far
    int finalized_ = 0;                      // frames made final
    std::deque<std::unique_ptr<TGIFSubImage>> finished_;
    std::int64_t headerAt_ = -1;
    int version_ = 0;
    int maxDepth_ = 0;
};

} // namespace lumaroll
