#pragma once

#include "convert/encode/FrameEncoder.h"
#include "convert/plan/FramePlan.h"
#include "convert/prepare/FramePreparer.h"
#include "convert/run/PictureSpill.h"
#include "convert/threads/WorkerPool.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace lumaroll {

// How a pipeline runs.
struct TPipelineSetup {
    int threads = 0; // workers; 0: one per core
    // The order the frames of the clip's way forward are shown in; the
    // default shows them as they come.
    TPlanOrder order;
    // Called whenever the pipeline waits (at least every 20 ms), so that a
    // window stays alive; it may throw to stop the run.
    std::function<void()> keepAlive;
    // Called for each frame shown after the clip's last one came (ping-pong's
    // way back, all of a reversed clip), so that progress can count them;
    // it may throw.
    std::function<void()> sentBack;
};

// Plays a clip's frames into an encoder as they come: each decoded frame is
// composed (scaled, cut, watermarked) on a worker and handed to the encoder
// in the plan's order with its delay. Frames that the order shows again or
// later (ping-pong's way back, a reversed clip) are kept on the disk until
// the clip's last frame has come, so that memory stays flat. At most a few
// frames are in flight at once.
class TFramePipeline {
public:
    TFramePipeline(const EncoderFactory& encoder, const TFrameOptions& options,
                   TPipelineSetup setup);
    ~TFramePipeline();
    TFramePipeline(const TFramePipeline&) = delete;
    TFramePipeline& operator=(const TFramePipeline&) = delete;

    // The next frame of the clip's way forward (a decoded picture) with its
    // delay in hundredths; last for the clip's last frame.
    void Add(BgraImage decoded, std::uint16_t delay, bool last);
    // Waits for every frame, then completes the file.
    void Finish();

    const TFrameEncoder& Encoder() const { return *encoder_; }

    // How many frames a plan shows after the clip's last frame has come
    // (those that sentBack counts).
    static std::int64_t SentBackFrames(const TFramePlan& plan, const TPlanOrder& order);

private:
    struct Composing {
        std::future<RgbImage> picture;
        int forward; // its place on the way forward
        bool last;
    };

    // Moves finished work on; with wait, waits a little when nothing moved.
    void pump(bool wait);
    // A composed frame of the way forward, in order.
    void arrived(RgbImage picture, int forward, bool last);
    // The plan's frames after the clip's last one came.
    void playRest(std::optional<RgbImage> last, int lastForward);
    void hand(RgbImage picture, std::uint16_t delay, bool last);
    void makeRoom();
    std::size_t inFlight() const { return composing_.size() + encoder_->InFlight(); }

    TFrameOptions options_; // read by the workers; the watermark is shared and never changes
    TPipelineSetup setup_;
    std::deque<Composing> composing_;
    std::vector<std::uint16_t> delays_; // of the way forward, as they came
    std::size_t limit_ = 4;
    int shown_ = 0; // frames handed to the encoder as they came
    bool lastCame_ = false;
    // Frames the order shows again or later, kept on the disk.
    PictureSpill kept_;
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<TFrameEncoder> encoder_;
};

} // namespace lumaroll
