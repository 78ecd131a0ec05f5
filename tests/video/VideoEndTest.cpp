// The end of every video is reachable: a seek to the end or past it lands on
// the last picture ffprobe lists, on every real clip and on the same made
// clip in every container people meet.
#include "support/FfmpegTools.h"
#include "support/ProbeFrames.h"
#include "support/Process.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"
#include "video/VideoSeek.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace lumaroll {
namespace {

TEST(VideoEnd, ASeekToOrPastTheEndLandsOnTheLastPicture) {
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TempDir dir;
    const std::vector<std::string> videos = test::madeAndRealVideos(dir.path());
    ASSERT_GE(videos.size(), 10u) << "the made clips";
    for (const std::string& path : videos) {
        SCOPED_TRACE(path);
        const std::vector<std::int64_t> times = test::pictureTimes(path);
        ASSERT_FALSE(times.empty());
        const std::int64_t last = times.back();
        // The first picture at or after the target; past the end, the last.
        const auto expected = [&times](std::int64_t target) {
            const auto at = std::lower_bound(times.begin(), times.end(), target);
            return at == times.end() ? times.back() : *at;
        };
        TVideoDecoder decoder;
        ASSERT_EQ(OpenVideoFile(decoder, path), OpenUsable);
        const TVideoFacts facts = ReadVideoFacts(decoder);
        const TSeekOptions accurate{.accurate = true, .frameDurationMs = facts.FFrameDuration};
        for (const std::int64_t target : {last, facts.FDuration, facts.FDuration + 1000000}) {
            ASSERT_TRUE(SeekToTime(decoder, target, accurate)) << "to " << target;
            EXPECT_EQ(decoder.FrameTime(), expected(target)) << "to " << target;
        }
        // And back from the end to the start.
        ASSERT_TRUE(SeekToTime(decoder, 0, accurate));
        EXPECT_EQ(decoder.FrameTime(), times.front());
    }
}

} // namespace
} // namespace lumaroll
