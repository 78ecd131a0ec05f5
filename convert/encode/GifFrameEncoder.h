#pragma once

#include "convert/encode/FrameEncoder.h"
#include "convert/options/Defaults.h"
#include "convert/prepare/FrameColorReducer.h"
#include "convert/prepare/PaletteChooser.h"
#include "gif/document/GIFStreamWriter.h"

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace lumaroll {

class Stream;
class TGIFSubImage;
class WorkerPool;

// How a GIF is encoded.
struct TGifEncoderSetup {
    int colors = 64;  // 4 ... 256
    bool loop = true; // the GIF repeats for ever, else plays once
    std::uint8_t optimizeOptions = 0;
    int lossy = 0; // the smaller-file mode's level; 0: off (the default bytes)
    // In the smaller-file mode, frames whose table is the first frame's use
    // the global table. (Off for a stretch cut from the middle of a clip,
    // whose first frame's table would not be the file's.)
    bool shareTables = true;
    // Where the watermark lies on every frame (empty: none): the colours
    // only it uses are not dithered into the rest of the picture.
    TPictureArea overlay;
};

// The GIF behind the encoder seam: each picture is given its palette
// candidate on a worker, the palette is decided in order, its pixels are
// mapped on a worker, the optimizer takes the frames in order, their image
// data is coded on a worker and they are written in order. The bytes are
// the same whatever the number of workers.
class TGifFrameEncoder final : public TFrameEncoder {
public:
    TGifFrameEncoder(Stream& out, WorkerPool& pool, const TGifEncoderSetup& setup);
    ~TGifFrameEncoder() override;
    TGifFrameEncoder(const TGifFrameEncoder&) = delete;
    TGifFrameEncoder& operator=(const TGifFrameEncoder&) = delete;

    void Add(RgbImage picture, std::uint16_t delay, bool last) override;
    bool Pump() override;
    std::size_t InFlight() const override;
    void NoMoreFrames() override { lastAdded_ = true; }
    void Close() override;
    const std::vector<std::int64_t>& FrameBytes() const override { return frameBytes_; }

private:
    struct Composed {
        RgbImage picture;
        TPaletteProposal proposal;
    };
    struct Pending {
        std::future<Composed> proposed;
        std::uint16_t delay;
        int index;
        bool last;
    };
    // A picture whose palette waits for the quantizer.
    struct Deciding {
        Pending pending;
        std::shared_ptr<Composed> composed;
        std::future<TPaletteProposal> quantized;
    };
    // A frame mapped to its palette; in the smaller-file mode with the
    // picture it was made from, for the writer's merge.
    struct Mapped {
        std::unique_ptr<TGIFSubImage> frame;
        std::shared_ptr<Composed> composed;
    };
    struct Encoded {
        std::unique_ptr<TGIFSubImage> frame;
        std::vector<std::uint8_t> data;
    };

    // Takes the next picture's palette decision, when it can be taken;
    // true when something moved.
    bool decide();
    void submitMapping(const Pending& pending, std::shared_ptr<Composed> composed,
                       std::vector<Rgb> palette);
    bool stillHint(const RgbImage& picture);
    // The picture a new palette is adopted with: only the smaller-file
    // mode's rule compares with it, so only that mode keeps a copy.
    const RgbImage* palettePicture(const Composed& composed) const {
        return lossy_.freshPalettes ? &composed.picture : nullptr;
    }
    void encode(std::vector<std::unique_ptr<TGIFSubImage>> frames);
    void write(Encoded& encoded);

    Stream& out_;
    WorkerPool& pool_;
    TGifEncoderSetup setup_;
    TGIFStreamWriter writer_;
    PaletteChooser chooser_;
    TLossySettings lossy_;
    int quantizeColors_ = 0; // the palette size asked of the quantizer
    int added_ = 0;          // frames handed in so far
    bool lastAdded_ = false;
    bool writerFinished_ = false;
    std::vector<std::uint8_t> previousSample_;
    std::deque<Pending> proposing_;
    std::optional<Deciding> deciding_;
    std::deque<std::future<Mapped>> mapping_;
    std::deque<std::future<Encoded>> encoding_;
    std::vector<std::int64_t> frameBytes_;
    std::int64_t writtenTo_ = 0; // where the last frame written ends
};

// The GIF encoder writing into out (which outlives the pipeline).
EncoderFactory GifEncoderInto(Stream& out, const TGifEncoderSetup& setup);

} // namespace lumaroll
