// lumaroll-cli as a script would use it: exit codes, messages, the written
// file checked with giflib, and Ctrl+C.
#include "CliRun.h"
#include "support/FfmpegTools.h"
#include "support/GiflibDecoder.h"
#include "support/Process.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace lumaroll {
namespace {

namespace fs = std::filesystem;
using test::cli;
using test::contents;
using test::Result;

class Cli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!test::haveProgram("ffmpeg")) {
            return;
        }
        dir_ = new test::TempDir;
        test::runCommand(
            "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25 -t 2 -c:v libx264 "
            "-pix_fmt yuv420p '" +
            dir_->file("clip.mp4") + "'");
        test::runCommand(
            "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=30 -t 60 -c:v libx264 "
            "-preset ultrafast -pix_fmt yuv420p '" +
            dir_->file("long.mp4") + "'");
        test::runCommand("ffmpeg -nostdin -v error -f lavfi -i "
                         "color=c=blue@0.5:size=16x8,format=rgba -frames:v 1 '" +
                         dir_->file("mark.png") + "'");
    }
    static void TearDownTestSuite() { delete dir_; }
    void SetUp() override {
        if (dir_ == nullptr) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
    }
    static std::string file(const std::string& name) { return "'" + dir_->file(name) + "'"; }
    static std::string path(const std::string& name) { return dir_->file(name); }
    static test::GiflibResult gif(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return test::decodeWithGiflib({std::istreambuf_iterator<char>(in), {}});
    }

    static test::TempDir* dir_;
};

test::TempDir* Cli::dir_ = nullptr;

TEST_F(Cli, HelpAndUsageErrors) {
    const Result help = cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: lumaroll-cli"), std::string::npos);
    // No arguments at all: a usage error, the command lines on stderr.
    const Result none = cli("");
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.out.empty()) << none.out;
    EXPECT_NE(none.err.find("Usage: lumaroll-cli info VIDEO"), std::string::npos) << none.err;
    const Result version = cli("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("lumaroll-cli ", 0), 0u) << version.out;
    struct Case {
        std::string args;
        std::string says;
    };
    for (const Case& c :
         {Case{"frobnicate x", "unknown command"},
          Case{"convert " + file("clip.mp4"), "-o OUT.gif is required"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --scale 0", "--scale"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --colors 5", "--colors"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --sample 11", "--sample"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --speed 9", "--speed"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --stretch", "--stretch needs --size"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --start 1:xx", "--start"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --start 2.5", "past the end"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --size 100x100", "scaled width 64"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --bogus", "unknown option --bogus"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --max-size 8X", "--max-size takes"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --max-size 0", "--max-size takes"},
          Case{"convert " + file("clip.mp4") + " -o x.gif --max-size M", "--max-size takes"},
          Case{"estimate " + file("clip.mp4") + " --max-size 8M", "an option of convert"},
          Case{"estimate " + file("clip.mp4") + " --stretch", "--stretch needs --size"}}) {
        const Result r = cli(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
    // Times are digits with an optional fraction, as seconds or with colons.
    for (const char* bad : {"nan", "inf", "1e300", "1:", ":5", "0x2", "-1", "+1", "1:60", "1:2:3:4",
                            ".5", "5.", "1.5.2", " 1", "99999999999", "1:00:00:00"}) {
        const Result r = cli("convert " + file("clip.mp4") + " -o x.gif --end '" + bad + "'");
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--end takes a time"), std::string::npos) << bad << ": " << r.err;
    }
}

TEST_F(Cli, Info) {
    const Result r = cli("info " + file("clip.mp4"));
    EXPECT_EQ(r.status, 0);
    for (const char* line : {"width: 320\n", "height: 240\n", "rotation: 0\n", "frame_rate: 25/1\n",
                             "frame_duration_ms: 40.000000\n", "frame_count: 50\n",
                             "color_matrix: ", "color_range: ", "duration: 00:00:02.000\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    }
    EXPECT_EQ(r.out.find("result"), std::string::npos) << r.out;
    const Result json = cli("info --json " + file("clip.mp4"));
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out.rfind("{\"result\": 1, \"format\": \"mov,mp4,m4a,3gp,3g2,mj2\", ", 0), 0u)
        << json.out;
    EXPECT_NE(json.out.find("\"frame_count\": 50, "), std::string::npos) << json.out;
    EXPECT_EQ(json.out.back(), '\n');
    const Result still = cli("info " + file("mark.png"));
    EXPECT_EQ(still.status, 1);
    EXPECT_TRUE(still.out.empty()) << still.out;
    EXPECT_NE(still.err.find("Cannot open the file! It is a still picture"), std::string::npos)
        << still.err;

    test::TempDir dir;
    ASSERT_EQ(test::runCommand("mkfifo '" + dir.file("pipe.mp4") + "'"), 0);
    const Result pipe = cli("info '" + dir.file("pipe.mp4") + "'");
    EXPECT_EQ(pipe.status, 1) << "returns at once instead of waiting on the pipe";
    EXPECT_NE(pipe.err.find("not a regular file"), std::string::npos) << pipe.err;
    // A refusal names the file it is about.
    const Result missing =
        cli("convert '" + dir.file("gone.mp4") + "' -o '" + dir.file("o.gif") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("It does not exist.\n" + dir.file("gone.mp4")), std::string::npos)
        << missing.err;
}

TEST_F(Cli, Convert) {
    const Result r = cli("convert " + file("clip.mp4") + " -o " + file("all.gif") + " --quiet");
    ASSERT_EQ(r.status, 0) << r.err;
    auto all = gif("all.gif");
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.canvasWidth, 64) << "scale 20 by default";
    EXPECT_EQ(all.frames.size(), 14u) << "50 pictures, every 4th and the last";
    EXPECT_EQ(all.frames[0].loopCount, 0);

    ASSERT_EQ(cli("convert " + file("clip.mp4") + " -o " + file("part.gif") +
                  " --start 0:00.4 --end 00:00:01.000 --sample 1 --scale 50 --size 100x80 --offset "
                  "20,10 --no-loop "
                  "--colors 16 --speed 200 --watermark " +
                  file("mark.png") + " --wm-pos -4,2 -q")
                  .status,
              0);
    auto part = gif("part.gif");
    ASSERT_TRUE(part.ok);
    EXPECT_EQ(part.canvasWidth, 100);
    EXPECT_EQ(part.canvasHeight, 80);
    EXPECT_EQ(part.frames.size(), 16u) << "pictures at 0.40 ... 1.00 s";
    EXPECT_EQ(part.frames[0].loopCount, -1);
    EXPECT_EQ(part.frames[0].delay, 2) << "40 ms at speed 200";

    // A watermark the cut-out leaves out is said (as the window asks about it).
    const Result outside =
        cli("convert " + file("clip.mp4") + " -o " + file("outside.gif") +
            " --scale 50 --size 100x80 --watermark " + file("mark.png") + " --wm-pos 300,200 -q");
    ASSERT_EQ(outside.status, 0) << outside.err;
    EXPECT_NE(outside.err.find(
                  "note: The watermark lies outside the GIF's picture: it will not be seen."),
              std::string::npos)
        << outside.err;

    const Result past =
        cli("convert " + file("clip.mp4") + " -o " + file("past.gif") + " --start 1.9 --end 99 -q");
    ASSERT_EQ(past.status, 0) << past.err;
    EXPECT_EQ(gif("past.gif").frames.size(), 2u)
        << "an end past the last picture means the last picture";
}

TEST_F(Cli, EstimateSaysWhatConvertWrites) {
    // A short clip is converted whole: the estimate is the file's size.
    const Result r = cli("estimate " + file("clip.mp4") + " --scale 50 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(
        cli("convert " + file("clip.mp4") + " -o " + file("est.gif") + " --scale 50 -q").status, 0);
    const auto size = fs::file_size(path("est.gif"));
    EXPECT_NE(r.out.find("\"bytes\": " + std::to_string(size) + ","), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"exact\": true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"frames\": 14,"), std::string::npos) << r.out;

    // A long one from windows, within 15 %.
    const Result text = cli("estimate " + file("long.mp4") + " --end 20");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.rfind("≈ ", 0), 0u) << text.out;
    EXPECT_NE(text.out.find(" frames, 20.0 s"), std::string::npos) << text.out;
    for (const std::string mode : {"", " --lossy 15"}) {
        const Result json = cli("estimate " + file("long.mp4") + " --end 20 --json -q" + mode);
        ASSERT_EQ(
            cli("convert " + file("long.mp4") + " -o " + file("long.gif") + " --end 20 -q" + mode)
                .status,
            0);
        const auto bytes = std::stod(json.out.substr(json.out.find(':') + 1));
        EXPECT_NEAR(bytes / static_cast<double>(fs::file_size(path("long.gif"))), 1.0, 0.15)
            << mode;
    }
}

TEST_F(Cli, MaxSizeFillsTheLimitAndSaysTheExpectedQuality) {
    const std::string media = test::mediaDir();
    if (media.empty()) {
        GTEST_SKIP() << "the media folder is not here";
    }
    struct Case {
        const char* clip;
        const char* options;
        std::int64_t bytes;
    };
    for (const Case& c : {Case{"h264_720p_20fps_bframes_noaudio.mp4", "--max-size 800K", 800000},
                          Case{"vp8_720p_24fps_vorbis_30s.webm", "--max-size 700K", 700000},
                          Case{"h264_640x360_fps179over6_40s.mp4", "--max-size 150K", 150000},
                          Case{"h264_720p_25fps_aac.mp4",
                               "--scale 50 --sample 1 --colors 128 --max-size 1M", 1000000}}) {
        const Result r =
            cli("convert '" + media + "/" + c.clip + "' -o " + file("fit.gif") + " " + c.options);
        ASSERT_EQ(r.status, 0) << c.clip << ": " << r.err;
        EXPECT_NE(r.err.find("Chosen to fit "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("expected quality 0."), std::string::npos) << r.err;
        const auto size = static_cast<std::int64_t>(fs::file_size(path("fit.gif")));
        EXPECT_LE(size, c.bytes) << c.clip;
        EXPECT_GE(size, c.bytes * 85 / 100) << c.clip << ": at least 85 % of the limit";
        EXPECT_TRUE(gif("fit.gif").ok) << c.clip;
        fs::remove(path("fit.gif"));
    }
}

TEST_F(Cli, MaxSizeThatNothingMeetsWritesNothing) {
    std::ofstream(path("kept.gif")) << "old";
    const Result r =
        cli("convert " + file("clip.mp4") + " -o " + file("kept.gif") + " --max-size 300 -q");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find(
            "Even the smallest settings make a GIF larger than 300 bytes; nothing was written"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(contents(path("kept.gif")), "old");
}

TEST_F(Cli, FailuresLeaveNoFile) {
    const Result r = cli("convert " + file("clip.mp4") + " -o /nonexistent-folder/x.gif -q");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/nonexistent-folder/x.gif"), std::string::npos) << r.err;
    const Result bad = cli("convert " + file("mark.png") + " -o " + file("none.gif"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(fs::exists(path("none.gif")));

    // A watermark picture that does not decode whole is an error, not a blank mark.
    const std::string mark = contents(path("mark.png"));
    std::ofstream(path("cut.png"), std::ios::binary) << mark.substr(0, mark.size() / 2);
    const Result cut = cli("convert " + file("clip.mp4") + " -o " + file("none.gif") +
                           " --watermark " + file("cut.png") + " -q");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("watermark"), std::string::npos) << cut.err;
    EXPECT_FALSE(fs::exists(path("none.gif")));
}

TEST_F(Cli, AFullDiskLeavesNoFile) {
    // The shell lets files grow to 64 KiB only: the write fails midway.
    const int status = test::runCommand("ulimit -f 64 && " + std::string(LUMAROLL_CLI) +
                                        " convert " + file("long.mp4") + " -o " + file("full.gif") +
                                        " --scale 100 --sample 1 -q 2>/dev/null");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(path("full.gif")));
    for (const auto& entry : fs::directory_iterator(dir_->path())) {
        EXPECT_EQ(entry.path().filename().string().find(".full.gif"), std::string::npos)
            << "a temporary file is left: " << entry.path();
    }
}

TEST_F(Cli, TheSameGifWhateverTheNumberOfThreads) {
    const std::string media = test::mediaDir();
    const std::string clip =
        media.empty() ? path("clip.mp4") : media + "/h264_720p_20fps_bframes_noaudio.mp4";
    std::string first;
    for (const char* threads : {"1", "2", "8"}) {
        const Result r = cli("convert '" + clip + "' -o " + file("threads.gif") +
                             " --end 4 --scale 25 --sample 1 --colors 128 -q --threads " + threads);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = contents(path("threads.gif"));
        if (first.empty()) {
            first = bytes;
            EXPECT_TRUE(gif("threads.gif").ok);
        }
        EXPECT_TRUE(bytes == first) << threads << " threads wrote other bytes";
    }
}

TEST_F(Cli, RefusesTargetsThatWouldLoseData) {
    // The video itself, through a hard link or a symbolic link, and
    // anything that is not a regular file: refused before any work, the
    // target untouched.
    test::TempDir dir;
    const std::string video = dir.file("v.mp4");
    fs::copy_file(path("clip.mp4"), video);
    const std::string before = contents(video);
    fs::create_hard_link(video, dir.file("hard.mp4"));
    fs::create_symlink(video, dir.file("soft.gif"));
    fs::create_directory(dir.file("folder.gif"));
    ASSERT_EQ(test::runCommand("mkfifo '" + dir.file("fifo.gif") + "'"), 0);
    struct Case {
        std::string target;
        std::string says;
    };
    for (const Case& c :
         {Case{video, "over the video it is made from"},
          Case{dir.file("hard.mp4"), "over the video it is made from"},
          Case{dir.file("soft.gif"), "over the video it is made from"},
          Case{"/dev/null", "regular file"}, Case{dir.file("folder.gif"), "regular file"},
          Case{dir.file("fifo.gif"), "regular file"}}) {
        const Result r = cli("convert '" + video + "' -o '" + c.target + "' -q");
        EXPECT_EQ(r.status, 1) << c.target;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.target << ": " << r.err;
    }
    EXPECT_EQ(contents(video), before) << "the video is untouched";
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo.gif")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5)
        << "no temporary file is left";
}

TEST_F(Cli, WritesThroughLinksAndLongNames) {
    test::TempDir dir;
    std::ofstream(dir.file("real.gif")) << "old";
    fs::create_symlink(dir.file("real.gif"), dir.file("link.gif"));
    ASSERT_EQ(cli("convert " + file("clip.mp4") + " -o '" + dir.file("link.gif") + "' -q").status,
              0);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.gif"))) << "the link stays a link";
    EXPECT_EQ(contents(dir.file("real.gif")).substr(0, 6), "GIF89a");

    // The longest name a folder takes; the temporary name must not pass it.
    const std::string longName = dir.file(std::string(251, 'n') + ".gif");
    const Result r = cli("convert " + file("clip.mp4") + " -o '" + longName + "' -q");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(contents(longName).substr(0, 6), "GIF89a");
}

TEST_F(Cli, GifSidesOver65535AreRefused) {
    test::TempDir dir;
    const std::string wide = dir.file("wide.nut");
    test::runCommand("ffmpeg -nostdin -v error -f lavfi -i color=size=13108x16 -frames:v 1 "
                     "-c:v rawvideo -pix_fmt gray '" +
                     wide + "'");
    const Result r = cli("convert '" + wide + "' -o '" + dir.file("w.gif") + "' --scale 500 -q");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("at most 499"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("w.gif")));
}

TEST_F(Cli, TheGifKeepsTheTimesPlayersShow) {
    // Two transport streams joined with cat (both from 0, and from 100 s then
    // 10 s), a raw H.264 stream (no times, no stated length), and still pictures of 3 s and of 700
    // s (longer than one GIF frame holds): every picture, and the whole time with the end pause.
    const auto make = [](const std::string& name, const std::string& source,
                         const std::string& codec) {
        test::runCommand("ffmpeg -nostdin -v error -y -f lavfi -i " + source + " " + codec + " " +
                         file(name));
    };
    const std::string ts = "-c:v libx264 -pix_fmt yuv420p -f mpegts";
    // Noise, so that no two pictures are alike and the GIF keeps them all.
    const std::string moving = "testsrc2=s=64x48:r=25:d=3 -vf noise=alls=60:allf=t";
    make("a.ts", moving, ts + " -output_ts_offset 100");
    make("b.ts", moving, ts + " -output_ts_offset 10");
    make("c.ts", moving, ts);
    test::runCommand("cat " + file("a.ts") + " " + file("b.ts") + " > " + file("jump.ts"));
    test::runCommand("cat " + file("c.ts") + " " + file("c.ts") + " > " + file("joined.ts"));
    make("raw.h264", "testsrc2=s=64x48:r=25:d=2 -vf noise=alls=60:allf=t",
         "-c:v libx264 -pix_fmt yuv420p -f h264");
    make("still3.mp4", "color=red:s=64x48:r=1/3", "-frames:v 1 -c:v libx264");
    make("still700.mp4", "color=red:s=64x48:r=1/700", "-frames:v 1 -c:v libx264");
    struct Case {
        const char* video;
        std::size_t frames;
        int hundredths; // the whole GIF, with a pause of 1.5 s at the end
    };
    for (const Case& c :
         {Case{"joined.ts", 150, 750}, Case{"jump.ts", 150, 750}, Case{"raw.h264", 50, 350},
          Case{"still3.mp4", 1, 450}, Case{"still700.mp4", 2, 70150}}) {
        const Result info = cli(std::string("info ") + file(c.video));
        EXPECT_NE(info.out.find("frame_count: " + std::to_string(c.frames == 2 ? 1 : c.frames)),
                  std::string::npos)
            << c.video << info.out;
        const Result r = cli(std::string("convert ") + file(c.video) + " -o " + file("t.gif") +
                             " --sample 1 --end-pause 150 -q");
        ASSERT_EQ(r.status, 0) << c.video << r.err;
        const test::GiflibResult g = gif("t.gif");
        ASSERT_TRUE(g.ok) << c.video << g.error;
        EXPECT_EQ(g.frames.size(), c.frames) << c.video;
        int total = 0;
        for (const test::GiflibFrame& frame : g.frames) {
            EXPECT_TRUE(frame.hasControl) << c.video;
            total += frame.delay;
        }
        EXPECT_EQ(total, c.hundredths) << c.video;
        const Result estimate =
            cli(std::string("estimate ") + file(c.video) + " --sample 1 --end-pause 150 --json -q");
        EXPECT_NE(estimate.out.find(std::string("\"duration_s\": ") +
                                    std::to_string(c.hundredths / 100) + "."),
                  std::string::npos)
            << c.video << estimate.out;
    }
}

TEST_F(Cli, AFileCutShortIsNoSuccess) {
    // Its index (at the front) promises 5 s; its pictures end near 2.5 s.
    test::runCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=320x180:r=30:d=5 "
                     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -movflags +faststart " +
                     file("whole.mp4"));
    const std::string whole = test::readFile(path("whole.mp4"));
    std::ofstream(path("cut.mp4"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    const Result info = cli("info " + file("cut.mp4"));
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.err.find("the file may be cut short"), std::string::npos) << info.err;
    EXPECT_NE(info.out.find("last_picture: 00:00:0"), std::string::npos) << info.out;
    for (const std::string& end : {std::string(), std::string(" --end 4.5")}) {
        const Result r = cli("convert " + file("cut.mp4") + " -o " + file("cut.gif") + " -q" + end);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("The GIF file was created, with part of the clip only."),
                  std::string::npos)
            << end << r.err;
    }
    // The whole file, and a cut file's part that is there: no warning.
    for (const std::string& args :
         {"convert " + file("whole.mp4") + " -o " + file("w.gif"),
          "convert " + file("cut.mp4") + " -o " + file("w.gif") + " --end 1"}) {
        const Result r = cli(args + " -q");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << args;
    }
}

TEST_F(Cli, EveryStopSignalCancels) {
    for (const char* signal : {"INT", "TERM", "HUP", "QUIT", "PIPE"}) {
        std::ofstream(path("keep.gif")) << "old";
        std::string said;
        const int status = test::runCommand(
            std::string("timeout -s ") + signal + " 1 " + LUMAROLL_CLI + " convert " +
                file("long.mp4") + " -o " + file("keep.gif") + " --sample 1 --scale 100 -q 2>&1",
            &said);
        EXPECT_NE(status, 0) << signal;
        EXPECT_NE(said.find("Cancelled."), std::string::npos) << signal << ": " << said;
        std::ifstream in(path("keep.gif"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old")
            << signal << ": the existing file is untouched";
        for (const auto& entry : fs::directory_iterator(dir_->path())) {
            EXPECT_EQ(entry.path().filename().string().rfind(".keep.gif", 0), std::string::npos)
                << signal << ": temporary file left";
        }
    }
}

} // namespace
} // namespace lumaroll
