/*
 * Build walks the packets once in file order. A decoding time that steps back by more than half a
 * frame, or leaps past kLeapUs, opens a new stretch. Its offset puts that packet one step after
 * the previous one. Each picture's time plus the current offset is recorded, and a single stretch
 * yields nothing. OffsetAt and KeyFrameAtOrBefore answer by binary search.
 */
#include "video/RebasedTimeline.h"

#include "video/FrameSource.h"

#include <algorithm>

namespace lumaroll {

std::optional<TRebasedTimeline> TRebasedTimeline::Build(const std::vector<Packet>& packets,
                                                        std::int64_t frameUs) {
    TRebasedTimeline timeline;
    // A frame length of at least one keeps the default step positive.
    frameUs = std::max<std::int64_t>(frameUs, 1);
    std::int64_t offset = 0;
    std::int64_t previous = kNoTime; // the last packet's decoding time as read
    std::int64_t previousStep = frameUs;
    std::int64_t lastPos = -1;
    std::int64_t delay = 0; // how long a picture waits to be shown, as last read
    for (const Packet& packet : packets) {
        std::int64_t decoding = packet.dts != kNoTime ? packet.dts : packet.pts;
        if (decoding == kNoTime) {
            // A packet with neither time is placed one step after the previous one, or at zero
            // when it comes first.
            decoding = previous == kNoTime ? 0 : previous + previousStep;
        }
        // Some packets carry no position: they belong with the one before.
        const std::int64_t pos = packet.pos >= 0 ? packet.pos : lastPos + 1;
        lastPos = std::max(lastPos, pos);
        if (previous == kNoTime) {
            timeline.stretches_.push_back({pos, 0});
        } else if (decoding + frameUs / 2 < previous || decoding > previous + kLeapUs) {
            // Joined to the stretch before: one picture after its last one.
            offset = previous + offset + previousStep - decoding;
            timeline.stretches_.push_back({pos, offset});
        }
        if (packet.pts != kNoTime && packet.dts != kNoTime) {
            // The last known pts minus dts is reused for packets lacking a pts, so reordered
            // pictures keep their delay.
            delay = packet.pts - packet.dts;
        }
        const std::int64_t shown = (packet.pts != kNoTime ? packet.pts : decoding + delay) + offset;
        timeline.pictures_.push_back(shown);
        if (packet.key && packet.pos >= 0) {
            timeline.keys_.push_back({packet.pos, shown});
        }
        previousStep = packet.duration > 0 ? packet.duration : frameUs;
        timeline.duration_ = std::max(timeline.duration_, shown + previousStep);
        previous = decoding;
    }
    if (timeline.stretches_.size() < 2) {
        return std::nullopt;
    }
    std::sort(timeline.pictures_.begin(), timeline.pictures_.end());
    // Key frames by time (a stretch's first pictures may come out of order).
    std::stable_sort(timeline.keys_.begin(), timeline.keys_.end(),
                     [](const KeyFrame& a, const KeyFrame& b) { return a.time < b.time; });
    return timeline;
}

std::int64_t TRebasedTimeline::OffsetAt(std::int64_t pos) const {
    const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), pos,
                                        [](std::int64_t p, const Stretch& s) { return p < s.pos; });
    return after == stretches_.begin() ? 0 : std::prev(after)->offset;
}

std::optional<TRebasedTimeline::KeyFrame>
TRebasedTimeline::KeyFrameAtOrBefore(std::int64_t target) const {
    const auto after =
        std::upper_bound(keys_.begin(), keys_.end(), target,
                         [](std::int64_t t, const KeyFrame& key) { return t < key.time; });
    if (after == keys_.begin()) {
        return std::nullopt;
    }
    return *std::prev(after);
}

} // namespace lumaroll
