#pragma once

#include "video/FrameSource.h"
#include "video/ProgressSink.h"

#include <cstdint>

namespace lumaroll::test {

// A made-up video of `count` pictures, one every kStep microseconds, each
// painted by the test (Paint); a seek lands on the first picture at or
// after its target.
class PaintedFrameSource : public TFrameSource {
public:
    static constexpr std::int64_t kStep = 40000; // 25 pictures a second

    explicit PaintedFrameSource(int count) : count_(count) {}

    bool SeekToFrame(std::int64_t target, ProgressSink&) override {
        current_ = static_cast<int>((target + kStep - 1) / kStep);
        end_ = false;
        return current_ < count_;
    }
    bool DecodeNextFrame() override {
        if (current_ + 1 >= count_) {
            end_ = true;
            return false;
        }
        ++current_;
        return true;
    }
    std::int64_t FrameTime() const override { return current_ < 0 ? kNoTime : current_ * kStep; }
    std::int64_t FrameDuration() const override { return kStep; }
    bool EndOfStream() const override { return end_; }
    bool CopyFrameTo(BgraImage& image) override { return current_ >= 0 && Paint(image, current_); }

protected:
    // Picture `index` into image; false when it cannot be had.
    virtual bool Paint(BgraImage& image, int index) = 0;
    int Count() const { return count_; }

private:
    int count_;
    int current_ = -1;
    bool end_ = false;
};

// A progress sink that says stop at its n-th report (never when n < 0) and
// counts the reports.
class StopSink : public ProgressSink {
public:
    explicit StopSink(int stopAt = -1) : stopAt_(stopAt) {}
    bool Report(const TProgressReport&) override { return ++reports != stopAt_; }
    bool Advance() override { return true; }
    int reports = 0;

private:
    int stopAt_;
};

} // namespace lumaroll::test
