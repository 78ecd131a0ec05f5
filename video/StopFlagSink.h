#pragma once

#include "video/ProgressSink.h"

#include <atomic>

namespace lumaroll {

// A sink that shows nothing and says stop once Stop() was called, from any
// thread: for work on a thread of its own that its owner must be able to
// end at once (an exact seek of the player).
class StopFlagSink final : public ProgressSink {
public:
    bool Report(const TProgressReport&) override { return !stop_.load(); }
    bool Advance() override { return !stop_.load(); }
    void Stop() { stop_.store(true); }
    void Reset() { stop_.store(false); }

private:
    std::atomic<bool> stop_{false};
};

} // namespace lumaroll
