// The atomic write: whole or nothing, synced, and the leftovers of writers
// that died removed by a later write to the same folder.
#include "convert/output/AtomicFile.h"

#include "support/Process.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

namespace lumaroll {
namespace {

namespace fs = std::filesystem;

using test::readFile;

void makeOld(const std::string& path) {
    const timeval old[2] = {{.tv_sec = 1000, .tv_usec = 0}, {.tv_sec = 1000, .tv_usec = 0}};
    ASSERT_EQ(utimes(path.c_str(), old), 0);
}

int countTemporaryFiles(const std::string& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        n += AtomicFile::IsTemporaryName(entry.path().filename().string()) ? 1 : 0;
    }
    return n;
}

TEST(AtomicFile, TemporaryNames) {
    struct Case {
        const char* name;
        bool ours;
    };
    for (const Case& c :
         {Case{".clip.gif.lumaroll-a1B2c3", true}, Case{".lumaroll-ZZZZZZ", true},
          Case{".Options.ini.lumaroll-000000", true},
          Case{"clip.gif.lumaroll-a1B2c3", false}, // not hidden
          Case{".clip.gif.a1B2c3", false},         // another program's
          Case{".clip.gif.lumaroll-a1B2c", false}, Case{".clip.gif.lumaroll-a1B2c!", false}}) {
        EXPECT_EQ(AtomicFile::IsTemporaryName(c.name), c.ours) << c.name;
    }
}

TEST(AtomicFile, AFailingWriteKeepsTheOldFileByteForByte) {
    test::TempDir dir;
    const std::string target = dir.file("Options.ini");
    std::ofstream(target) << "[GIF]\nScale=30\n";
    {
        const test::FullDisk full;
        EXPECT_THROW(WriteFileWhole(target, std::vector<std::uint8_t>(100000, 'x')),
                     std::runtime_error);
    }
    EXPECT_EQ(readFile(target), "[GIF]\nScale=30\n");
    EXPECT_EQ(countTemporaryFiles(dir.path()), 0);
}

TEST(AtomicFile, LeftoversOfDeadWritersAreRemovedLivingOnesKept) {
    test::TempDir dir;
    // Left by a writer killed with kill -9: our pattern, no lock, old.
    const std::string dead = dir.file(".clip.gif.lumaroll-Ab12Cd");
    std::ofstream(dead) << "GIF89a half";
    makeOld(dead);
    // Young leftovers wait (a writer may be between creating and locking).
    const std::string young = dir.file(".other.gif.lumaroll-Ef34Gh");
    std::ofstream(young) << "GIF89a";
    // Another program's temporary file and a file of the user's: untouched.
    const std::string foreign = dir.file(".clip.gif.Xy56Zw");
    std::ofstream(foreign) << "theirs";
    makeOld(foreign);
    const std::string users = dir.file("notes.lumaroll-Ab12Cd");
    std::ofstream(users) << "mine";
    makeOld(users);

    {
        // A writer still at work holds its lock: its file stays.
        AtomicFile living(dir.file("living.gif"));
        living.stream().write("GIF", 3);
        std::string livingName;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".living.gif", 0) == 0) {
                livingName = entry.path().string();
            }
        }
        ASSERT_FALSE(livingName.empty());
        makeOld(livingName);

        WriteFileWhole(dir.file("clip.gif"), {'G', 'I', 'F'});
        EXPECT_FALSE(fs::exists(dead)) << "the dead writer's file is removed";
        EXPECT_TRUE(fs::exists(livingName)) << "a living writer's file is kept";
        living.Commit();
    }
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(users));
    EXPECT_EQ(readFile(dir.file("clip.gif")), "GIF");
    EXPECT_EQ(readFile(dir.file("living.gif")), "GIF");
}

TEST(AtomicFile, ALeftoverOfAKilledProcessGoesWithTheNextSave) {
    // A real writer process killed midway (its lock dies with it).
    test::TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile file(dir.file("killed.gif"));
        file.stream().write("GIF89a", 6);
        pause();
        _exit(0);
    }
    for (int i = 0; i < 500 && countTemporaryFiles(dir.path()) == 0; ++i) {
        usleep(10000);
    }
    ASSERT_EQ(countTemporaryFiles(dir.path()), 1);
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        makeOld(entry.path().string());
    }
    EXPECT_EQ(RemoveLeftoverTemporaryFiles(dir.path()), 0) << "held while the writer lives";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    WriteFileWhole(dir.file("killed.gif"), {'G'});
    EXPECT_EQ(countTemporaryFiles(dir.path()), 0);
    EXPECT_EQ(readFile(dir.file("killed.gif")), "G");
}

} // namespace
} // namespace lumaroll
