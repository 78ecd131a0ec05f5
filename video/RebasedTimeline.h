#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lumaroll {

// Media times for a stream whose time stamps start again or leap (MPEG
// transport and program streams joined with `cat`, a recorder's clock
// reset, a time stamp that wraps): pictures get the times players show,
// one after the other, by adding to each stretch of the file the offset
// that joins it to the stretch before. Made from every packet of the video
// stream in file order, read without decoding.
class TRebasedTimeline {
public:
    // One packet of the video stream as read: its byte position in the file,
    // its presentation and decoding times in microseconds (kNoTime where it
    // has none), its duration (0 where it gives none) and whether it holds a
    // key frame.
    struct Packet {
        std::int64_t pos;
        std::int64_t pts;
        std::int64_t dts;
        std::int64_t duration;
        bool key;
    };

    // A leap forward longer than this (or any step back) starts a stretch.
    static constexpr std::int64_t kLeapUs = 5'000'000;

    // Nothing when the times run on without a break: the stream's own times
    // are then the media times.
    static std::optional<TRebasedTimeline> Build(const std::vector<Packet>& packets,
                                                 std::int64_t frameUs);

    // What to add to a time read from the packet at pos (or from the picture
    // decoded from it).
    std::int64_t OffsetAt(std::int64_t pos) const;
    // The byte position and media time of the last key frame at or before
    // target; nothing when target lies before the first one.
    struct KeyFrame {
        std::int64_t pos;
        std::int64_t time;
    };
    std::optional<KeyFrame> KeyFrameAtOrBefore(std::int64_t target) const;
    // The media times of every picture, in presentation order.
    const std::vector<std::int64_t>& PictureTimes() const { return pictures_; }
    // The end of the last picture.
    std::int64_t Duration() const { return duration_; }
    std::size_t StretchCount() const { return stretches_.size(); }

private:
    struct Stretch {
        std::int64_t pos; // of its first packet
        std::int64_t offset;
    };
    std::vector<Stretch> stretches_;
    std::vector<KeyFrame> keys_;
    std::vector<std::int64_t> pictures_;
    std::int64_t duration_ = 0;
};

} // namespace lumaroll
