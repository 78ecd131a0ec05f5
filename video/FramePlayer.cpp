/*
 * Runs playback on a worker thread. run decodes pictures, drops those already too late, then
 * copies and prepares the rest into a queue guarded by mutex_. TakeDue, on the caller's thread,
 * pops every picture whose time has come. The room_ condition wakes the worker when TakeDue frees
 * a place or Stop sets stop_.
 */
#include "FramePlayer.h"

#include <chrono>
#include <utility>

namespace lumaroll {

namespace {

std::int64_t steadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TFramePlayer::TFramePlayer(TFrameSource& source, Options options)
    : source_(source), options_(std::move(options)) {
    // Defaults are filled in before clockStart_ is read and the worker starts, since run reads
    // options_ without the lock.
    if (!options_.clock) {
        options_.clock = steadyMicroseconds;
    }
    // With ahead at zero, waitForRoom would wait forever, because the queue size is never below
    // zero.
    if (options_.ahead == 0) {
        options_.ahead = 1;
    }
    clockStart_ = options_.clock();
    worker_ = std::thread([this] { run(); });
}

TFramePlayer::~TFramePlayer() {
    Stop();
}

std::int64_t TFramePlayer::MediaNow() const {
    // Example: startTime 2000000, with 500000 microseconds of clock since construction, gives
    // 2500000.
    return options_.startTime + (options_.clock() - clockStart_);
}

void TFramePlayer::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

int TFramePlayer::Dropped() {
    const std::lock_guard lock(mutex_);
    return dropped_;
}

std::size_t TFramePlayer::Queued() {
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

bool TFramePlayer::Finished() {
    const std::lock_guard lock(mutex_);
    return done_ && queue_.empty();
}

std::optional<TPlayedFrame> TFramePlayer::TakeDue() {
    const std::int64_t now = MediaNow();
    std::optional<TPlayedFrame> due;
    {
        const std::lock_guard lock(mutex_);
        // A picture without a time is shown as soon as it comes.
        while (!queue_.empty() && (queue_.front().time == kNoTime || queue_.front().time <= now)) {
            due = std::move(queue_.front());
            queue_.pop_front();
        }
    }
    if (due) {
        // Only a pop makes new room for the worker, so nothing else wakes it here.
        room_.notify_all();
    }
    return due;
}

bool TFramePlayer::waitForRoom(std::unique_lock<std::mutex>& lock) {
    room_.wait(lock, [this] { return stop_ || queue_.size() < options_.ahead; });
    return !stop_;
}

void TFramePlayer::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (!waitForRoom(lock)) {
                break;
            }
        }
        if (!source_.DecodeNextFrame()) {
            break;
        }
        const std::int64_t t = source_.FrameTime();
        // The picture at or past stopTime is kept even when late, so playback always ends on it.
        const bool last = options_.stopTime != kNoTime && t != kNoTime && t >= options_.stopTime;
        if (!last && t != kNoTime && t + options_.lateness < MediaNow()) {
            const std::lock_guard lock(mutex_);
            ++dropped_;
            continue;
        }
        TPlayedFrame frame{t, {}};
        if (!source_.CopyFrameTo(frame.picture)) {
            // A picture that cannot be copied is skipped without counting as dropped.
            continue;
        }
        if (options_.prepare) {
            options_.prepare(frame.picture);
        }
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(frame));
        }
        if (last) {
            break;
        }
    }
    const std::lock_guard lock(mutex_);
    done_ = true;
}

} // namespace lumaroll
