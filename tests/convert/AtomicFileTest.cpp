// The atomic write: whole or nothing, synced, through links, and only the
// provable leftovers of our own writers that died removed by a later write
// to the same folder.
#include "convert/output/AtomicFile.h"

#include "support/Process.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace lumaroll {
namespace {

namespace fs = std::filesystem;

using test::readFile;
using Temporary = AtomicFile::Temporary;

// Both the access and the modification time are set to 1000 s after the epoch, so the file looks
// long untouched. ASSERT_EQ in a void helper only returns from this helper on failure; the calling
// test goes on.
void makeOld(const std::string& path) {
    const timeval old[2] = {{.tv_sec = 1000, .tv_usec = 0}, {.tv_sec = 1000, .tv_usec = 0}};
    ASSERT_EQ(utimes(path.c_str(), old), 0);
}

// Only the folder's own entries are scanned, not subfolders. The full path is returned for each
// name that AtomicFile::IsTemporaryName accepts, so callers can count them or read their names.
std::vector<std::string> temporaryFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (AtomicFile::IsTemporaryName(entry.path().filename().string())) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Probes by creating a file and setting a user.* extended attribute on it. The probe is removed
// whether or not the attribute held, so the folder is left empty for the test that asks.
bool folderKeepsUserAttributes(const std::string& folder) {
    const std::string probe = folder + "/attribute-probe";
    std::ofstream(probe) << "x";
    const bool kept = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return kept;
}

// A writer in a child process that is killed with SIGKILL midway.
void killWriterMidway(const std::string& target, Temporary temporary) {
    // The pipe makes the parent wait until the child has opened the AtomicFile and written into
    // it, so the kill always lands while a write is open.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Child: after signalling readiness it sits in pause() until SIGKILL ends it, so AtomicFile's
    // destructor never runs in it.
    if (child == 0) {
        AtomicFile file(target, temporary);
        file.stream().write("GIF89a", 6);
        (void)!write(ready[1], "r", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child's single byte arrives.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    // While the writer is alive, its temporary must not count as a leftover: zero files removed.
    EXPECT_EQ(RemoveLeftoverTemporaryFiles(fs::path(target).parent_path()), 0)
        << "held while the writer lives";
    // waitpid reaps the child, so the writer is surely gone before the caller looks at the folder.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// The cases accept a hidden name ending in ".lumaroll-" and six letters or digits, with or without
// a base name before it. They reject a visible name, a missing ".lumaroll-", five characters, and
// a non-alphanumeric sixth one.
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

// Run for both kinds of temporary. A write of 100000 bytes under FullDisk must throw a message
// that starts with the target's quoted path, keep the old contents byte for byte, and leave no
// temporary.
TEST(AtomicFile, AFailingWriteKeepsTheOldFileAndNamesTheTarget) {
    for (const Temporary temporary : {Temporary::Unnamed, Temporary::Named}) {
        test::TempDir dir;
        const std::string target = dir.file("Options.ini");
        std::ofstream(target) << "[GIF]\nScale=30\n";
        std::string message;
        try {
            const test::FullDisk full;
            AtomicFile file(target, temporary);
            file.stream().write(std::string(100000, 'x').data(), 100000);
            file.Commit();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message.rfind("Cannot write file \"" + target + "\": ", 0), 0u) << message;
        EXPECT_EQ(readFile(target), "[GIF]\nScale=30\n");
        EXPECT_TRUE(temporaryFiles(dir.path()).empty());
    }
}

// Every file here is old and has no live writer, yet none may be removed. Some match
// IsTemporaryName exactly, so the name alone must never be enough.
TEST(AtomicFile, UserFilesAreNeverRemovedForTheirNames) {
    test::TempDir dir;
    // Old, unlocked, the user's own: every near miss of our pattern, the
    // pattern itself, and a copy of a leftover (its mark names another file).
    const std::vector<std::string> names = {".lumaroll-backup",
                                            ".clip.gif.lumaroll-draft2",
                                            ".notes.lumaroll-config",
                                            ".clip.gif.lumaroll-Ab12Cd",
                                            ".Options.ini.lumaroll-000000",
                                            ".lumaroll-ZZZZZZ",
                                            "notes.lumaroll-Ab12Cd",
                                            ".clip.gif.Xy56Zw"};
    for (const std::string& name : names) {
        std::ofstream(dir.file(name)) << "mine";
        makeOld(dir.file(name));
    }
    // This copy has the name pattern and a mark; the test's comment says the mark names another
    // file, and it must survive too.
    const std::string copied = dir.file(".copy.gif.lumaroll-Cp12Cp");
    std::ofstream(copied) << "a copy";
    setxattr(copied.c_str(), "user.lumaroll.temporary", "1:2", 3, 0);
    makeOld(copied);

    // Two writes into the same folder give any leftover cleanup two chances to act.
    WriteFileWhole(dir.file("out.gif"), {'G', 'I', 'F'});
    WriteFileWhole(dir.file("Options.ini"), {'[', ']'});
    for (const std::string& name : names) {
        EXPECT_EQ(readFile(dir.file(name)), "mine") << name;
    }
    EXPECT_EQ(readFile(copied), "a copy");
    EXPECT_EQ(readFile(dir.file("out.gif")), "GIF");
}

// An unnamed temporary needs no cleanup, so the folder must be empty once the killed writer is
// reaped.
TEST(AtomicFile, AKilledWriterLeavesNothingOrAProvableLeftover) {
    {
        // An unnamed temporary file dies with its writer.
        test::TempDir dir;
        killWriterMidway(dir.file("killed.gif"), Temporary::Unnamed);
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
    test::TempDir dir;
    // The named case needs the extended-attribute mark, so it is skipped where the filesystem
    // cannot store one.
    if (!folderKeepsUserAttributes(dir.path())) {
        GTEST_SKIP() << "the temporary folder's filesystem keeps no extended attributes";
    }
    // A named one stays, marked, until the next save into the folder.
    killWriterMidway(dir.file("killed.gif"), Temporary::Named);
    ASSERT_EQ(temporaryFiles(dir.path()).size(), 1u);
    {
        // A second writer stays open while WriteFileWhole runs. Only the dead writer's temporary
        // may go, which the count of one and the ".living.gif" prefix check.
        AtomicFile living(dir.file("living.gif"), Temporary::Named);
        living.stream().write("GIF", 3);
        WriteFileWhole(dir.file("killed.gif"), {'G'});
        const auto left = temporaryFiles(dir.path());
        ASSERT_EQ(left.size(), 1u) << "the dead writer's file is removed, the living one's kept";
        EXPECT_EQ(fs::path(left[0]).filename().string().rfind(".living.gif", 0), 0u);
        // After Commit no temporary remains. With a null buffer, getxattr returns -1 when the
        // attribute is absent.
        living.Commit();
    }
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
    EXPECT_EQ(readFile(dir.file("killed.gif")), "G");
    EXPECT_EQ(readFile(dir.file("living.gif")), "GIF");
    EXPECT_EQ(getxattr(dir.file("living.gif").c_str(), "user.lumaroll.temporary", nullptr, 0), -1)
        << "the finished file carries no mark";
}

// The dangling link points at real/new.gif, which the write must create. second.gif reaches
// real/old.gif through first.gif, and all three links must still be links afterwards.
TEST(AtomicFile, ALinkAsTargetStaysALinkAndItsFileIsWritten) {
    test::TempDir dir;
    fs::create_directory(dir.file("real"));
    // A dangling link (its file made by the write) and a chain of two links.
    fs::create_symlink("real/new.gif", dir.file("dangling.gif"));
    std::ofstream(dir.file("real/old.gif")) << "old";
    fs::create_symlink("real/old.gif", dir.file("first.gif"));
    fs::create_symlink("first.gif", dir.file("second.gif"));
    WriteFileWhole(dir.file("dangling.gif"), {'A'});
    WriteFileWhole(dir.file("second.gif"), {'B'});
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling.gif")));
    EXPECT_TRUE(fs::is_symlink(dir.file("second.gif")));
    EXPECT_TRUE(fs::is_symlink(dir.file("first.gif")));
    EXPECT_EQ(readFile(dir.file("real/new.gif")), "A");
    EXPECT_EQ(readFile(dir.file("real/old.gif")), "B");
}

// Permission bits survive the replace, including read-only 0444, while the set-user-id (04000) and
// set-group-id (02000) bits are dropped.
TEST(AtomicFile, AReplacedFileKeepsItsPermissionsWithoutSetIdBits) {
    struct Case {
        mode_t before;
        mode_t after;
    };
    for (const Case c :
         {Case{0444, 0444}, Case{0640, 0640}, Case{04755, 0755}, Case{02775, 0775}}) {
        test::TempDir dir;
        const std::string target = dir.file("clip.gif");
        std::ofstream(target) << "old";
        ASSERT_EQ(chmod(target.c_str(), c.before), 0);
        WriteFileWhole(target, {'N'});
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
        EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << c.before;
        EXPECT_EQ(readFile(target), "N");
    }
}

// Walks this process's open descriptors through /proc/self/fd. Any descriptor whose target lies in
// the test folder must carry FD_CLOEXEC.
TEST(AtomicFile, TheTemporaryDescriptorIsNotInheritedByChildren) {
    test::TempDir dir;
    AtomicFile file(dir.file("clip.gif"));
    file.stream().write("GIF", 3);
    int inherited = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        // The error_code overload keeps read_symlink from throwing on an entry that has vanished,
        // such as the iterator's own descriptor.
        std::error_code error;
        const std::string name = fs::read_symlink(entry.path(), error).string();
        // find(...) == 0 means the target path starts with the folder's path.
        if (name.find(dir.path()) == 0) {
            const int fd = std::stoi(entry.path().filename().string());
            inherited += (fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(inherited, 0);
}

} // namespace
} // namespace lumaroll
