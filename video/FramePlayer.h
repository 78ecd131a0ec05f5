#pragma once

#include "BgraImage.h"
#include "FrameSource.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace lumaroll {

// One picture of a playback, ready to show.
struct TPlayedFrame {
    std::int64_t time = kNoTime;
    BgraImage picture;
};

// Plays a frame source at its own rate: a worker thread decodes ahead into
// a short queue while the caller takes the picture that is due now. A
// picture that is already late when decoded is dropped before it is
// converted, so a slow machine shows fewer pictures instead of drifting.
// The source belongs to the player from construction until Stop (or the
// destructor); afterwards it stands on the last picture decoded.
class TFramePlayer {
public:
    // Microseconds of a steady clock.
    using Clock = std::function<std::int64_t()>;
    // Runs on the worker for each picture that will be shown (e.g. to
    // scale it for the screen).
    using Prepare = std::function<void(BgraImage&)>;

    struct Options {
        // The time of the source's current picture: playback starts with
        // the picture after it, when startTime plus the elapsed time
        // reaches that picture's time.
        std::int64_t startTime = 0;
        // Stop after the first picture at or after this time (kNoTime: at
        // the end of the stream).
        std::int64_t stopTime = kNoTime;
        // Pictures decoded ahead of the one on show.
        std::size_t ahead = 3;
        // A picture due longer ago than this is dropped.
        std::int64_t lateness = 40000;
        Clock clock = {};     // the steady clock when empty
        Prepare prepare = {}; // nothing when empty
    };

    TFramePlayer(TFrameSource& source, Options options);
    ~TFramePlayer();
    TFramePlayer(const TFramePlayer&) = delete;
    TFramePlayer& operator=(const TFramePlayer&) = delete;

    // The latest picture whose time has come, with any earlier ones
    // discarded; nothing when none is due yet.
    std::optional<TPlayedFrame> TakeDue();
    // Whether the worker has stopped (end, stop time or Stop) and every
    // picture it decoded has been taken or discarded.
    bool Finished();
    // Stops the worker and waits for it; the source is the caller's again.
    void Stop();
    // The media time the clock stands at.
    std::int64_t MediaNow() const;
    // Pictures dropped for being late so far.
    int Dropped();
    // Pictures decoded and waiting to be taken.
    std::size_t Queued();

private:
    void run();
    // Waits for room in the queue; false when stopped meanwhile.
    bool waitForRoom(std::unique_lock<std::mutex>& lock);

    TFrameSource& source_;
    Options options_;
    std::int64_t clockStart_ = 0;

    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<TPlayedFrame> queue_;
    bool stop_ = false;
    bool done_ = false;
    int dropped_ = 0;
    std::thread worker_;
};

} // namespace lumaroll
