/*
 * Runs decoded frames through a worker pool and into an encoder while keeping the clip's order.
 * Add submits each frame's composition and queues its future. pump passes finished futures on
 * strictly from the front, so frames reach the encoder in the order they were added. When the last
 * frame arrives, or Finish finds it never did, playRest arranges the whole plan and replays the
 * frames still due from kept_. The expected calls are Add for each frame, then Finish once.
 */
#include "convert/run/FramePipeline.h"

#include <chrono>

namespace lumaroll {

namespace {

template <typename T>
bool ready(const std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

TFramePipeline::TFramePipeline(const EncoderFactory& encoder, const TFrameOptions& options,
                               TPipelineSetup setup)
    : options_(options), setup_(std::move(setup)) {
    const int threads = setup_.threads > 0 ? setup_.threads : WorkerPool::MachineThreads();
    // Example: with 4 threads, at most 6 frames are composing or waiting in the encoder at once;
    // makeRoom holds Add back beyond that.
    limit_ = static_cast<std::size_t>(threads) + 2;
    pool_ = std::make_unique<WorkerPool>(threads);
    encoder_ = encoder(*pool_);
}

TFramePipeline::~TFramePipeline() {
    // Members are destroyed in reverse order of declaration, so encoder_ would go before pool_.
    // Resetting here stops the workers while encoder_ and options_ still exist.
    pool_.reset(); // stops the workers before the data they use goes
}

// Example: with 10 forward frames and 18 planned, not reversed, 9 came as they were, so 18 - 9 - 1
// = 8 are sent back. Reversed with 10 planned, 10 - 0 - 1 = 9 are sent back.
std::int64_t TFramePipeline::SentBackFrames(const TFramePlan& plan, const TPlanOrder& order) {
    // Frames come to the encoder as they come unless the clip is reversed;
    // the clip's last frame itself is not sent back.
    const std::int64_t asTheyCame = order.reverse ? 0 : plan.ForwardCount() - 1;
    return std::max<std::int64_t>(plan.FrameCount() - asTheyCame - 1, 0);
}

void TFramePipeline::makeRoom() {
    while (inFlight() >= limit_) {
        pump(true);
    }
}

void TFramePipeline::Add(BgraImage decoded, std::uint16_t delay, bool last) {
    makeRoom();
    auto picture = std::make_shared<BgraImage>(std::move(decoded));
    const TFrameOptions* options = &options_;
    // The task holds the picture through a shared pointer and reads options_ through a pointer.
    // Each worker thread reuses its own FramePreparer. The forward index is the size of delays_
    // before this frame's delay is pushed.
    composing_.push_back({pool_->Submit([picture, options] {
                              thread_local FramePreparer preparer;
                              return RgbImage(preparer.Compose(*picture, *options));
                          }),
                          static_cast<int>(delays_.size()), last});
    delays_.push_back(delay);
    pump(false);
    // The frames shown after the clip's last one go now, while the caller
    // still counts them as the clip's processing.
    while (last && !composing_.empty()) {
        pump(true);
    }
}

void TFramePipeline::arrived(RgbImage picture, int forward, bool last) {
    if (setup_.order.Revisits()) {
        kept_.Append(picture, delays_[static_cast<std::size_t>(forward)]);
    }
    if (last) {
        playRest(std::move(picture), forward);
    } else if (!setup_.order.reverse) {
        ++shown_;
        hand(std::move(picture), delays_[static_cast<std::size_t>(forward)], false);
    }
}

void TFramePipeline::playRest(std::optional<RgbImage> last, int lastForward) {
    lastCame_ = true;
    TFramePlan plan(delays_);
    plan.Arrange(setup_.order);
    const std::vector<TPlannedFrame>& frames = plan.Frames();
    for (std::size_t i = static_cast<std::size_t>(shown_); i < frames.size(); ++i) {
        const TPlannedFrame& frame = frames[i];
        const bool final = i + 1 == frames.size();
        makeRoom();
        // The arriving last picture is handed on directly only when it is the very next planned
        // frame. Every other frame, repeats of it included, is read back from kept_.
        if (last && frame.forward == lastForward && i == static_cast<std::size_t>(shown_)) {
            hand(std::move(*last), frame.delay, final);
            last.reset();
        } else {
            hand(kept_.Read(static_cast<std::size_t>(frame.forward)), frame.delay, final);
            if (setup_.sentBack) {
                setup_.sentBack();
            }
        }
    }
    kept_.Clear();
}

void TFramePipeline::hand(RgbImage picture, std::uint16_t delay, bool last) {
    encoder_->Add(std::move(picture), delay, last);
    encoder_->Pump();
}

void TFramePipeline::pump(bool wait) {
    const std::uint64_t seen = pool_->Finished();
    bool moved = encoder_->Pump();
    // Only the front is checked, so a later frame that finished first waits its turn.
    while (!composing_.empty() && ready(composing_.front().picture)) {
        Composing done = std::move(composing_.front());
        composing_.pop_front();
        arrived(done.picture.get(), done.forward, done.last);
        moved = true;
    }
    // The wait happens only when neither the encoder nor the queue moved, and keepAlive then runs
    // after each wait of at most 20 ms.
    if (!moved && wait) {
        pool_->WaitForFinish(seen, std::chrono::milliseconds(20));
        if (setup_.keepAlive) {
            setup_.keepAlive();
        }
    }
}

void TFramePipeline::Finish() {
    while (!composing_.empty()) {
        pump(true);
    }
    // A walk stopped before the clip's last frame (an estimate's window):
    // the frames held back go as the order has them.
    if (!lastCame_) {
        // No forward index is -1, so every remaining frame comes from kept_.
        playRest(std::nullopt, -1);
    }
    encoder_->NoMoreFrames();
    // Pumping continues until the encoder has written every frame; only then is it closed.
    while (encoder_->InFlight() > 0) {
        pump(true);
    }
    encoder_->Close();
}

} // namespace lumaroll
