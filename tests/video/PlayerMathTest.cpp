// Time texts, track bar positions and the fitted picture rectangle.
#include "video/PlayerMath.h"

#include "video/MediaTime.h"

#include <gtest/gtest.h>

namespace lumaroll {
namespace {

TEST(PlayerMath, TimeText) {
    EXPECT_EQ(FormatMediaTime(3723004567), "01:02:03.004");
    EXPECT_EQ(FormatMediaTime(0), "00:00:00.000");
    EXPECT_EQ(FormatMediaTime(100LL * 3600 * 1000000), "100:00:00.000");
}

TEST(PlayerMath, TrackBarPositions) {
    const std::int64_t duration = 10000000;
    EXPECT_EQ(TrackPositionToTime(250, duration), 5000000);
    EXPECT_EQ(TimeToTrackPosition(5019999, duration), 250);
    EXPECT_EQ(TimeToTrackPosition(9999999, duration), 499);
    EXPECT_EQ(TimeToTrackPosition(10000000, duration), 500);
    EXPECT_EQ(TimeToTrackPosition(12000000, duration), 500);
    EXPECT_EQ(TrackPositionToTime(250, 0), 0);
}

TEST(PlayerMath, FitRectInto) {
    // A 4:3 picture in a wide area: full height, centred with bars left and right.
    EXPECT_EQ(FitRectInto({0, 0, 640, 480}, {0, 0, 447, 252}), (TRect{56, 0, 391, 252}));
    // A wide picture in a tall area: full width, centred vertically.
    EXPECT_EQ(FitRectInto({0, 0, 1920, 1080}, {0, 0, 300, 300}), (TRect{0, 66, 300, 234}));
    // A square in a square-ish area: the margin, 5, is whole.
    EXPECT_EQ(FitRectInto({0, 0, 10, 10}, {0, 0, 20, 10}), (TRect{5, 0, 15, 10}));
    // Margins of exactly .5 round to even: (10 - 5) / 2 = 2.5 -> 2.
    EXPECT_EQ(FitRectInto({0, 0, 1, 1}, {0, 0, 5, 10}), (TRect{0, 2, 5, 8}));
}

} // namespace
} // namespace lumaroll
