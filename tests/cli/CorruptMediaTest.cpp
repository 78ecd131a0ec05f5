// Damaged videos through lumaroll-cli: cut and bit-flipped copies of real
// clips (made at test time from a fixed seed) go through info and convert.
// Each run must end, within its time limit, with 0 or 1: no crash, no
// sanitizer report, no hang, and no file left behind but a whole GIF. In
// the sanitizer build the program under test carries the sanitizers too.
#include "support/FfmpegTools.h"
#include "support/Process.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace lumaroll {
namespace {

namespace fs = std::filesystem;

using test::readFile;

// The damaged copies of one clip: cut at a tenth, a half and nine tenths,
// and three copies with bytes flipped past the first kilobyte.
std::vector<std::pair<std::string, std::string>> damagedCopies(const std::string& bytes,
                                                               std::mt19937& random) {
    std::vector<std::pair<std::string, std::string>> copies;
    for (int tenth : {1, 5, 9}) {
        copies.emplace_back("cut" + std::to_string(tenth),
                            bytes.substr(0, bytes.size() * tenth / 10));
    }
    for (int k = 0; k < 3; ++k) {
        std::string flipped = bytes;
        std::uniform_int_distribution<std::size_t> where(
            std::min<std::size_t>(1024, bytes.size() - 1), bytes.size() - 1);
        for (int n = 0; n < 24; ++n) {
            flipped[where(random)] ^= static_cast<char>(1 << (random() % 8));
        }
        copies.emplace_back("flip" + std::to_string(k), flipped);
    }
    return copies;
}

TEST(CorruptMedia, InfoAndConvertEndCleanly) {
    const std::string media = test::mediaDir();
    if (media.empty()) {
        GTEST_SKIP() << "the shared media folder is not there";
    }
    std::mt19937 random(2026);
    for (const char* name : {"vp6_112x80_10fps.flv", "mpeg4_xvid_320x240_25fps_mp3.avi",
                             "h264_400x170_24fps_aac_nonzero_start.ts", "vp9_512x288_25fps.webm",
                             "h264_640x360_fps179over6_40s.mp4"}) {
        const std::string bytes = readFile(media + "/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        const std::string extension = fs::path(name).extension().string();
        for (const auto& [kind, damaged] : damagedCopies(bytes, random)) {
            test::TempDir dir;
            const std::string video = dir.file("v" + extension);
            std::ofstream(video, std::ios::binary) << damaged;
            const std::string what = std::string(name) + " " + kind;
            const std::string cli = std::string("timeout -s KILL 120 ") + LUMAROLL_CLI;
            const int info = test::runCommand(cli + " info '" + video + "' >/dev/null 2>&1");
            EXPECT_TRUE(info == 0 || info == 1) << what << ": info ended with " << info;
            const int convert =
                test::runCommand(cli + " convert '" + video + "' -o '" + dir.file("out.gif") +
                                 "' --end 3 --scale 25 -q >/dev/null 2>&1");
            EXPECT_TRUE(convert == 0 || convert == 1) << what << ": convert ended with " << convert;
            for (const auto& entry : fs::directory_iterator(dir.path())) {
                const std::string file = entry.path().filename().string();
                EXPECT_TRUE(file == fs::path(video).filename().string() ||
                            (file == "out.gif" && convert == 0))
                    << what << ": left " << file;
            }
            if (convert == 0) {
                EXPECT_EQ(readFile(dir.file("out.gif")).substr(0, 6), "GIF89a") << what;
            }
        }
    }
}

} // namespace
} // namespace lumaroll
