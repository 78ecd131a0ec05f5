#pragma once

#include "convert/prepare/FramePreparer.h"
#include "convert/prepare/PaletteChooser.h"
#include "convert/run/Defaults.h"
#include "convert/run/PictureSpill.h"
#include "convert/run/WorkerPool.h"
#include "gif/document/GIFStreamWriter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace lumaroll {

class Stream;

// How a pipeline runs.
struct TPipelineSetup {
    int threads = 0;  // workers; 0: one per core
    bool loop = true; // the GIF repeats for ever, else plays once
    std::uint8_t optimizeOptions = 0;
    int lossy = 0; // the smaller-file mode's level; 0: off (the default bytes)
    // After the clip's last frame, its frames again backwards, without the
    // turning frames twice (the last one, and with loop the first one).
    bool pingPong = false;
    int endPause = 0; // hundredths added to the GIF's last frame's delay
    // In the smaller-file mode, frames whose table is the first frame's use
    // the global table. (Off for a stretch cut from the middle of a clip,
    // whose first frame's table would not be the file's.)
    bool shareTables = true;
    // Called whenever the pipeline waits (at least every 20 ms), so that a
    // window stays alive; it may throw to stop the run.
    std::function<void()> keepAlive;
    // Called for each frame ping-pong sends back (they come after the clip's
    // last one, all at once), so that progress can count them; it may throw.
    std::function<void()> sentBack;
};

// Turns the frames of a clip into the GIF file as they come: each frame is
// scaled, watermarked and given its palette candidate on a worker, the
// palette is decided in order, its pixels are mapped on a worker, the
// optimizer takes the frames in order, their image data is coded on a
// worker and they are written in order. At most a few frames are in flight
// at once, so memory stays flat, and the bytes are the same whatever the
// number of workers.
class TFramePipeline {
public:
    TFramePipeline(Stream& out, const TFrameOptions& options, TPipelineSetup setup);
    ~TFramePipeline();
    TFramePipeline(const TFramePipeline&) = delete;
    TFramePipeline& operator=(const TFramePipeline&) = delete;

    // The next frame of the GIF (a decoded picture) with its delay in
    // hundredths; last for the clip's last frame. With ping-pong, the
    // clip's last frame also starts the way back.
    void Add(BgraImage decoded, std::uint16_t delay, bool last);
    // Waits for every frame, then completes the file.
    void Finish();

private:
    struct Composed {
        RgbImage picture;
        TPaletteProposal proposal;
    };
    struct Pending {
        std::future<Composed> composed;
        std::uint16_t delay;
        int index;
        bool last;
        bool record; // kept for the way back of ping-pong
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

    // Moves finished work on to its next stage; with wait, waits a little
    // when nothing was ready.
    void pump(bool wait);
    // Takes the next picture's palette decision, when it can be taken;
    // true when something moved.
    bool decide();
    void submitMapping(const Pending& pending, std::shared_ptr<Composed> composed,
                       std::vector<Rgb> palette);
    bool stillHint(const BgraImage& decoded);
    // The picture a new palette is adopted with: only the smaller-file
    // mode's rule compares with it, so only that mode keeps a copy.
    const RgbImage* palettePicture(const Composed& composed) const {
        return lossy_.freshPalettes ? &composed.picture : nullptr;
    }
    // The GIF's last frame's delay: with the pause at the end.
    std::uint16_t lastDelay(std::uint16_t delay) const;
    void submit(Pending pending);
    // Ping-pong: the recorded frames backwards, after the clip's last one.
    void addWayBack();
    std::size_t inFlight() const {
        return composing_.size() + (deciding_ ? 1 : 0) + mapping_.size() + encoding_.size();
    }
    void encode(std::vector<std::unique_ptr<TGIFSubImage>> frames);

    TFrameOptions options_; // read by the workers; the watermark is shared and never changes
    TPipelineSetup setup_;
    TGIFStreamWriter writer_;
    PaletteChooser chooser_;
    std::vector<std::uint8_t> previousSample_;
    std::deque<Pending> composing_;
    std::optional<Deciding> deciding_;
    std::deque<std::future<Mapped>> mapping_;
    std::deque<std::future<Encoded>> encoding_;
    std::size_t limit_ = 4;
    TLossySettings lossy_;
    int quantizeColors_ = 0; // the palette size asked of the quantizer
    int added_ = 0;          // frames handed in so far
    // Ping-pong: the composed pictures of the way forward and their delays,
    // kept on the disk so that memory stays flat.
    PictureSpill recorded_;
    // Last, so that it is gone (its workers stopped) before anything they use.
    std::unique_ptr<WorkerPool> pool_;
};

} // namespace lumaroll
