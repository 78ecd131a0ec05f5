#pragma once

#include <cstdint>

namespace lumaroll {

struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const TRect&) const = default;
};

// The largest rectangle of the source's aspect ratio centred in the bounds;
// the margins are rounded to the nearest integer, halves to even.
TRect FitRectInto(const TRect& source, const TRect& bounds);

// Track bar positions 0 ... 500 and media times of a video of the given
// duration (64-bit, truncating).
inline constexpr int kTrackBarMax = 500;
inline std::int64_t TrackPositionToTime(int position, std::int64_t duration) {
    return duration > 0 ? position * duration / kTrackBarMax : 0;
}
inline int TimeToTrackPosition(std::int64_t time, std::int64_t duration) {
    if (duration <= 0) {
        return 0;
    }
    const std::int64_t p = kTrackBarMax * time / duration;
    return static_cast<int>(p < 0 ? 0 : (p > kTrackBarMax ? kTrackBarMax : p));
}

} // namespace lumaroll
