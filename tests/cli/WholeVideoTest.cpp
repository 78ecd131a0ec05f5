// Right to the last picture: converting a whole video gives the whole video
// (its display time and its pictures), on every real clip and on the same
// made clip in every container; --start alone runs to the end.
#include "CliRun.h"
#include "support/FfmpegTools.h"
#include "support/GiflibDecoder.h"
#include "support/ProbeFrames.h"
#include "support/Process.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace lumaroll {
namespace {

namespace fs = std::filesystem;
using test::cli;

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

struct GifFigures {
    std::size_t frames = 0;
    int hundredths = 0;
};

GifFigures figuresOf(const std::string& gif) {
    const std::string bytes = test::readFile(gif);
    const test::GiflibResult decoded = test::decodeWithGiflib({bytes.begin(), bytes.end()});
    GifFigures figures;
    if (decoded.ok) {
        figures.frames = decoded.frames.size();
        for (const test::GiflibFrame& frame : decoded.frames) {
            figures.hundredths += frame.delay;
        }
    }
    return figures;
}

class WholeVideo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::haveProgram("ffmpeg")) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
    }
    test::TempDir dir_;
};

TEST_F(WholeVideo, EveryPictureAndTheWholeDisplayTime) {
    const std::vector<std::string> videos = test::madeAndRealVideos(dir_.path());
    ASSERT_GE(videos.size(), 10u);
    const std::string madeFolder = dir_.path() + "/";
    for (const std::string& video : videos) {
        SCOPED_TRACE(video);
        const std::vector<std::int64_t> times = test::pictureTimes(video);
        ASSERT_FALSE(times.empty());
        // The last picture lasts as long as the pictures before it.
        const std::int64_t frameUs =
            times.size() > 1 ? times.back() - times[times.size() - 2] : 40000;
        const std::int64_t videoUs = times.back() + frameUs - times.front();

        const std::string gif = dir_.file("whole.gif");
        const auto r = cli("convert " + quoted(video) + " -o " + quoted(gif) +
                           " --sample 1 --speed 100 --scale 10 --colors 16 -q");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("part of the clip"), std::string::npos) << r.err;
        const GifFigures gifFigures = figuresOf(gif);
        EXPECT_NEAR(gifFigures.hundredths * 10000.0, static_cast<double>(videoUs),
                    static_cast<double>(frameUs) + 10000.0)
            << gifFigures.frames << " frames";
        // Repeated pictures vanish into the delay before them; the made
        // clips repeat none.
        EXPECT_LE(gifFigures.frames, times.size());
        if (video.rfind(madeFolder, 0) == 0) {
            EXPECT_EQ(gifFigures.frames, times.size());
        }
    }
}

TEST_F(WholeVideo, StartAloneRunsToTheEnd) {
    const std::vector<std::string> made = test::makeContainerClips(dir_.path());
    for (const std::string& video : made) {
        SCOPED_TRACE(video);
        const std::string gif = dir_.file("rest.gif");
        const auto r = cli("convert " + quoted(video) + " -o " + quoted(gif) +
                           " --start 1 --sample 1 --scale 10 -q");
        ASSERT_EQ(r.status, 0) << r.err;
        // 3 s from 1 s on: 2 s, 50 pictures.
        const GifFigures figures = figuresOf(gif);
        EXPECT_NEAR(figures.hundredths, 200, 5);
        EXPECT_NEAR(static_cast<double>(figures.frames), 50, 1);
    }
}

} // namespace
} // namespace lumaroll
