// Streams whose times start again or leap (MPEG transport and program
// streams joined with cat, a clock that jumps): pictures get the times
// players show, one after the other, and seeks land where stepping does.
#include "support/Process.h"
#include "video/FrameSource.h"
#include "video/RebasedTimeline.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"
#include "video/VideoSeek.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumaroll {
namespace {

using Packet = TRebasedTimeline::Packet;

// Pictures of 40 ms from `from` on, key every 25th, at byte positions from pos.
void appendRun(std::vector<Packet>& packets, std::int64_t from, int count, std::int64_t pos) {
    // Times step by 40000 µs (25 a second) and positions by 1000 bytes, so 75 pictures span 3 s
    // and 74,000 bytes.
    for (int i = 0; i < count; ++i) {
        const std::int64_t t = from + i * 40000;
        packets.push_back({pos + i * 1000, t, t, 40000, i % 25 == 0});
    }
}

// The first three cases break the clock (back to 0, 90 s back, a day ahead) and must be joined. In
// "runs on" the second run starts exactly at the first's end (75 × 40000 = 3,000,000), and the
// other case leaves a 1 s gap. Build returns no timeline for either.
TEST(RebasedTimeline, JoinsStretchesThatStartAgainOrLeap) {
    struct Case {
        const char* name;
        std::int64_t secondStart; // where the second run's times begin
        bool rebased;
    };
    for (const Case& c :
         {Case{"starts again", 0, true}, Case{"jumps back", -90'000'000, true},
          Case{"leaps a day ahead", 86'400'000'000, true}, Case{"runs on", 3'000'000, false},
          Case{"a short gap is kept", 4'000'000, false}}) {
        std::vector<Packet> packets;
        // Only "jumps back", picked by its first letter, starts at 100 s, so its second run begins
        // at 10 s, before the first run ends.
        appendRun(packets, c.name[0] == 'j' ? 100'000'000 : 0, 75, 0);
        appendRun(packets, c.secondStart + (c.name[0] == 'j' ? 100'000'000 : 0), 75, 1'000'000);
        const auto timeline = TRebasedTimeline::Build(packets, 40000);
        ASSERT_EQ(timeline.has_value(), c.rebased) << c.name;
        if (!timeline) {
            continue;
        }
        const std::int64_t base = c.name[0] == 'j' ? 100'000'000 : 0;
        EXPECT_EQ(timeline->StretchCount(), 2u) << c.name;
        // Joined, 150 pictures of 40 ms follow on from base: 150 × 40000 = 6,000,000.
        EXPECT_EQ(timeline->Duration(), base + 150 * 40000) << c.name;
        const auto& times = timeline->PictureTimes();
        ASSERT_EQ(times.size(), 150u);
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(times[i], base + static_cast<std::int64_t>(i) * 40000) << c.name << " " << i;
        }
        // The second run's first key frame, by its joined time.
        const auto key = timeline->KeyFrameAtOrBefore(base + 3'100'000);
        // base + 3,100,000 lies between the second run's pictures 2 and 3. The key frame before it
        // is that run's picture 0, at byte 1,000,000.
        ASSERT_TRUE(key);
        EXPECT_EQ(key->pos, 1'000'000) << c.name;
        EXPECT_EQ(key->time, base + 3'000'000) << c.name;
        // At byte 1,005,000 (picture 5 of the second run), a stored time plus OffsetAt gives the
        // joined time. For "jumps back" the offset is 3,000,000 − (−90,000,000) = 93,000,000,
        // taking 10 s to 103 s.
        EXPECT_EQ(timeline->OffsetAt(1'000'000 + 5000) + c.secondStart + base, base + 3'000'000)
            << c.name;
        // Nothing lies before the first picture, so a time 1 µs earlier finds no key frame.
        EXPECT_FALSE(timeline->KeyFrameAtOrBefore(base - 1));
    }
}

class JoinedStreams : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::haveProgram("ffmpeg")) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
    }
    // Two 3 s recordings of 25 pictures a second joined with cat, the
    // second's times from `offset` seconds.
    std::string join(const std::string& name, const std::string& codec, int first, int second) {
        // -output_ts_offset shifts the written times by offset seconds. The halves use different
        // test patterns, so a picture from the wrong half shows in its pixels.
        const auto part = [&](const std::string& file, const char* source, int offset) {
            test::runCommand("ffmpeg -nostdin -v error -y -f lavfi -i " + std::string(source) +
                             "=s=160x120:r=25:d=3 " + codec + " -output_ts_offset " +
                             std::to_string(offset) + " '" + dir_.file(file) + "'");
        };
        part("a-" + name, "testsrc2", first);
        part("b-" + name, "testsrc", second);
        test::runCommand("cat '" + dir_.file("a-" + name) + "' '" + dir_.file("b-" + name) +
                         "' > '" + dir_.file(name) + "'");
        return dir_.file(name);
    }
    test::TempDir dir_;
};

TEST_F(JoinedStreams, PlayOnWithTheTimesPlayersShow) {
    const std::string ts = "-c:v libx264 -pix_fmt yuv420p -g 25 -bf 2 -f mpegts";
    // jump.ts runs from 100 s to 103 s and then from 10 s to 13 s; the other two start again at 0
    // in the middle.
    for (const std::string& path : {join("joined.ts", ts, 0, 0), join("jump.ts", ts, 100, 10),
                                    join("joined.mpg", "-c:v mpeg2video -g 12 -f mpeg", 0, 0)}) {
        SCOPED_TRACE(path);
        TVideoDecoder decoder;
        ASSERT_EQ(OpenVideoFile(decoder, path), OpenUsable);
        const TVideoFacts facts = ReadVideoFacts(decoder);
        EXPECT_NEAR(static_cast<double>(facts.FDuration), 6e6, 40000);
        EXPECT_EQ(decoder.CountPictures(), 150);
        // Stepping: 150 pictures, 40 ms apart.
        std::vector<std::int64_t> stepped;
        std::vector<BgraImage> pictures;
        while (decoder.DecodeNextFrame()) {
            stepped.push_back(decoder.FrameTime());
            pictures.emplace_back();
            decoder.CopyFrameTo(pictures.back());
        }
        ASSERT_EQ(stepped.size(), 150u);
        for (std::size_t i = 1; i < stepped.size(); ++i) {
            EXPECT_EQ(stepped[i] - stepped[i - 1], 40000) << i;
        }
        // Both ends are counted: pictures 10 through 120 make 111.
        EXPECT_EQ(decoder.PictureTimes(stepped[10], stepped[120]).size(), 111u);
        // Accurate seeks on both sides of the join land on the stepped picture.
        for (const std::size_t k : {std::size_t{5}, std::size_t{74}, std::size_t{75},
                                    std::size_t{100}, std::size_t{149}}) {
            // Pictures 74 and 75 are the last of the first half and the first of the second, and
            // 149 is the last. 40 ms is one picture at 25 a second.
            ASSERT_TRUE(SeekToTime(decoder, stepped[k], {.accurate = true, .frameDurationMs = 40}))
                << k;
            EXPECT_EQ(decoder.FrameTime(), stepped[k]) << k;
            BgraImage seen;
            decoder.CopyFrameTo(seen);
            // The pixel check catches a seek that reports the right time but holds another
            // picture.
            EXPECT_TRUE(seen.pixels == pictures[k].pixels) << "another picture at " << k;
        }
    }
}

TEST_F(JoinedStreams, RawStreamsOpenWholeWithTheirOwnTimes) {
    // Elementary streams carry no time stamps: their pictures follow one
    // another from 0, and their length is counted from them.
    struct Case {
        const char* name;
        const char* codec;
    };
    for (const Case& c : {Case{"raw.h264", "-c:v libx264 -pix_fmt yuv420p -f h264"},
                          Case{"raw.hevc", "-c:v libx265 -pix_fmt yuv420p -f hevc"},
                          Case{"raw.m2v", "-c:v mpeg2video -f mpeg2video"}}) {
        // Two seconds at 25 a second give 50 pictures, timed 0, 40000, 80000 and so on.
        test::runCommand("ffmpeg -nostdin -v quiet -y -f lavfi -i testsrc2=s=160x120:r=25:d=2 " +
                         std::string(c.codec) + " '" + dir_.file(c.name) + "'");
        TVideoDecoder decoder;
        ASSERT_EQ(OpenVideoFile(decoder, dir_.file(c.name)), OpenUsable) << c.name;
        EXPECT_EQ(ReadVideoFacts(decoder).FDuration, 2'000'000) << c.name;
        std::vector<std::int64_t> times;
        while (decoder.DecodeNextFrame()) {
            times.push_back(decoder.FrameTime());
        }
        ASSERT_EQ(times.size(), 50u) << c.name;
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(times[i], static_cast<std::int64_t>(i) * 40000) << c.name << " " << i;
        }
    }
}

} // namespace
} // namespace lumaroll
