// The conversion pipeline with its workers: the same bytes whatever the
// number of threads, and a stop or an error at any moment stops every
// thread and leaves no file behind. Also run under ThreadSanitizer.
#include "convert/run/ConversionDriver.h"
#include "support/GiflibDecoder.h"
#include "support/PaintedFrameSource.h"
#include "support/Process.h"
#include "video/FrameSource.h"
#include "video/ProgressSink.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace lumaroll {
namespace {

constexpr std::int64_t kStep = test::PaintedFrameSource::kStep;

// Pictures of many colours (so every frame is quantized and dithered) with
// a still background and a block that moves; picture `failAt` cannot be
// converted and the stream ends after `count` pictures.
class MovingSource final : public test::PaintedFrameSource {
public:
    explicit MovingSource(int count, int failAt = -1)
        : PaintedFrameSource(count), failAt_(failAt) {}

protected:
    bool Paint(BgraImage& image, int index) override {
        if (index == failAt_) {
            return false;
        }
        image.resize(96, 64);
        for (int y = 0; y < 64; ++y) {
            std::uint8_t* row = image.row(y);
            for (int x = 0; x < 96; ++x) {
                const bool block = x / 16 == index % 6 && y >= 16 && y < 40;
                row[4 * x] = static_cast<std::uint8_t>(block ? 255 - x : x * 2);
                row[4 * x + 1] = static_cast<std::uint8_t>(y * 4 + (x ^ y) % 7);
                row[4 * x + 2] = static_cast<std::uint8_t>(block ? 30 : (x * y) % 251);
                row[4 * x + 3] = 255;
            }
        }
        return true;
    }

private:
    int failAt_;
};

using test::StopSink;

class Pipeline : public ::testing::Test {
protected:
    TConversionOutcome convert(MovingSource& source, int threads, ProgressSink& sink,
                               int colors = 64) {
        TGifJob params;
        params.size = {.scale = 100, .custom = false, .stretch = true, .width = 96, .height = 64};
        params.samplingStep = 1;
        params.colors = colors;
        params.threads = threads;
        params.FClipStart = 0;
        params.FClipEnd = 39 * kStep;
        return ConvertClipToGif(source, params, file(), sink);
    }
    std::string file() const { return dir_.file("out.gif"); }
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::size_t filesInFolder() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(dir_.path()), {}));
    }
    test::TempDir dir_;
};

TEST_F(Pipeline, SameBytesWithAnyNumberOfThreads) {
    for (const int colors : {64, 256}) {
        std::string first;
        for (const int threads : {1, 2, 8}) {
            MovingSource source(40);
            StopSink sink;
            ASSERT_EQ(convert(source, threads, sink, colors), TConversionOutcome::Written);
            const std::string bytes = read();
            if (first.empty()) {
                first = bytes;
                const auto gif = test::decodeWithGiflib({bytes.begin(), bytes.end()});
                ASSERT_TRUE(gif.ok) << gif.error;
                EXPECT_EQ(gif.frames.size(), 40u);
            }
            EXPECT_EQ(bytes, first) << threads << " threads, " << colors << " colours";
        }
    }
}

TEST_F(Pipeline, AStopAtAnyMomentStopsEveryThreadAndLeavesNothing) {
    StopSink count;
    {
        MovingSource source(40);
        ASSERT_EQ(convert(source, 2, count), TConversionOutcome::Written);
    }
    // Every report of a whole run, each a moment to stop at. (How often
    // the pipeline reports while it waits depends on timing: a run that
    // ends before its stop report is fine.)
    int stops = 0;
    for (int stopAt = 1; stopAt <= count.reports; stopAt += 4) {
        std::ofstream(file()) << "keep me";
        MovingSource source(40);
        StopSink sink(stopAt);
        if (convert(source, 2, sink) == TConversionOutcome::Written) {
            EXPECT_LT(sink.reports, stopAt);
            continue;
        }
        ++stops;
        EXPECT_TRUE(read() == "keep me") << "the old file was changed by a stop at " << stopAt;
        EXPECT_EQ(filesInFolder(), 1u) << "no temporary file after a stop at report " << stopAt;
    }
    EXPECT_GT(stops, count.reports / 8);
    MovingSource again(40);
    StopSink sink;
    EXPECT_EQ(convert(again, 2, sink), TConversionOutcome::Written) << "the next run works";
}

TEST_F(Pipeline, AFullDiskStopsEveryThreadAndLeavesNothing) {
    std::filesystem::remove(file());
    // Files of this process may not grow past 2 KiB: the writer fails early.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    MovingSource source(40);
    StopSink sink;
    EXPECT_ANY_THROW(convert(source, 2, sink));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(filesInFolder(), 0u) << "neither the GIF nor its temporary file";

    MovingSource again(40);
    EXPECT_EQ(convert(again, 2, sink), TConversionOutcome::Written) << "the next run works";
}

TEST_F(Pipeline, APictureThatCannotBeReadAndAnEarlyEnd) {
    MovingSource source(25, 7); // picture 7 fails, the stream ends at 25 of 40
    StopSink sink;
    ASSERT_EQ(convert(source, 2, sink), TConversionOutcome::Written);
    const std::string bytes = read();
    const auto gif = test::decodeWithGiflib({bytes.begin(), bytes.end()});
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.frames.size(), 25u);
}

} // namespace
} // namespace lumaroll
