// lumaroll-cli on hostile or awkward input: outputs that are inputs,
// watermark decompression bombs, size limits on tiny, thin and tall videos,
// and targets that cannot be written.
#include "CliRun.h"
#include "support/Process.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumaroll {
namespace {

namespace fs = std::filesystem;
using test::cli;
using test::contents;

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string makeClip(const test::TempDir& dir, const std::string& name, const std::string& source,
                     const std::string& codec = "-c:v libx264 -pix_fmt yuv420p") {
    test::runCommand("ffmpeg -nostdin -v error -f lavfi -i " + source + " " + codec + " " +
                     quoted(dir.file(name)));
    return dir.file(name);
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::string bigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
    return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
           bigEndian(crc32(type + data));
}

// A PNG whose header claims side x side pixels, 8-bit RGBA, with a few bytes
// of pixel data: what the reader allocates before it finds the data short.
std::string claimingPng(std::uint32_t side) {
    const std::string header = bigEndian(side) + bigEndian(side) + std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
           chunk("IEND", "");
}

class CliLimits : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::haveProgram("ffmpeg")) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
    }
    test::TempDir dir_;
};

TEST_F(CliLimits, AnOutputThatIsAnInputIsRefused) {
    const std::string video = makeClip(dir_, "v.mp4", "testsrc2=s=64x48:r=10:d=1");
    test::runCommand("ffmpeg -nostdin -v error -f lavfi -i color=c=red:s=16x8 -frames:v 1 " +
                     quoted(dir_.file("mark.png")));
    fs::create_hard_link(dir_.file("mark.png"), dir_.file("hard.png"));
    fs::create_symlink(dir_.file("mark.png"), dir_.file("soft.gif"));
    const std::string before = contents(dir_.file("mark.png"));
    for (const char* target : {"mark.png", "hard.png", "soft.gif"}) {
        const auto r = cli("convert " + quoted(video) + " -o " + quoted(dir_.file(target)) +
                           " --watermark " + quoted(dir_.file("mark.png")) + " -q");
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_NE(r.err.find("over the watermark picture"), std::string::npos) << r.err;
    }
    EXPECT_EQ(contents(dir_.file("mark.png")), before) << "the picture is untouched";
}

TEST_F(CliLimits, WatermarkBombsAreRefusedFromTheHeader) {
    const std::string video = makeClip(dir_, "v.mp4", "testsrc2=s=64x48:r=10:d=1");
    // A 31 KB 1-bit PNG of 16000 x 16000, and headers that claim more than
    // the reader takes.
    test::runCommand("ffmpeg -nostdin -v error -f lavfi -i color=c=black:s=16000x16000 "
                     "-frames:v 1 -pix_fmt monob " +
                     quoted(dir_.file("bomb1.png")));
    std::ofstream(dir_.file("claims.png"), std::ios::binary) << claimingPng(16000);
    std::ofstream(dir_.file("wide.png"), std::ios::binary) << claimingPng(20000);
    for (const char* bomb : {"bomb1.png", "claims.png", "wide.png"}) {
        const test::Measured m = test::runMeasured(
            std::string(LUMAROLL_CLI) + " convert " + quoted(video) + " -o " +
            quoted(dir_.file("o.gif")) + " --watermark " + quoted(dir_.file(bomb)) + " -q");
        EXPECT_EQ(m.status, 1) << bomb;
        EXPECT_LT(m.peakKiB, 400 * 1024) << bomb << " must not be decoded";
    }
    EXPECT_FALSE(fs::exists(dir_.file("o.gif")));
    const auto r = cli("convert " + quoted(video) + " -o " + quoted(dir_.file("o.gif")) +
                       " --watermark " + quoted(dir_.file("claims.png")) + " -q");
    EXPECT_NE(r.err.find("Cannot read the watermark picture"), std::string::npos) << r.err;
}

TEST_F(CliLimits, AWatermarkThatIsNoRegularFileIsRefusedAtOnce) {
    const std::string video = makeClip(dir_, "v.mp4", "testsrc2=s=64x48:r=10:d=1");
    ASSERT_EQ(mkfifo(dir_.file("fifo.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_.file("zero.png"));
    fs::create_directory(dir_.file("folder.png"));
    for (const char* name : {"fifo.png", "zero.png", "folder.png"}) {
        const auto start = std::chrono::steady_clock::now();
        const auto r = cli("convert " + quoted(video) + " -o " + quoted(dir_.file("o.gif")) +
                           " --watermark " + quoted(dir_.file(name)) + " -q");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << name;
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find(std::string(name) + "\": it is not a regular file"), std::string::npos)
            << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_.file("o.gif")));
}

TEST_F(CliLimits, PingPongKeepsMemoryFlatForAnyLength) {
    // 1080p at 100 %: each picture of the way forward is 6.2 MB, so keeping
    // them in memory would grow the peak with the clip's length.
    const std::string video = makeClip(dir_, "hd.mp4", "testsrc2=s=1920x1080:r=5:d=16",
                                       "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    auto peak = [&](int seconds, bool pingPong) {
        const test::Measured m =
            test::runMeasured(std::string(LUMAROLL_CLI) + " convert " + quoted(video) + " -o " +
                              quoted(dir_.file("pp.gif")) + " --end " + std::to_string(seconds) +
                              " --scale 100 --sample 2 --colors 32 --threads 2 -q" +
                              (pingPong ? " --ping-pong" : ""));
        EXPECT_EQ(m.status, 0);
        return m.peakKiB;
    };
    const long plain16 = peak(16, false);
    const long pingPong4 = peak(4, true);
    const long pingPong16 = peak(16, true);
    RecordProperty("peak_kib_plain_16s", std::to_string(plain16));
    RecordProperty("peak_kib_ping_pong_4s", std::to_string(pingPong4));
    RecordProperty("peak_kib_ping_pong_16s", std::to_string(pingPong16));
    EXPECT_LE(pingPong16, plain16 * 3 / 2) << pingPong16 << " KiB against " << plain16;
    EXPECT_LE(pingPong16, pingPong4 * 5 / 4)
        << "grows with the clip: " << pingPong4 << " KiB at 4 s";
}

TEST_F(CliLimits, AConversionLargerThanTheMachineIsRefused) {
    // A 4K video at 499 % with 64 workers: far more memory than the machine.
    const std::string video = makeClip(dir_, "uhd.mp4", "testsrc2=s=3840x2160:r=25:d=0.12",
                                       "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    const auto r = cli("convert " + quoted(video) + " -o " + quoted(dir_.file("huge.gif")) +
                       " --scale 499 --threads 64 -q");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("more than this computer has"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_.file("huge.gif")));
}

TEST_F(CliLimits, EverySizeFitEnds) {
    // Small, thin and tall videos, where the size rule holds a side at 10
    // pixels and no smaller scale exists; the watchdog ends a fit that loops.
    struct Case {
        std::string name;
        std::string source;
        std::string limit;
        std::uintmax_t bytes;
    };
    const std::array cases = {
        Case{"small.mp4", "testsrc2=s=160x90:r=25:d=10", "20K", 20000},
        Case{"thin.mp4", "testsrc2=s=4000x16:r=25:d=2", "20K", 20000},
        Case{"tall.mp4", "testsrc2=s=16x2000:r=25:d=2", "5K", 5000},
        Case{"tiny.mp4", "testsrc2=s=112x80:r=10:d=3", "3K", 3000},
        Case{"never.mp4", "testsrc2=s=160x90:r=25:d=2", "200", 200},
    };
    for (const Case& c : cases) {
        const std::string video = makeClip(dir_, c.name, c.source);
        const std::string gif = dir_.file(c.name + ".gif");
        const int status = test::runCommand("timeout 120 " + std::string(LUMAROLL_CLI) +
                                            " convert " + quoted(video) + " -o " + quoted(gif) +
                                            " --max-size " + c.limit + " -q");
        ASSERT_NE(status, 124) << c.name << ": the fit did not end";
        if (status == 0) {
            EXPECT_LE(fs::file_size(gif), c.bytes) << c.name;
        } else {
            EXPECT_EQ(status, 1) << c.name;
            EXPECT_FALSE(fs::exists(gif)) << c.name;
        }
    }
}

TEST_F(CliLimits, TheEstimateCountsFramesFromThePicturesTimes) {
    // 2 s bursts at 30 fps every 10 s, and three pictures with a 3-hour
    // jump: the GIF holds far fewer frames than the rate suggests.
    struct Case {
        std::string name;
        std::string source;
        std::string filter;
    };
    const std::array cases = {
        Case{"bursts.mp4", "testsrc2=s=320x180:r=30:d=52",
             "select='lt(mod(t,10),2)',setpts='(floor(N/60)*10+mod(N,60)/30)/TB'"},
        Case{"jump.mp4", "testsrc2=s=160x120:r=1:d=3", "setpts='if(eq(N,2),10800,N)/TB'"},
        Case{"steady.mp4", "testsrc2=s=320x180:r=25:d=8", "null"},
        Case{"101.mp4", "testsrc2=s=320x180:r=25:d=4.04", "null"},
    };
    for (const Case& c : cases) {
        const std::string video = makeClip(
            dir_, c.name, c.source,
            "-vf \"" + c.filter + "\" -fps_mode passthrough -c:v libx264 -pix_fmt yuv420p");
        const auto estimate = cli("estimate " + quoted(video) + " --json");
        ASSERT_EQ(estimate.status, 0) << c.name << ": " << estimate.err;
        const std::string gif = dir_.file(c.name + ".gif");
        ASSERT_EQ(cli("convert " + quoted(video) + " -o " + quoted(gif) + " -q").status, 0);
        const auto number = [&](const std::string& key) {
            const auto at = estimate.out.find("\"" + key + "\": ");
            return std::stod(estimate.out.substr(at + key.size() + 4));
        };
        std::string framesOut;
        test::runCommand("ffprobe -v error -count_frames -show_entries stream=nb_read_frames "
                         "-of csv=p=0 " +
                             quoted(gif),
                         &framesOut);
        EXPECT_EQ(number("frames"), std::stod(framesOut)) << c.name;
        const auto bytes = static_cast<double>(fs::file_size(gif));
        EXPECT_LE(std::abs(number("bytes") - bytes), number("relative_error") * number("bytes"))
            << c.name << ": " << estimate.out << " against " << bytes;
    }
}

TEST_F(CliLimits, AFitFailsAtOnceWhereTheTargetCannotBeWritten) {
    const std::string video = makeClip(dir_, "v.mp4", "testsrc2=s=320x240:r=25:d=4");
    const auto r =
        cli("convert " + quoted(video) + " -o /nonexistent-lumaroll/x.gif --max-size 50K");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Cannot create file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("estimate with"), std::string::npos) << "no work before the check";
}

} // namespace
} // namespace lumaroll
