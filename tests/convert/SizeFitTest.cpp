// The size fit on made clips whose behaviour is known: a still picture
// (frames cost nothing after the first: scale and colours pay), a picture
// whose grain flickers everywhere while it stays put (every frame costs,
// dropping some loses little) and one that pans fast (every frame costs
// and dropping one loses much). In each, the fit fills the limit and no
// other settings that fit give a better picture in its quality measure.
#include "convert/size/SizeFit.h"

#include "convert/output/AtomicFile.h"
#include "convert/size/FitSample.h"
#include "convert/size/SettingsMeasure.h"
#include "convert/size/SizeEstimate.h"
#include "gif/codec/MemoryStream.h"
#include "support/GiflibDecoder.h"
#include "support/PaintedFrameSource.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

namespace lumaroll {
namespace {

namespace fs = std::filesystem;
constexpr int kPictures = 40;
constexpr int kWidth = 192;
constexpr int kHeight = 108;

enum class Motion { Still, Flicker, Pan };

class MotionSource final : public test::PaintedFrameSource {
public:
    explicit MotionSource(Motion motion) : PaintedFrameSource(kPictures), motion_(motion) {}

protected:
    bool Paint(BgraImage& image, int index) override {
        const int shift = motion_ == Motion::Pan ? index * 6 : 0;
        const int flicker = motion_ == Motion::Flicker ? index : 0;
        image.resize(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = image.row(y);
            for (int x = 0; x < kWidth; ++x) {
                const int u = x + shift;
                const int grain = (u * 7 + y * 13 + flicker * 29) % 17;
                row[4 * x] = static_cast<std::uint8_t>((u * 2 + y + grain) % 256);
                row[4 * x + 1] = static_cast<std::uint8_t>((y * 3 + ((u / 6) ^ (y / 6)) * 9) % 256);
                row[4 * x + 2] =
                    static_cast<std::uint8_t>(((u / 20 + y / 20) % 2) * 110 + grain * 4);
                row[4 * x + 3] = 255;
            }
        }
        return true;
    }

private:
    Motion motion_;
};

TGifJob chosenJob() {
    TGifJob job;
    job.videoWidth = kWidth;
    job.videoHeight = kHeight;
    job.size = ApplySizeRule(kWidth, kHeight, {.scale = 100}).options;
    job.colors = 256;
    job.samplingStep = 1;
    job.FClipEnd = (kPictures - 1) * test::PaintedFrameSource::kStep;
    job.threads = 2;
    return job;
}

std::int64_t convertedSize(Motion motion, const TGifJob& job) {
    MotionSource source(motion);
    test::StopSink sink;
    MemoryStream out;
    EXPECT_EQ(ConvertClipToStream(source, job, sink, out), TConversionOutcome::Written);
    return static_cast<std::int64_t>(out.bytes().size());
}

// Every report of a run, as a window's bar would show it.
class RecordingSink : public ProgressSink {
public:
    bool Report(const TProgressReport& report) override {
        reports.push_back(report);
        return true;
    }
    bool Advance() override { return true; }
    std::vector<TProgressReport> reports;
};

class SizeFit : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lumaroll-fit-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(SizeFit, FillsTheLimitWithTheBestPictureThatFits) {
    struct Case {
        Motion motion;
        const char* name;
    };
    for (const Case c : {Case{Motion::Still, "still"}, Case{Motion::Flicker, "flicker"},
                         Case{Motion::Pan, "pan"}}) {
        SCOPED_TRACE(c.name);
        TGifJob job = chosenJob();
        job.maxBytes = convertedSize(c.motion, job) * 3 / 10;
        const std::string file = (dir_ / (std::string(c.name) + ".gif")).string();
        MotionSource source(c.motion);
        RecordingSink sink;
        std::vector<std::string> notes;
        const TSizeFit fit = FitGifToSize(
            source, job, file, sink, [&notes](const std::string& line) { notes.push_back(line); });
        ASSERT_EQ(fit.outcome, TFitOutcome::Fitted);
        // One bar for the whole fit, however many estimates and
        // conversions it took: it never runs back nor fills before the
        // end, and Cancel is offered from the first report on.
        ASSERT_FALSE(sink.reports.empty());
        const std::int64_t total = sink.reports.front().total;
        for (std::size_t i = 0; i < sink.reports.size(); ++i) {
            const TProgressReport& r = sink.reports[i];
            EXPECT_TRUE(r.cancellable) << i;
            EXPECT_EQ(r.total, total) << i;
            EXPECT_LT(r.position, total) << i;
            if (i > 0) {
                EXPECT_GE(r.position, sink.reports[i - 1].position) << i;
            }
        }
        const auto size = static_cast<std::int64_t>(fs::file_size(file));
        EXPECT_EQ(size, fit.bytes);
        EXPECT_LE(size, job.maxBytes);
        EXPECT_GE(size, job.maxBytes * 85 / 100) << fit.chosen;
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(test::decodeWithGiflib(bytes).ok) << "giflib reads it";
        ASSERT_TRUE(fit.quality);

        // Weighed alike, no settings on a grid that really fit do better
        // (where the clip moves: on the still one only the scale and the
        // colours count, and the fit's own grid is finer).
        if (c.motion == Motion::Still) {
            continue;
        }
        MotionSource sampled(c.motion);
        const auto sample = SampleClip(sampled, job, sink);
        ASSERT_TRUE(sample);
        TSettingsMeasure measure(*sample, job, kPictures);
        for (const int scale : {50, 100}) {
            for (const int colors : {16, 256}) {
                for (const int step : {1, 4}) {
                    TGifJob other = job;
                    other.size = ApplySizeRule(kWidth, kHeight, {.scale = scale}).options;
                    other.colors = colors;
                    other.samplingStep = step;
                    if (convertedSize(c.motion, other) > job.maxBytes) {
                        continue;
                    }
                    EXPECT_GE(*fit.quality, measure.Quality(other) - 0.01)
                        << fit.chosen << " against " << DescribeSettings(other);
                }
            }
        }
        // Where the picture stays put, frames are dropped; where it pans,
        // every frame is kept and the scale pays.
        if (c.motion == Motion::Flicker) {
            EXPECT_GT(fit.job.samplingStep, 1) << fit.chosen;
        }
        if (c.motion == Motion::Pan) {
            EXPECT_EQ(fit.job.samplingStep, 1) << fit.chosen;
            EXPECT_LT(fit.job.size.scale, 100) << fit.chosen;
        }
        std::cout << c.name << ": " << fit.chosen << ", " << QualityText(*fit.quality) << ", "
                  << size << " of " << job.maxBytes << " bytes\n";
    }
}

TEST_F(SizeFit, TheWatermarkFollowsTheFrameItIsShrunkWith) {
    // A green watermark on the right of a panning picture; the fit lowers
    // the scale, and the watermark shrinks and moves with the frame instead
    // of falling outside it.
    TGifJob job = chosenJob();
    RgbaImage mark;
    mark.resize(40, 24);
    for (std::size_t i = 0; i < mark.byteCount(); i += 4) {
        mark.pixels[i + 1] = 255;
        mark.pixels[i + 3] = 255;
    }
    job.watermark = std::make_shared<const RgbaImage>(mark);
    job.FWMPosX = 140;
    job.FWMPosY = 70;
    job.maxBytes = convertedSize(Motion::Pan, job) * 3 / 10;
    const std::string file = (dir_ / "marked.gif").string();
    MotionSource source(Motion::Pan);
    test::StopSink sink;
    const TSizeFit fit = FitGifToSize(source, job, file, sink);
    ASSERT_EQ(fit.outcome, TFitOutcome::Fitted);
    ASSERT_LT(fit.job.size.scale, 80) << fit.chosen;
    std::ifstream in(file, std::ios::binary);
    const test::GiflibResult gif = test::decodeWithGiflib({std::istreambuf_iterator<char>(in), {}});
    ASSERT_TRUE(gif.ok) << gif.error;
    const double f = static_cast<double>(gif.canvasWidth) / kWidth;
    const auto shown = test::composeFrames(gif);
    for (const auto& picture : shown) {
        // The middle of where the watermark lies at this scale, and a pixel
        // of the picture well left of it.
        const auto at = [&](double x, double y) {
            return picture[static_cast<std::size_t>(static_cast<int>(y * f) * gif.canvasWidth +
                                                    static_cast<int>(x * f))];
        };
        const std::uint32_t middle = at(160, 82);
        EXPECT_GE((middle >> 8) & 0xFF, 200u) << std::hex << middle;
        EXPECT_LE(middle & 0xFF, 60u) << std::hex << middle;
        EXPECT_NE(at(20, 20), middle);
    }
}

TEST_F(SizeFit, NothingThatFitsWritesNothing) {
    TGifJob job = chosenJob();
    job.maxBytes = 300;
    const std::string file = (dir_ / "none.gif").string();
    MotionSource source(Motion::Pan);
    test::StopSink sink;
    EXPECT_EQ(FitGifToSize(source, job, file, sink).outcome, TFitOutcome::NoFit);
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace lumaroll
