#pragma once

#include "video/FrameSource.h"
#include "video/ProgressSink.h"

#include <cstdint>
#include <vector>

namespace lumaroll::test {

// A made-up video for the conversion driver: pictures at the times a test
// gives, each one flat colour of its own (picture i is ColorOf(i)), so that
// a GIF frame tells which picture it came from.
class SyntheticFrameSource final : public TFrameSource {
public:
    struct Picture {
        std::int64_t time = 0;           // kNoTime: the stream gives none
        std::int64_t duration = kNoTime; // the picture's own duration
    };

    explicit SyntheticFrameSource(std::vector<Picture> pictures, int width = 16, int height = 8)
        : pictures_(std::move(pictures)), width_(width), height_(height) {}

    // Pictures every `step` microseconds from `first`, each `step` long.
    static std::vector<Picture> Regular(int count, std::int64_t step, std::int64_t first = 0) {
        std::vector<Picture> pictures;
        for (int i = 0; i < count; ++i) {
            pictures.push_back({first + i * step, step});
        }
        return pictures;
    }

    // The flat colour of picture i as 0x00BBGGRR; neighbours differ in every channel.
    static std::uint32_t ColorOf(int i) {
        const auto c = static_cast<std::uint32_t>((i * 53 + 17) % 256);
        return c | ((255 - c) << 8) | (((c * 7) % 256) << 16);
    }

    // The first picture at or after target (a missing time counts as
    // before it); none: the failure goes to the sink.
    bool SeekToFrame(std::int64_t target, ProgressSink& sink) override {
        ++seeks;
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            if (pictures_[i].time != kNoTime && pictures_[i].time >= target) {
                current_ = static_cast<int>(i);
                endOfStream_ = false;
                return true;
            }
            sink.Advance();
        }
        sink.ShowSeekFailed();
        return false;
    }
    bool DecodeNextFrame() override {
        if (current_ + 1 >= static_cast<int>(pictures_.size())) {
            endOfStream_ = true;
            return false;
        }
        ++current_;
        return true;
    }
    std::int64_t FrameTime() const override {
        return current_ < 0 ? kNoTime : pictures_[static_cast<std::size_t>(current_)].time;
    }
    std::int64_t FrameDuration() const override {
        return current_ < 0 ? kNoTime : pictures_[static_cast<std::size_t>(current_)].duration;
    }
    bool EndOfStream() const override { return endOfStream_; }
    bool CopyFrameTo(BgraImage& image) override {
        if (current_ < 0) {
            return false;
        }
        ++copies;
        image.resize(width_, height_);
        const std::uint32_t c = ColorOf(current_);
        for (std::size_t p = 0; p < image.pixels.size(); p += 4) {
            image.pixels[p] = static_cast<std::uint8_t>(c >> 16);
            image.pixels[p + 1] = static_cast<std::uint8_t>(c >> 8);
            image.pixels[p + 2] = static_cast<std::uint8_t>(c);
            image.pixels[p + 3] = 255;
        }
        return true;
    }

    int seeks = 0;
    int copies = 0;

private:
    std::vector<Picture> pictures_;
    int width_;
    int height_;
    int current_ = -1;
    bool endOfStream_ = false;
};

} // namespace lumaroll::test
