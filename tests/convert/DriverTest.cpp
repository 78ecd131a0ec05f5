// The conversion driver on a made-up frame source: sampling, delays, the
// clip's ends, time stamps a real stream may give, and how a run ends.
// The written GIFs are read back with giflib.
#include "convert/run/ConversionDriver.h"
#include "support/GiflibDecoder.h"
#include "support/Process.h"
#include "support/SyntheticFrameSource.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace lumaroll {
namespace {

using test::SyntheticFrameSource;
using Pictures = std::vector<SyntheticFrameSource::Picture>;

class Sink : public ProgressSink {
public:
    bool Report(const TProgressReport& report) override {
        // The frame loop reports once a pass, keeping the phase's total.
        if (report.phase == ProgressCaption::Processing && report.total == 0) {
            ++passes;
        }
        if (stopIn && report.phase == *stopIn) {
            return false;
        }
        return cancelAfter < 0 || passes <= cancelAfter;
    }
    bool Advance() override { return true; }
    void ShowSeekFailed() override { ++seekFailures; }
    void ShowClipCut(std::int64_t reached, std::int64_t) override { cutAt.push_back(reached); }
    std::vector<std::int64_t> cutAt;

    int cancelAfter = -1;
    std::optional<ProgressCaption> stopIn; // say stop at the first report of this phase
    int passes = 0;
    int seekFailures = 0;
};

struct Result {
    TConversionOutcome outcome = TConversionOutcome::Cancelled;
    test::GiflibResult gif;
    std::vector<int> delays;
    std::vector<std::uint32_t> colors; // the top-left pixel each frame shows
};

class Driver : public ::testing::Test {
protected:
    Result convert(SyntheticFrameSource& source, std::int64_t start, std::int64_t end, int n = 1,
                   int speed = 100, Sink* sink = nullptr,
                   const std::function<void(TGifJob&)>& options = {}) {
        TGifJob job;
        job.size = {.scale = 100, .custom = true, .stretch = true, .width = 16, .height = 8};
        job.samplingStep = n;
        job.speed = speed;
        job.FClipStart = start;
        job.FClipEnd = end;
        job.FFrameDuration = 40.0;
        if (options) {
            options(job);
        }
        Sink own;
        Result run;
        run.outcome = ConvertClipToGif(source, job, file(), sink != nullptr ? *sink : own);
        if (run.outcome == TConversionOutcome::Written) {
            std::ifstream in(file(), std::ios::binary);
            run.gif = test::decodeWithGiflib({std::istreambuf_iterator<char>(in), {}});
            EXPECT_TRUE(run.gif.ok) << run.gif.error;
            for (const auto& f : run.gif.frames) {
                run.delays.push_back(f.delay);
            }
            for (const auto& shown : test::composeFrames(run.gif)) {
                run.colors.push_back(shown[0]);
            }
        }
        return run;
    }
    std::string file() const { return dir_.file("out.gif"); }
    std::vector<std::uint32_t> colorsOf(std::initializer_list<int> pictures) const {
        std::vector<std::uint32_t> colors;
        for (int i : pictures) {
            colors.push_back(SyntheticFrameSource::ColorOf(i));
        }
        return colors;
    }

    test::TempDir dir_;
};

TEST_F(Driver, SamplingTakesEveryNthAndTheLastPicture) {
    struct Case {
        int n;
        int speed;
        std::initializer_list<int> pictures;
        std::vector<int> delays;
    };
    // Each frame shows until the next taken picture; the last for its own frame.
    const Case cases[] = {
        {10, 100, {0, 10, 20, 24}, {40, 40, 16, 4}},
        {10, 200, {0, 10, 20, 24}, {20, 20, 8, 2}},
        {2,
         100,
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24},
         {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 4}},
        {1, 100, {0, 1, 2, 3, 4}, {4, 4, 4, 4, 4}},
    };

    for (const Case& c : cases) {
        const int count = c.n == 1 ? 5 : 25;
        SyntheticFrameSource source(SyntheticFrameSource::Regular(count, 40000));
        const Result run = convert(source, 0, (count - 1) * 40000, c.n, c.speed);
        ASSERT_EQ(run.outcome, TConversionOutcome::Written) << "N = " << c.n;
        EXPECT_EQ(run.colors, colorsOf(c.pictures)) << "N = " << c.n;
        EXPECT_EQ(run.delays, c.delays) << "N = " << c.n << ", speed " << c.speed;
        EXPECT_EQ(source.copies, static_cast<int>(c.pictures.size()))
            << "pictures that are not taken are not copied";
    }
}

TEST_F(Driver, PingPongGoesBackWithoutTheTurningFramesTwiceAndTheEndPauseHoldsTheLast) {
    struct Case {
        const char* name;
        int pictures;
        int n;
        bool pingPong;
        bool loop;
        int endPause;
        std::initializer_list<int> shown;
        std::vector<int> delays;
    };
    const Case cases[] = {
        // With loop the first frame follows the way back anyway.
        {"loop", 5, 1, true, true, 0, {0, 1, 2, 3, 4, 3, 2, 1}, {4, 4, 4, 4, 4, 4, 4, 4}},
        {"once", 5, 1, true, false, 0, {0, 1, 2, 3, 4, 3, 2, 1, 0}, {4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {"sampled", 5, 2, true, true, 0, {0, 2, 4, 2}, {8, 8, 4, 8}},
        {"two, loop", 2, 1, true, true, 0, {0, 1}, {4, 4}},
        {"two, once", 2, 1, true, false, 0, {0, 1, 0}, {4, 4, 4}},
        // A still picture: a GIF of one frame that keeps its time and the pause.
        {"one", 1, 1, true, true, 30, {0}, {34}},
        {"paused", 5, 1, true, true, 50, {0, 1, 2, 3, 4, 3, 2, 1}, {4, 4, 4, 4, 4, 4, 4, 54}},
        {"paused, forward", 5, 1, false, true, 50, {0, 1, 2, 3, 4}, {4, 4, 4, 4, 54}},
        {"pause held at the delay's limit", 2, 1, false, true, 65534, {0, 1}, {4, 65535}},
    };
    for (const Case& c : cases) {
        SyntheticFrameSource source(SyntheticFrameSource::Regular(c.pictures, 40000));
        const Result run =
            convert(source, 0, (c.pictures - 1) * 40000, c.n, 100, nullptr, [&c](TGifJob& job) {
                job.pingPong = c.pingPong;
                job.loop = c.loop;
                job.endPause = c.endPause;
            });
        ASSERT_EQ(run.outcome, TConversionOutcome::Written) << c.name;
        EXPECT_EQ(run.colors, colorsOf(c.shown)) << c.name;
        EXPECT_EQ(run.delays, c.delays) << c.name;
    }
}

TEST_F(Driver, TheSavedGifShowsItsPlan) {
    // The plan made from the clip's picture times, without decoding, is the
    // GIF giflib reads: its frames show the planned pictures for the planned
    // delays, in every order.
    struct Case {
        const char* name;
        int n;
        int speed;
        bool pingPong;
        bool reverse;
        bool loop;
        int endPause;
    };
    const Case cases[] = {
        {"plain", 1, 100, false, false, true, 0},
        {"1/3 at 150 %", 3, 150, false, false, true, 0},
        {"60 fps merges at 100 %", 1, 100, false, false, true, 0},
        {"ping-pong", 2, 100, true, false, true, 0},
        {"ping-pong, once", 2, 100, true, false, false, 0},
        {"reverse", 1, 200, false, true, true, 30},
        {"reverse, ping-pong", 2, 100, true, true, true, 0},
        {"reverse, ping-pong, once", 1, 100, true, true, false, 50},
        {"end pause", 4, 100, false, false, true, 120},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        // Irregular times (60 fps for the case that says so); the last
        // picture lasts as long as the gap before it.
        const bool sixty = std::string(c.name).find("60 fps") != std::string::npos;
        Pictures pictures;
        std::vector<std::int64_t> times;
        std::int64_t t = 0;
        for (int i = 0; i < 23; ++i) {
            const std::int64_t gap =
                sixty ? 16667 : 20000 + static_cast<std::int64_t>(random() % 60000);
            pictures.push_back({t, gap});
            times.push_back(t);
            t += gap;
        }
        pictures.back().duration = times.back() - times[times.size() - 2];
        SyntheticFrameSource source(pictures);
        TGifJob planned;
        const auto setUp = [&c](TGifJob& job) {
            job.pingPong = c.pingPong;
            job.reverse = c.reverse;
            job.loop = c.loop;
            job.endPause = c.endPause;
        };
        const Result run =
            convert(source, 0, times.back(), c.n, c.speed, nullptr, [&](TGifJob& job) {
                setUp(job);
                planned = job;
            });
        ASSERT_EQ(run.outcome, TConversionOutcome::Written) << c.name;
        const TFramePlan plan = planned.Plan(times);
        ASSERT_EQ(static_cast<std::int64_t>(run.delays.size()), plan.FrameCount()) << c.name;
        for (std::size_t i = 0; i < run.delays.size(); ++i) {
            const TPlannedFrame& frame = plan.Frames()[i];
            const auto picture = std::find(times.begin(), times.end(), frame.time) - times.begin();
            EXPECT_EQ(run.delays[i], frame.delay) << c.name << ", frame " << i;
            EXPECT_EQ(run.colors[i], SyntheticFrameSource::ColorOf(static_cast<int>(picture)))
                << c.name << ", frame " << i << " shows picture " << picture;
        }
        EXPECT_EQ(run.gif.frames.front().loopCount, c.loop ? 0 : -1) << c.name;
    }
}

TEST_F(Driver, PingPongProgressCountsTheWayBack) {
    // The frames sent back are counted in the totals from the start, and the
    // bar moves on while they go: it never runs back nor fills early.
    class Recording : public Sink {
    public:
        bool Report(const TProgressReport& report) override {
            if (report.phase == ProgressCaption::Processing) {
                if (report.total > 0) {
                    total = report.total;
                }
                reports.push_back(report);
            }
            return Sink::Report(report);
        }
        std::int64_t total = 0;
        std::vector<TProgressReport> reports;
    };
    for (const bool loop : {true, false}) {
        SyntheticFrameSource source(SyntheticFrameSource::Regular(10, 40000));
        Recording sink;
        const Result run = convert(source, 0, 9 * 40000, 1, 100, &sink, [loop](TGifJob& job) {
            job.pingPong = true;
            job.loop = loop;
        });
        ASSERT_EQ(run.outcome, TConversionOutcome::Written);
        const auto frames = static_cast<std::int64_t>(run.delays.size());
        EXPECT_EQ(frames, loop ? 18 : 19);
        ASSERT_FALSE(sink.reports.empty());
        EXPECT_EQ(sink.reports.front().framesTotal, frames) << loop;
        EXPECT_EQ(sink.reports.back().frames, frames) << loop;
        EXPECT_EQ(sink.reports.back().position, sink.total) << loop;
        for (std::size_t i = 1; i < sink.reports.size(); ++i) {
            EXPECT_GE(sink.reports[i].position, sink.reports[i - 1].position) << i;
            EXPECT_GE(sink.reports[i].frames, sink.reports[i - 1].frames) << i;
            EXPECT_LE(sink.reports[i].frames, sink.reports[i].framesTotal) << i;
        }
        // Halfway through the frames, about halfway along the bar.
        for (const TProgressReport& r : sink.reports) {
            if (r.frames == frames / 2) {
                EXPECT_LT(r.position, sink.total * 3 / 4) << loop;
            }
        }
    }
}

TEST_F(Driver, DelaysFollowTheMediaAtEveryRate) {
    // Fast, slow, sped-up and irregular sources: no delay below 2
    // hundredths, and the GIF lasts as long as the clip (scaled by the
    // speed) within a hundredth a frame.
    struct Case {
        const char* name;
        double fps;
        int speed;
        int n;
        bool irregular;
    };
    const Case cases[] = {
        {"60 fps", 60, 100, 1, false},          {"120 fps", 120, 100, 1, false},
        {"30 fps at 200 %", 30, 200, 1, false}, {"29.97 fps", 30000.0 / 1001, 100, 1, false},
        {"60 fps at 500 %", 60, 500, 1, false}, {"25 fps, 1/3", 25, 100, 3, false},
        {"variable", 30, 100, 1, true},         {"variable at 150 %", 24, 150, 2, true}};
    std::mt19937 random(14);
    for (const Case& c : cases) {
        Pictures pictures;
        std::int64_t t = 0;
        const double frameUs = 1e6 / c.fps;
        for (int i = 0; i < 150; ++i) {
            std::int64_t next = std::llround((i + 1) * frameUs);
            if (c.irregular) {
                next = t + 5000 + static_cast<std::int64_t>(random() % 120000);
            }
            pictures.push_back({t, next - t});
            t = next;
        }
        SyntheticFrameSource source(pictures);
        const Result run = convert(source, 0, pictures.back().time, c.n, c.speed);
        ASSERT_EQ(run.outcome, TConversionOutcome::Written) << c.name;
        ASSERT_FALSE(run.delays.empty()) << c.name;
        int total = 0;
        for (int d : run.delays) {
            EXPECT_GE(d, 2) << c.name;
            total += d;
        }
        const double media = static_cast<double>(t) * (100.0 / c.speed) / 10000.0;
        EXPECT_NEAR(total, media, static_cast<double>(run.delays.size())) << c.name;
    }
}

TEST_F(Driver, TheClipsEnds) {
    // The seek lands on the first picture after a start that falls between pictures.
    SyntheticFrameSource late(SyntheticFrameSource::Regular(10, 40000, 500000));
    Sink whole;
    const Result fromZero = convert(late, 0, 600000, 1, 100, &whole);
    ASSERT_EQ(fromZero.outcome, TConversionOutcome::Written);
    EXPECT_EQ(fromZero.colors, colorsOf({0, 1, 2, 3}));
    EXPECT_TRUE(whole.cutAt.empty());

    // An end past the last picture: the stream's end closes the clip, and
    // the last picture (taken once more) adds nothing the viewer sees. A
    // stream that stops this far before the clip's end is said (the GIF
    // holds the clip to 0.16 s only), one that stops within a second is not.
    SyntheticFrameSource shortClip(SyntheticFrameSource::Regular(5, 40000));
    Sink cut;
    const Result beyond = convert(shortClip, 0, 10000000, 1, 100, &cut);
    ASSERT_EQ(beyond.outcome, TConversionOutcome::Written);
    EXPECT_EQ(beyond.colors, colorsOf({0, 1, 2, 3, 4}));
    EXPECT_EQ(cut.cutAt, (std::vector<std::int64_t>{160000}));
    SyntheticFrameSource nearly(SyntheticFrameSource::Regular(5, 40000));
    Sink near;
    convert(nearly, 0, 900000, 1, 100, &near);
    EXPECT_TRUE(near.cutAt.empty());

    // Start and end on one picture: a one-frame GIF.
    SyntheticFrameSource one(SyntheticFrameSource::Regular(5, 40000));
    const Result single = convert(one, 80000, 80000);
    EXPECT_EQ(single.colors, colorsOf({2}));
}

TEST_F(Driver, MissingAndRepeatedTimeStamps) {
    // A repeated stamp and a picture without one neither stop the clip
    // early nor run it past its end. The first of two pictures at one time
    // shows for no time and is left out; a picture without a stamp follows
    // the one before it by a frame.
    SyntheticFrameSource source(Pictures{{0, kNoTime},
                                         {40000, kNoTime},
                                         {40000, kNoTime},
                                         {kNoTime, kNoTime},
                                         {160000, kNoTime},
                                         {200000, kNoTime},
                                         {240000, kNoTime}});
    const Result run = convert(source, 40000, 200000);
    ASSERT_EQ(run.outcome, TConversionOutcome::Written);
    EXPECT_EQ(run.colors, colorsOf({2, 3, 4, 5}));
    EXPECT_EQ(run.delays, (std::vector<int>{4, 8, 4, 4}));
}

TEST_F(Driver, AStopInAnyPhaseLeavesNoFile) {
    for (ProgressCaption phase : {ProgressCaption::Locating, ProgressCaption::Processing,
                                  ProgressCaption::Compressing, ProgressCaption::Saving}) {
        std::ofstream(file()) << "keep me";
        SyntheticFrameSource source(SyntheticFrameSource::Regular(10, 40000));
        Sink stop;
        stop.stopIn = phase;
        EXPECT_EQ(convert(source, 0, 360000, 1, 100, &stop).outcome, TConversionOutcome::Cancelled)
            << static_cast<int>(phase);
        std::ifstream in(file());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me")
            << static_cast<int>(phase);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary file is left in phase " << static_cast<int>(phase);
    }
}

TEST_F(Driver, HowARunEnds) {
    std::ofstream(file()) << "keep me";
    SyntheticFrameSource past(SyntheticFrameSource::Regular(5, 40000));
    Sink seek;
    EXPECT_EQ(convert(past, 1000000, 1000000, 1, 100, &seek).outcome,
              TConversionOutcome::StartNotReached);
    EXPECT_EQ(seek.seekFailures, 1);

    SyntheticFrameSource source(SyntheticFrameSource::Regular(25, 40000));
    Sink cancel;
    cancel.cancelAfter = 3;
    EXPECT_EQ(convert(source, 0, 960000, 1, 100, &cancel).outcome, TConversionOutcome::Cancelled);
    EXPECT_EQ(source.copies, 3) << "stops at the pass the user asked it to";

    std::ifstream in(file());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
}

} // namespace
} // namespace lumaroll
