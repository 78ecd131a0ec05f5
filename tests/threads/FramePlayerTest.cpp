// Playback: pictures come when their time is due, late ones are dropped
// rather than shown late, and playback ends at the stop time, at the end of
// the stream, or when stopped.
#include "video/FramePlayer.h"

#include "support/SyntheticFrameSource.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace lumaroll {
namespace {

using test::SyntheticFrameSource;

constexpr std::int64_t kStep = 40000; // 25 pictures a second

// A clock the test moves by hand.
struct ManualClock {
    std::atomic<std::int64_t> now{0};
    TFramePlayer::Clock Clock() {
        return [this] { return now.load(); };
    }
};

// Takes pictures until the player has finished, moving the clock one
// picture on after each; the times of the pictures taken.
std::vector<std::int64_t> playThrough(TFramePlayer& player, ManualClock& clock) {
    std::vector<std::int64_t> shown;
    for (int guard = 0; guard < 200000 && !player.Finished(); ++guard) {
        if (auto frame = player.TakeDue()) {
            shown.push_back(frame->time);
            clock.now += kStep;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    return shown;
}

// A source of `count` pictures standing on its first one.
SyntheticFrameSource sourceOnFirst(int count) {
    SyntheticFrameSource source(SyntheticFrameSource::Regular(count, kStep));
    source.DecodeNextFrame();
    return source;
}

TEST(FramePlayerTest, ShowsEachPictureWhenDueAndStopsOnThePictureAtTheStopTime) {
    SyntheticFrameSource source = sourceOnFirst(20);
    ManualClock clock;
    int prepared = 0;
    TFramePlayer player(source, {.startTime = 0,
                                 .stopTime = 6 * kStep,
                                 .clock = clock.Clock(),
                                 .prepare = [&prepared](BgraImage&) { ++prepared; }});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(player.TakeDue()) << "nothing is due before the next picture's time";
    clock.now = kStep;
    const std::vector<std::int64_t> shown = playThrough(player, clock);
    EXPECT_EQ(shown, (std::vector<std::int64_t>{kStep, 2 * kStep, 3 * kStep, 4 * kStep, 5 * kStep,
                                                6 * kStep}));
    player.Stop();
    EXPECT_EQ(source.FrameTime(), 6 * kStep) << "the source stands on the last picture shown";
    EXPECT_EQ(player.Dropped(), 0);
    EXPECT_EQ(prepared, 6);
}

TEST(FramePlayerTest, PlaysToTheEndOfTheStreamWithoutAStopTime) {
    SyntheticFrameSource source = sourceOnFirst(8);
    ManualClock clock;
    TFramePlayer player(source, {.clock = clock.Clock()});
    clock.now = kStep;
    const std::vector<std::int64_t> shown = playThrough(player, clock);
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown.back(), 7 * kStep);
    player.Stop();
    EXPECT_TRUE(source.EndOfStream());
}

TEST(FramePlayerTest, DropsLatePicturesInsteadOfDrifting) {
    SyntheticFrameSource source = sourceOnFirst(50);
    ManualClock clock;
    TFramePlayer player(source, {.stopTime = 40 * kStep, .ahead = 2, .clock = clock.Clock()});
    // The clock runs ahead of the decoder: a second has passed at once.
    clock.now = 25 * kStep;
    std::vector<std::int64_t> shown;
    for (int guard = 0; guard < 200000 && !player.Finished(); ++guard) {
        if (auto frame = player.TakeDue()) {
            shown.push_back(frame->time);
        }
        if (guard % 10 == 0) {
            clock.now += kStep / 4;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 40 * kStep) << "the picture at the stop time is never dropped";
    EXPECT_GT(player.Dropped(), 0);
    EXPECT_LT(shown.size(), 40u);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_LT(shown[i - 1], shown[i]);
    }
}

TEST(FramePlayerTest, StopReturnsWhileTheQueueIsFull) {
    SyntheticFrameSource source = sourceOnFirst(100);
    ManualClock clock;
    TFramePlayer player(source, {.ahead = 3, .clock = clock.Clock()});
    for (int wait = 0; wait < 1000 && player.Queued() < 3; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(player.Queued(), 3u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // it waits, it does not decode on
    EXPECT_FALSE(player.Finished());
    player.Stop();
    EXPECT_EQ(source.FrameTime(), 3 * kStep) << "three pictures decoded ahead, then it waited";
    EXPECT_FALSE(player.Finished()) << "the decoded pictures are still there to take";
}

} // namespace
} // namespace lumaroll
