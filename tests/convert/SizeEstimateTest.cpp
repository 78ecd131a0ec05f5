// The size estimate against the size of the GIF itself, on made clips whose
// size behaviour is known: a still clip (one frame of data), a moving one,
// and one that is still for half its length and moving for the other half
// (the windows must see both). Also the frame index the estimate reads the
// windows' GIFs with, checked against giflib.
#include "convert/size/SizeEstimate.h"

#include "gif/codec/GIFFrameIndex.h"
#include "gif/codec/MemoryStream.h"
#include "support/GiflibDecoder.h"
#include "support/PaintedFrameSource.h"
#include "video/FrameSource.h"

#include <gtest/gtest.h>

namespace lumaroll {
namespace {

constexpr std::int64_t kStep = test::PaintedFrameSource::kStep;

enum class Motion { Still, Moving, StillThenMoving };

// Textured pictures (so that frames cost real data) that stay put or
// scroll, and whose grain changes with every picture where they move.
class PatternSource final : public test::PaintedFrameSource {
public:
    PatternSource(int count, Motion motion) : PaintedFrameSource(count), motion_(motion) {}

protected:
    bool Paint(BgraImage& image, int index) override {
        const bool moving = motion_ == Motion::Moving ||
                            (motion_ == Motion::StillThenMoving && index >= Count() / 2);
        const int shift = moving ? index * 3 : 0;
        image.resize(160, 96);
        for (int y = 0; y < 96; ++y) {
            std::uint8_t* row = image.row(y);
            for (int x = 0; x < 160; ++x) {
                const int u = x + shift;
                const int grain = moving ? (u * 7 + y * 13 + index * 29) % 23 : (x * y) % 23;
                row[4 * x] = static_cast<std::uint8_t>((u * 3 + grain) % 256);
                row[4 * x + 1] = static_cast<std::uint8_t>((y * 5 + (u ^ y)) % 256);
                row[4 * x + 2] = static_cast<std::uint8_t>(((u / 8 + y / 8) % 2) * 120 + grain);
                row[4 * x + 3] = 255;
            }
        }
        return true;
    }

private:
    Motion motion_;
};

using test::StopSink;

TGifJob paramsFor(int colors) {
    TGifJob params;
    params.size = {.scale = 100, .custom = false, .stretch = true, .width = 160, .height = 96};
    params.samplingStep = 1;
    params.colors = colors;
    params.threads = 2;
    return params;
}

// The job over a clip of count pictures.
TGifJob withClip(TGifJob job, int count) {
    job.FClipEnd = (count - 1) * kStep;
    job.FFrameDuration = 40.0;
    return job;
}

std::vector<std::uint8_t> convertWhole(int count, Motion motion, const TGifJob& params) {
    PatternSource source(count, motion);
    StopSink sink;
    MemoryStream out;
    EXPECT_EQ(ConvertClipToStream(source, withClip(params, count), sink, out),
              TConversionOutcome::Written);
    return out.takeBytes();
}

TEST(SizeEstimate, WithinFifteenPercentOfTheGifOnClipsOfKnownBehaviour) {
    struct Case {
        Motion motion;
        const char* name;
    };
    for (const Case c : {Case{Motion::Still, "still"}, Case{Motion::Moving, "moving"},
                         Case{Motion::StillThenMoving, "still, then moving"}}) {
        for (const int colors : {64, 256}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(colors) + " colours");
            const TGifJob params = paramsFor(colors);
            const std::vector<std::uint8_t> real = convertWhole(250, c.motion, params);
            const auto index = IndexGIFFrames(real);
            PatternSource source(250, c.motion);
            StopSink sink;
            const auto estimate = EstimateGifSize(source, withClip(params, 250), sink);
            ASSERT_TRUE(estimate);
            EXPECT_FALSE(estimate->exact) << "250 frames are estimated from windows";
            const double error = static_cast<double>(estimate->bytes) / real.size() - 1;
            EXPECT_LT(std::abs(error), 0.15) << estimate->bytes << " for " << real.size();
            EXPECT_EQ(estimate->hundredths, 1000) << "250 pictures of 40 ms";
            const auto realFrames = static_cast<double>(index.frames.size());
            EXPECT_NEAR(static_cast<double>(estimate->frames), realFrames, realFrames * 0.15 + 1);
            // (With all 256 entries in use no index is left for transparency,
            // and the file repeats the still frame; the estimate follows it.)
            if (c.motion == Motion::Still && colors < 256) {
                EXPECT_EQ(estimate->frames, 1) << "a still clip is one frame of data";
                EXPECT_LT(estimate->bytes, static_cast<std::int64_t>(real.size()) * 11 / 10);
            }
        }
    }
}

TEST(SizeEstimate, ShortClipsAreConvertedWholeAndExact) {
    const TGifJob params = paramsFor(64);
    const std::vector<std::uint8_t> real = convertWhole(20, Motion::Moving, params);
    PatternSource source(20, Motion::Moving);
    StopSink sink;
    const auto estimate = EstimateGifSize(source, withClip(params, 20), sink);
    ASSERT_TRUE(estimate);
    EXPECT_TRUE(estimate->exact);
    EXPECT_EQ(estimate->bytes, static_cast<std::int64_t>(real.size()));
    EXPECT_EQ(estimate->relativeError, 0);
    EXPECT_EQ(estimate->frames, 20);
    EXPECT_EQ(estimate->hundredths, 80);
}

TEST(SizeEstimate, AStopAtAnyReportEndsItWithNothing) {
    const TGifJob params = paramsFor(64);
    StopSink count;
    PatternSource first(250, Motion::Moving);
    ASSERT_TRUE(EstimateGifSize(first, withClip(params, 250), count));
    // (Waiting adds reports as time goes, so the count differs a little from run to run.)
    for (const int stopAt : {1, 2, count.reports / 2, count.reports * 3 / 4}) {
        PatternSource source(250, Motion::Moving);
        StopSink sink(stopAt);
        EXPECT_FALSE(EstimateGifSize(source, withClip(params, 250), sink)) << "stop at " << stopAt;
    }
}

TEST(GIFFrameIndex, AgreesWithGiflibAndSurvivesCutFiles) {
    const std::vector<std::uint8_t> bytes =
        convertWhole(30, Motion::StillThenMoving, paramsFor(64));
    const TGIFFrameIndex index = IndexGIFFrames(bytes);
    const test::GiflibResult gif = test::decodeWithGiflib(bytes);
    ASSERT_TRUE(gif.ok);
    ASSERT_TRUE(index.complete);
    ASSERT_EQ(index.frames.size(), gif.frames.size());
    std::size_t end = index.headerSize;
    for (std::size_t i = 0; i < index.frames.size(); ++i) {
        EXPECT_EQ(index.frames[i].delay, gif.frames[i].delay) << "frame " << i;
        EXPECT_EQ(index.frames[i].offset, end) << "frames follow each other";
        end = index.frames[i].offset + index.frames[i].size;
    }
    EXPECT_EQ(end + 1, bytes.size()) << "the trailer ends the file";

    for (const std::size_t cut : {std::size_t{0}, std::size_t{5}, index.headerSize + 3,
                                  bytes.size() / 2, bytes.size() - 1}) {
        const TGIFFrameIndex part = IndexGIFFrames(bytes.data(), cut);
        EXPECT_FALSE(part.complete) << "cut at " << cut;
        EXPECT_LT(part.frames.size(), index.frames.size() + (cut == bytes.size() - 1 ? 1 : 0));
        for (const TGIFFrameSpan& frame : part.frames) {
            EXPECT_LE(frame.offset + frame.size, cut);
        }
    }
}

} // namespace
} // namespace lumaroll
