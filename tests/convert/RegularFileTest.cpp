// Files the program reads from outside: only regular files, never a wait on
// a pipe, never more than the reader's limit.
#include "convert/input/RegularFile.h"

#include "support/Process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumaroll {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, OnlyRegularFilesAreReadAndNothingWaits) {
    test::TempDir dir;
    std::ofstream(dir.file("plain.ini")) << "[GIF]\nScale=30\n";
    std::ofstream(dir.file("long.ini")) << std::string(5000, 'x');
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder"));
    fs::create_symlink("/dev/zero", dir.file("zero"));
    fs::create_symlink("fifo", dir.file("to-fifo"));
    struct Case {
        std::string name;
        FileProblem problem;
        std::size_t bytes;
    };
    for (const Case& c :
         {Case{"plain.ini", FileProblem::None, 15}, Case{"long.ini", FileProblem::TooLarge, 4096},
          Case{"fifo", FileProblem::NotRegular, 0}, Case{"to-fifo", FileProblem::NotRegular, 0},
          Case{"folder", FileProblem::NotRegular, 0}, Case{"zero", FileProblem::NotRegular, 0},
          Case{"missing", FileProblem::Missing, 0}}) {
        const auto start = std::chrono::steady_clock::now();
        std::string bytes;
        EXPECT_EQ(ReadRegularFile(dir.file(c.name), 4096, bytes), c.problem) << c.name;
        EXPECT_EQ(bytes.size(), c.bytes) << c.name;
        UniqueFd fd;
        const FileProblem opened = OpenRegularFile(dir.file(c.name), 4096, fd);
        EXPECT_EQ(opened, c.problem) << c.name;
        EXPECT_EQ(fd.get() >= 0, opened == FileProblem::None) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
    }
    // A file whose size says nothing (as in /proc) is still read only so far.
    std::string bytes;
    EXPECT_EQ(ReadRegularFile("/proc/self/maps", 10, bytes), FileProblem::TooLarge);
    EXPECT_EQ(bytes.size(), 10u);
}

} // namespace
} // namespace lumaroll
