// The smaller-file mode: off, the bytes of the default conversion; on, a
// still picture whose grain flickers from frame to frame (as camera noise
// and compression do) is sent once and then hardly at all.
#include "convert/run/ConversionDriver.h"
#include "gif/codec/GIFFrameIndex.h"
#include "gif/codec/MemoryStream.h"
#include "support/GiflibDecoder.h"
#include "support/PaintedFrameSource.h"
#include "video/FrameSource.h"

#include <gtest/gtest.h>
#include <random>

namespace lumaroll {
namespace {

constexpr std::int64_t kStep = test::PaintedFrameSource::kStep;

// A still, textured picture with fresh noise in every channel of every
// pixel in each frame, of up to half the default level's tolerance either
// way (so two frames differ by at most the tolerance).
class NoisyStillSource final : public test::PaintedFrameSource {
public:
    using PaintedFrameSource::PaintedFrameSource;

protected:
    bool Paint(BgraImage& image, int index) override {
        std::mt19937 noise(static_cast<unsigned>(index) + 1);
        const int amplitude =
            std::max(static_cast<int>(LossySettings(kDefaultLossy).tolerance) / 2, 1);
        image.resize(128, 80);
        for (int y = 0; y < 80; ++y) {
            std::uint8_t* row = image.row(y);
            for (int x = 0; x < 128; ++x) {
                const int base[3] = {40 + x, 60 + y * 2, 90 + (x + y) % 64};
                for (int c = 0; c < 3; ++c) {
                    const int n = static_cast<int>(noise() % (2 * amplitude + 1)) - amplitude;
                    row[4 * x + c] = static_cast<std::uint8_t>(std::clamp(base[c] + n, 0, 255));
                }
                row[4 * x + 3] = 255;
            }
        }
        return true;
    }
};

std::vector<std::uint8_t> convert(int colors, int lossy, bool setLossy = true) {
    NoisyStillSource source(40);
    TGifJob params;
    params.size = {.scale = 100, .custom = false, .stretch = true, .width = 128, .height = 80};
    params.samplingStep = 1;
    params.colors = colors;
    params.threads = 2;
    if (setLossy) {
        params.lossy = lossy;
    }
    params.FClipEnd = 39 * kStep;
    test::StopSink sink;
    MemoryStream out;
    EXPECT_EQ(ConvertClipToStream(source, params, sink, out), TConversionOutcome::Written);
    return out.takeBytes();
}

TEST(SmallerFile, OffIsTheDefaultConversion) {
    for (const int colors : {16, 256}) {
        EXPECT_EQ(convert(colors, kLossyOff), convert(colors, 0, false)) << colors;
        EXPECT_NE(convert(colors, kDefaultLossy), convert(colors, kLossyOff)) << colors;
    }
}

TEST(SmallerFile, AStillClipWithNoiseIsNearlyOneFrameOfData) {
    for (const int colors : {32, 256}) {
        SCOPED_TRACE(std::to_string(colors) + " colours");
        const std::vector<std::uint8_t> smaller = convert(colors, kDefaultLossy);
        const std::vector<std::uint8_t> plain = convert(colors, kLossyOff);
        const TGIFFrameIndex index = IndexGIFFrames(smaller);
        std::size_t after = 0;
        for (std::size_t i = 1; i < index.frames.size(); ++i) {
            after += index.frames[i].size;
        }
        EXPECT_LT(after, index.frames[0].size) << "39 noisy frames after the first take " << after
                                               << " bytes, the first " << index.frames[0].size;
        EXPECT_LT(smaller.size() * 4, plain.size())
            << smaller.size() << " bytes; the default file resends the grain: " << plain.size();
        const test::GiflibResult gif = test::decodeWithGiflib(smaller);
        ASSERT_TRUE(gif.ok);
        int shown = 0;
        for (const auto& frame : gif.frames) {
            shown += frame.delay;
        }
        EXPECT_EQ(shown, 160) << "40 frames of 40 ms, whatever was merged";
    }
}

} // namespace
} // namespace lumaroll
