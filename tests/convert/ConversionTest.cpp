// End-to-end conversions on made and real clips, checked with giflib: frame
// counts, delays, speed, looping, sizes, watermark, colours, cancel and
// failures; and the save-request checks.
#include "convert/jobs/SaveCheck.h"
#include "convert/jobs/TimeLeft.h"
#include "convert/prepare/SizeRule.h"
#include "convert/run/ConversionDriver.h"
#include "support/FfmpegTools.h"
#include "support/GiflibDecoder.h"
#include "support/ProbeFrames.h"
#include "support/Process.h"
#include "video/DecoderFrameSource.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <set>

namespace lumaroll {
namespace {

namespace fs = std::filesystem;

// Clips made once per process.
const std::string& madeClip(const std::string& name) {
    // Static, so the folder and the map last for the whole test process and each clip is made only
    // once. An unknown name throws from recipes.at before any command runs.
    static test::TempDir dir;
    static std::map<std::string, std::string> clips;
    auto it = clips.find(name);
    if (it != clips.end()) {
        return it->second;
    }
    // With -g 100 at 25 fps, longgop.ts has key frames 4 s apart, and -bf 2 adds B-frames.
    // raw25.y4m holds 25 uncompressed pictures over 1 s.
    const std::map<std::string, std::string> recipes = {
        {"25frames.mp4",
         "-f lavfi -i testsrc2=size=160x120:rate=25 -frames:v 25 -c:v libx264 -pix_fmt yuv420p"},
        {"ntsc30.mp4", "-f lavfi -i testsrc2=size=160x120:rate=30000/1001 -frames:v 30 -c:v "
                       "libx264 -pix_fmt yuv420p"},
        {"fast60.mp4",
         "-f lavfi -i testsrc2=size=64x48:rate=60 -frames:v 12 -c:v libx264 -pix_fmt yuv420p"},
        {"longgop.ts", "-f lavfi -i testsrc2=size=160x120:rate=25 -t 6 -c:v libx264 -bf 2 -g 100 "
                       "-sc_threshold 0 -pix_fmt yuv420p -f mpegts"},
        {"raw25.y4m", "-f lavfi -i testsrc2=size=160x120:rate=25 -t 1 -pix_fmt yuv420p"},
        {"mark.png", "-f lavfi -i color=c=red@0.5:size=20x10,format=rgba -frames:v 1"},
    };
    const std::string path = dir.file(name);
    test::runCommand("ffmpeg -nostdin -v error -y " + recipes.at(name) + " '" + path + "'");
    // References into a std::map stay valid when later clips are inserted, so the returned
    // reference can be kept.
    return clips[name] = path;
}

// Records every phase it is shown, in order, and counts cancellable Processing reports. Report
// returns false, which asks for a cancel, once that count passes cancelAfter. With cancelAfter 3,
// the fourth such report cancels; with 0, the first; with -1, none.
class Sink : public ProgressSink {
public:
    bool Report(const TProgressReport& report) override {
        captions.push_back(report.phase);
        if (report.phase == ProgressCaption::Processing && report.cancellable) {
            ++passes;
        }
        return cancelAfter < 0 || passes <= cancelAfter;
    }
    bool Advance() override { return true; }
    void ShowSeekFailed() override { ++seekFailures; }

    int cancelAfter = -1;
    int passes = 0;
    int seekFailures = 0;
    std::vector<ProgressCaption> captions;
};

// Defaults to Cancelled and not written. gif is filled only when the conversion wrote a file.
struct Outcome {
    TConversionOutcome outcome = TConversionOutcome::Cancelled;
    bool written = false;
    test::GiflibResult gif;
};

// The time of the last picture, as Set End on it would mark it.
std::int64_t lastPictureTime(TVideoDecoder& decoder) {
    // Decodes from the start to the end and keeps the last FrameTime, so the result is the last
    // picture's time, or 0 when nothing decodes.
    decoder.SeekTo(SeekBackward, 0);
    std::int64_t last = 0;
    while (decoder.DecodeNextFrame()) {
        last = decoder.FrameTime();
    }
    return last;
}

// Converts the clip between the pictures at start and end (microseconds;
// end -1: the last picture).
// A job and the GIF it is saved to.
struct Params : TGifJob {
    std::string fileName;
};

// Opens the clip and copies the frame duration into the job. The clip end comes from
// lastPictureTime when end is negative, and ApplySizeRule resolves the size options against the
// video's own width and height. A local Sink is used when none is given. Exceptions from
// ConvertClipToGif reach the caller, which the unwritable-target test relies on. A written GIF is
// read back and decoded with giflib.
Outcome convert(const std::string& video, Params params, std::int64_t start = 0,
                std::int64_t end = -1, Sink* sink = nullptr, const RgbaImage* watermark = nullptr) {
    TVideoDecoder decoder;
    EXPECT_EQ(OpenVideoFile(decoder, video), OpenUsable);
    const TVideoFacts facts = ReadVideoFacts(decoder);
    params.FFrameDuration = facts.FFrameDuration;
    params.FClipStart = start;
    params.FClipEnd = end >= 0 ? end : lastPictureTime(decoder);
    if (watermark != nullptr) {
        params.watermark = std::make_shared<const RgbaImage>(*watermark);
    }
    params.size = ApplySizeRule(facts.FVideoWidth, facts.FVideoHeight, params.size).options;
    Sink own;
    Outcome run;
    TDecoderFrameSource source(decoder, facts.FFrameDuration);
    run.outcome = ConvertClipToGif(source, params, params.fileName, sink != nullptr ? *sink : own);
    run.written = run.outcome == TConversionOutcome::Written;
    if (run.written) {
        std::ifstream in(params.fileName, std::ios::binary);
        run.gif = test::decodeWithGiflib(
            {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        EXPECT_TRUE(run.gif.ok) << run.gif.error;
    }
    return run;
}

// One delay per frame, in hundredths of a second, in file order.
std::vector<int> delays(const test::GiflibResult& gif) {
    std::vector<int> d;
    for (const auto& f : gif.frames) {
        d.push_back(f.delay);
    }
    return d;
}

// Defaults: every picture taken, 100 % scale and 64 colours. Looping stays at TGifJob's default,
// which the first test shows to be on.
Params params(const std::string& file, int n = 1, int scale = 100) {
    Params p;
    p.fileName = file;
    p.size.scale = scale;
    p.samplingStep = n;
    p.colors = 64;
    return p;
}

// 25 pictures at 40 ms each. With N = 10 the frames are pictures 0, 10, 20 and 24, the last: 400
// ms is 40, 400 ms is 40, 160 ms is 16, and 40 ms is 4. With N = 2 the last picture, 24, is itself
// a step, so 13 frames. Every case adds up to 100 hundredths.
TEST(Conversion, SamplingTakesEveryNthAndTheLastFrame) {
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TempDir out;
    const std::string& clip = madeClip("25frames.mp4");
    struct Case {
        int n;
        std::vector<int> delays; // hundredths
    };
    for (const Case& c :
         {Case{10, {40, 40, 16, 4}}, Case{2, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 4}},
          Case{1, std::vector<int>(25, 4)}}) {
        const Outcome run = convert(clip, params(out.file("n.gif"), c.n));
        ASSERT_TRUE(run.written);
        EXPECT_EQ(delays(run.gif), c.delays) << "N = " << c.n;
        // A loop count of 0 in the looping block means repeat for ever.
        EXPECT_EQ(run.gif.frames[0].loopCount, 0) << "repeat for ever on frame 0";
    }
}

// At speed 200 each delay is halved: 40, 40, 16, 4 become 20, 20, 8, 2.
TEST(Conversion, SpeedScalesDelaysAndTotalsFollowTheClip) {
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TempDir out;
    auto p = params(out.file("speed.gif"), 10);
    p.speed = 200;
    EXPECT_EQ(delays(convert(madeClip("25frames.mp4"), p).gif), (std::vector<int>{20, 20, 8, 2}));
    // At 500: 40 / 5 = 8, 8, 16 / 5 = 3.2 becomes 3, and 0.8 becomes 2.
    p.speed = 500;
    // 1 s at five times the speed is 20 hundredths; the last frame's 0.8
    // is held at the shortest delay viewers honour.
    EXPECT_EQ(delays(convert(madeClip("25frames.mp4"), p).gif), (std::vector<int>{8, 8, 3, 2}));

    // 30 pictures at 29.97 fps last 1.001 s: 100 hundredths, not 30 x 3.
    const Outcome ntsc = convert(madeClip("ntsc30.mp4"), params(out.file("ntsc.gif"), 1));
    // Each picture lasts 3.337 hundredths. Rounding each one alone would give 90 or 120 in all;
    // here the sum must be 100, made of 3s and 4s.
    const std::vector<int> d = delays(ntsc.gif);
    ASSERT_EQ(d.size(), 30u);
    EXPECT_EQ(std::accumulate(d.begin(), d.end(), 0), 100);
    for (int v : d) {
        EXPECT_TRUE(v == 3 || v == 4) << v;
    }

    // 60 fps at speed 500: 0.33 hundredths a picture. Pictures are left out
    // until a frame shows for 2 hundredths; the total stays within one
    // hundredth a frame of the 4 hundredths the clip lasts.
    auto fast = params(out.file("fast.gif"), 1);
    fast.speed = 500;
    const std::vector<int> f = delays(convert(madeClip("fast60.mp4"), fast).gif);
    for (int v : f) {
        EXPECT_GE(v, 2);
    }
    EXPECT_NEAR(std::accumulate(f.begin(), f.end(), 0), 4, static_cast<double>(f.size()));
}

// Picks 3.32 s, well inside a 4 s group of pictures, so frames must be decoded on from an earlier
// key frame.
TEST(Conversion, StartsAnywhereInStreamsWithoutAnIndex) {
    // A transport stream with four seconds between key frames, from a start
    // in the middle of a group of pictures; raw YUV frames from the start.
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TempDir out;
    // Pictures 3.32, 3.36 ... 3.80 s: 0.48 / 0.04 + 1 = 13, and 13 × 4 = 52 hundredths.
    const Outcome ts =
        convert(madeClip("longgop.ts"), params(out.file("ts.gif"), 1), 3320000, 3800000);
    ASSERT_TRUE(ts.written);
    EXPECT_EQ(ts.gif.frames.size(), 13u) << "pictures at 3.32 ... 3.80 s";
    const std::vector<int> d = delays(ts.gif);
    EXPECT_EQ(std::accumulate(d.begin(), d.end(), 0), 52);

    // One second of y4m is pictures 0 ... 24. Step 5 takes 0, 5, 10, 15, 20, and 24 as the last,
    // so 6 frames.
    const Outcome y4m = convert(madeClip("raw25.y4m"), params(out.file("y4m.gif"), 5));
    ASSERT_TRUE(y4m.written);
    EXPECT_EQ(y4m.gif.frames.size(), 6u) << "pictures 0, 5 ... 20 and the last";
}

// loopCount -1 means the decoded GIF has no looping block at all.
TEST(Conversion, LoopingOffOneFrameAndEndBeyondTheLastPicture) {
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TempDir out;
    auto p = params(out.file("once.gif"), 5);
    p.loop = false;
    const Outcome once = convert(madeClip("25frames.mp4"), p);
    for (const auto& f : once.gif.frames) {
        EXPECT_EQ(f.loopCount, -1) << "no looping block: plays once";
    }
    // Start equal to end gives a single picture. Even with looping left at its default, a
    // one-frame GIF gets no looping block.
    const Outcome single =
        convert(madeClip("25frames.mp4"), params(out.file("one.gif")), 400000, 400000);
    ASSERT_EQ(single.gif.frames.size(), 1u);
    EXPECT_EQ(single.gif.frames[0].loopCount, -1);

    // The end lies far past the 1 s clip. The start, 0.8 s, leaves pictures 0.80 ... 0.96 s.
    const Outcome beyond =
        convert(madeClip("25frames.mp4"), params(out.file("beyond.gif"), 1), 800000, 60000000);
    ASSERT_TRUE(beyond.written);
    // Pictures 21 ... 25, the last taken once more when the decoder runs out
    // (the optimizer then drops the repeat and keeps its time).
    EXPECT_EQ(beyond.gif.frames.size(), 5u);
}

TEST(Conversion, SizesWatermarkAndColours) {
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TempDir out;
    // Stretch forces the 50 × 90 canvas whatever the 160 × 120 picture's aspect.
    auto stretched = params(out.file("stretch.gif"), 5);
    stretched.size = {.scale = 100, .custom = true, .stretch = true, .width = 50, .height = 90};
    const Outcome s = convert(madeClip("25frames.mp4"), stretched);
    EXPECT_EQ(s.gif.canvasWidth, 50);
    EXPECT_EQ(s.gif.canvasHeight, 90);

    // A custom, unstretched window of 40 × 30 at scale 50 must give exactly that canvas.
    auto window = params(out.file("window.gif"), 5, 50);
    window.size = {
        .scale = 50, .custom = true, .stretch = false, .width = 40, .height = 30, .x = 40, .y = 30};
    const Outcome w = convert(madeClip("25frames.mp4"), window);
    EXPECT_EQ(w.gif.canvasWidth, 40);
    EXPECT_EQ(w.gif.canvasHeight, 30);

    // A 20 × 10 mark whose every pixel gets red 255 and alpha 255.
    RgbaImage mark;
    mark.resize(20, 10);
    for (std::size_t i = 0; i < 200; ++i) {
        mark.pixels[4 * i] = 255, mark.pixels[4 * i + 3] = 255;
    }
    const Outcome m =
        convert(madeClip("25frames.mp4"), params(out.file("mark.gif"), 25), 0, -1, nullptr, &mark);
    const auto shown = test::composeFrames(m.gif);
    ASSERT_FALSE(shown.empty());
    // Pixel (5, 5) of the first composed 160-wide picture lies under the mark. The checks read red
    // from the low byte, then green and blue above it.
    const std::uint32_t pixel = shown[0][5 * 160 + 5];
    EXPECT_GE(pixel & 0xFF, 240u) << "red watermark at the top left";
    EXPECT_LE((pixel >> 8) & 0xFF, 15u);
    EXPECT_LE(pixel >> 16, 15u);

    // Step 12 keeps the runs short. Erasing the transparent index is harmless when a frame does
    // not use it.
    for (int colors : {4, 8, 16, 32, 64, 128, 256}) {
        auto c = params(out.file("colours.gif"), 12, 50);
        c.colors = colors;
        const Outcome r = convert(madeClip("25frames.mp4"), c);
        ASSERT_TRUE(r.written) << colors;
        for (const auto& f : r.gif.frames) {
            // The colours a frame shows: the indices it uses, less the transparent one.
            std::set<int> used(f.pixels.begin(), f.pixels.end());
            used.erase(f.transparentIndex);
            EXPECT_LE(static_cast<int>(used.size()), colors) << colors;
        }
    }
}

// The fourth cancellable Processing report cancels. The old file must keep its contents, and it
// must be the only entry in the folder.
TEST(Conversion, CancelAndFailuresLeaveNoFile) {
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TempDir out;
    const std::string existing = out.file("existing.gif");
    std::ofstream(existing) << "keep me";
    Sink cancel;
    cancel.cancelAfter = 3;
    const Outcome run = convert(madeClip("25frames.mp4"), params(existing), 0, -1, &cancel);
    EXPECT_FALSE(run.written);
    std::ifstream in(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1)
        << "no temporary file is left";

    const std::string fresh = out.file("fresh.gif");
    // cancelAfter 0 cancels on the first such report, so a target that did not exist is never
    // created.
    Sink cancel2;
    cancel2.cancelAfter = 0;
    EXPECT_FALSE(convert(madeClip("25frames.mp4"), params(fresh), 0, -1, &cancel2).written);
    EXPECT_FALSE(fs::exists(fresh));

    try {
        convert(madeClip("25frames.mp4"), params("/nonexistent-folder/x.gif"));
        FAIL() << "an unwritable target must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x.gif"), std::string::npos)
            << e.what();
    }

    // A start at 90 s is past the end of the 1 s clip. Nothing is written, and ShowSeekFailed runs
    // exactly once.
    Sink seek;
    EXPECT_FALSE(
        convert(madeClip("25frames.mp4"), params(out.file("late.gif")), 90000000, 90000000, &seek)
            .written);
    EXPECT_EQ(seek.seekFailures, 1) << "one message, no second empty box";
}

// Repeated reports of one phase are folded into one. The phases must come in exactly this order,
// each once.
TEST(Conversion, PhasesOfTheProgressPanel) {
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TempDir out;
    Sink sink;
    ASSERT_TRUE(
        convert(madeClip("25frames.mp4"), params(out.file("p.gif"), 5), 0, -1, &sink).written);
    std::vector<ProgressCaption> phases;
    for (ProgressCaption c : sink.captions) {
        if (phases.empty() || phases.back() != c) {
            phases.push_back(c);
        }
    }
    EXPECT_EQ(phases, (std::vector<ProgressCaption>{
                          ProgressCaption::Locating, ProgressCaption::Processing,
                          ProgressCaption::Compressing, ProgressCaption::Saving}));
}

// Uses clips from the shared media folder. The GIF must also decode with ffmpeg at the canvas
// size, giving as many frames as giflib counts.
TEST(Conversion, RealClipEndToEnd) {
    const std::string media = test::mediaDir();
    if (media.empty()) {
        GTEST_SKIP() << "the shared media folder is not there";
    }
    test::TempDir out;
    for (const char* name :
         {"h264_960x540_2997fps_bframes_aac.mp4", "h264_400x170_24fps_aac_nonzero_start.ts",
          "msmpeg4v3_160x120_wmav2.asf", "wmv2_640x356_1frame.wmv",
          "h264_720p_vfr_rotated180_aac.mp4", "mpeg1_320x240_2997fps.mpg"}) {
        const std::string path = media + "/" + name;
        const Outcome run = convert(path, params(out.file("real.gif"), 3, 25));
        ASSERT_TRUE(run.written) << name;
        const auto frames =
            test::ffmpegFrames(out.file("real.gif"), run.gif.canvasWidth, run.gif.canvasHeight);
        EXPECT_EQ(frames.size(), run.gif.frames.size()) << name << ": ffmpeg decodes it";

        // The whole clip: every third picture and the last (fewer where the
        // optimizer drops a repeat), showing as long as the pictures last
        // in the media, within a hundredth a frame.
        auto probed = test::probeFrames(path);
        ASSERT_FALSE(probed.empty()) << name;
        // Sorted by time, so the last two entries are the last two pictures shown.
        std::sort(probed.begin(), probed.end(),
                  [](const auto& a, const auto& b) { return a.time < b.time; });
        // Every third picture and the last: ceil(n / 3) + 1, e.g. 100 pictures give 34 + 1 = 35.
        // The lower bound allows one dropped repeat. A one-picture clip gives taken 2 and a
        // minimum of 1.
        const std::size_t taken = (probed.size() + 2) / 3 + 1;
        EXPECT_LE(run.gif.frames.size(), taken) << name;
        EXPECT_GE(run.gif.frames.size(), std::min<std::size_t>(taken - 1, 2)) << name;
        // The last picture is held as long as the gap before it, or 0 for a single picture.
        // Microseconds become hundredths when divided by 10000, within d.size() + 2.
        const std::int64_t last =
            probed.size() > 1 ? probed.back().time - probed[probed.size() - 2].time : 0;
        const double lasts = static_cast<double>(probed.back().time + last - probed.front().time);
        const std::vector<int> d = delays(run.gif);
        EXPECT_NEAR(std::accumulate(d.begin(), d.end(), 0), lasts / 10000.0,
                    static_cast<double>(d.size()) + 2)
            << name;
    }
}

// Pictures 0 ... 250 with step 2 give 126 frames. Equal to maxFrames, so no warning. A height of
// 501 exceeds maxSide 500. Machine memory 0 raises no memory finding.
TEST(SaveCheck, FindingsCountThePlansFramesAndAreWordedOnce) {
    TGifJob job;
    job.FClipStart = 0;
    job.FClipEnd = 10000000; // 10 s at 25 fps: 251 pictures
    job.FFrameDuration = 40.0;
    job.samplingStep = 2;
    job.size = {.scale = 100, .custom = false, .stretch = true, .width = 500, .height = 501};
    const TSaveLimits limits{.maxFrames = 126, .maxSide = 500};
    TSaveFindings found = CheckBeforeSave(job, limits, 0);
    EXPECT_EQ(found.frames, 126) << "pictures 0, 2 ... 250";
    EXPECT_FALSE(found.manyFrames) << "equal values do not warn";
    EXPECT_TRUE(found.largeSides);
    EXPECT_FALSE(found.muchMemory) << "a machine that does not tell its memory";
    // Ping-pong's way back counts, as the GIF will have it.
    job.pingPong = true;
    found = CheckBeforeSave(job, limits, 0);
    EXPECT_EQ(found.frames, 126 + 124);
    EXPECT_TRUE(found.manyFrames);
    TSaveMessages m;
    m.InfoFrame = "1% frames (1%)";
    // Each "1%" in InfoFrame becomes the frame count. Lines are joined with "\r\n" and end with
    // Continue, and findings with no text give "".
    EXPECT_EQ(SizeWarning(found, m), "250 frames (250)\r\n" + m.InfoWH + "\r\n" + m.Continue);
    EXPECT_EQ(SaveFindingLines(found).size(), 2u);
    EXPECT_EQ(SizeWarning(TSaveFindings{}, m), "");
}

// The cases fit a 20 × 10 mark placed on a 100 × 80 picture. At (99, 79) or (-19, -9) one pixel
// still overlaps. At (100, 0) or (-20, 0) none does, so the mark is reported as outside.
TEST(SaveCheck, AWatermarkLeftOutsideThePictureIsSaid) {
    TGifJob job;
    job.size = {.scale = 50, .custom = true, .stretch = false, .width = 100, .height = 80};
    RgbaImage mark;
    mark.resize(20, 10);
    std::fill(mark.pixels.begin(), mark.pixels.end(), std::uint8_t{255});
    job.watermark = std::make_shared<const RgbaImage>(mark);
    const TSaveLimits limits{.maxFrames = 1000, .maxSide = 1000};
    const struct {
        int x, y;
        bool outside;
    } cases[] = {{300, 200, true}, {100, 0, true},   {-20, 0, true}, {0, -10, true},
                 {99, 79, false},  {-19, -9, false}, {40, 30, false}};
    for (const auto& c : cases) {
        job.FWMPosX = c.x;
        job.FWMPosY = c.y;
        const TSaveFindings found = CheckBeforeSave(job, limits, 0);
        EXPECT_EQ(found.watermarkOutside, c.outside) << c.x << ", " << c.y;
        EXPECT_EQ(SizeWarning(found).find("will not be seen") != std::string::npos, c.outside);
    }
    job.watermark.reset();
    // With no watermark, the position does not matter.
    EXPECT_FALSE(CheckBeforeSave(job, limits, 0).watermarkOutside) << "no watermark";
}

TEST(SaveCheck, MemoryOverHalfTheMachineIsSaid) {
    // Frames stream to the file and ping-pong's way forward to a temporary
    // one: the GIF's size and the workers count (a 4K video at 500 %: about
    // 8.6 GB).
    TGifJob job;
    // At 100 %, with two workers, the estimate stays under 1 GiB. At 500 % (19200 × 10800) it tops
    // 8 GiB.
    job.videoWidth = 3840;
    job.videoHeight = 2160;
    job.threads = 2;
    job.size = {.scale = 100, .custom = false, .stretch = true, .width = 1920, .height = 1080};
    EXPECT_LT(EstimateConversionMemory(job), std::int64_t{1} << 30);
    job.size = {.scale = 500, .custom = false, .stretch = true, .width = 19200, .height = 10800};
    const std::int64_t need = EstimateConversionMemory(job);
    EXPECT_GT(need, std::int64_t{8} << 30);
    TSaveMessages m;
    m.InfoMemory = "about 1% MB";
    const std::int64_t gib = std::int64_t{1} << 30;
    const TSaveLimits limits{.maxFrames = 1000, .maxSide = 65535};
    // With 8 GiB the need exceeds the whole machine, so both flags are set. With 12 GiB it exceeds
    // only half (6 GiB). With 24 GiB, half is 12 GiB, above the need, so nothing is said.
    const TSaveFindings eight = CheckBeforeSave(job, limits, 8 * gib);
    EXPECT_TRUE(eight.muchMemory && eight.tooMuchMemory);
    // The MB figure rounds up: adding 2^20 − 1 before the shift makes it a ceiling division.
    EXPECT_EQ(SizeWarning(eight, m),
              "about " + std::to_string((need + (1 << 20) - 1) >> 20) + " MB\r\n" + m.Continue);
    const TSaveFindings twelve = CheckBeforeSave(job, limits, 12 * gib);
    EXPECT_TRUE(twelve.muchMemory && !twelve.tooMuchMemory);
    EXPECT_EQ(SizeWarning(CheckBeforeSave(job, limits, 24 * gib), m), "");
    EXPECT_GT(MachineMemory(), 0);
}

// Only the Processing phase is timed, from its first report at 5000 ms. A total of 0 in a later
// report keeps the 1000 given first.
TEST(TimeLeft, ToldOnceTheFramesPhaseHasRunASecondAndFilledThreePercent) {
    TTimeLeft left;
    const auto at = [&left](ProgressCaption phase, std::int64_t position, std::int64_t total,
                            std::int64_t nowMs) {
        return left.Update({.phase = phase, .position = position, .total = total}, nowMs);
    };
    EXPECT_EQ(at(ProgressCaption::Locating, 50, 100, 0), std::nullopt);
    // The frames' phase is timed from its own first report.
    EXPECT_EQ(at(ProgressCaption::Processing, 0, 1000, 5000), std::nullopt);
    // 900 ms after the phase began: too soon.
    EXPECT_EQ(at(ProgressCaption::Processing, 200, 0, 5900), std::nullopt) << "under a second";
    EXPECT_EQ(at(ProgressCaption::Processing, 20, 0, 7000), std::nullopt) << "2 % of the bar";
    // A quarter in two seconds: six more, rounded up (the bar's total kept).
    EXPECT_EQ(at(ProgressCaption::Processing, 250, 0, 7000), 7);
    // At the full total, and in any other phase, nothing is told.
    EXPECT_EQ(at(ProgressCaption::Processing, 1000, 0, 9000), std::nullopt) << "done";
    EXPECT_EQ(at(ProgressCaption::Compressing, 50, 100, 20000), std::nullopt);
}

} // namespace
} // namespace lumaroll
