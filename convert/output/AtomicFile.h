#pragma once

#include "convert/output/DescriptorStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumaroll {

// Writes a file so that it appears whole or not at all: the bytes go to a
// temporary file in the target's folder, which replaces the target only on
// Commit. Destroyed without Commit, the temporary file is gone and an
// existing target is left untouched. A symbolic link as target stays a link:
// the file it names (existing or not) gets the bytes.
//
// The temporary file is unnamed (O_TMPFILE) where the filesystem allows it,
// so that a writer that dies leaves nothing; it gets a name only for the
// moment of the final rename. Elsewhere it is a hidden file
// ".NAME.lumaroll-XXXXXX" (".lumaroll-XXXXXX" where that would pass the
// folder's name limit). Either way, while it has a name it carries a mark of
// its own (an extended attribute naming the file's device and inode, set
// after an exclusive flock() is taken), and only a file that has that mark,
// our name pattern, our owner and a free lock is ever taken for the leftover
// of a writer that died and removed by a later AtomicFile in that folder. A
// user's file is never removed for its name alone; where the filesystem
// keeps no extended attributes, leftovers are left in place.
class AtomicFile {
public:
    enum class Temporary {
        Unnamed, // an unnamed file where the filesystem has them, else Named
        Named,   // always a hidden, marked file beside the target
    };

    // Raises when no file can be created in the target's folder.
    explicit AtomicFile(const std::string& target, Temporary temporary = Temporary::Unnamed);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    Stream& stream() { return *stream_; }
    // Syncs the bytes to the disk, renames the temporary file over the
    // target and syncs the folder, so that after a crash the target holds
    // either the old bytes or the new ones, never an empty file.
    void Commit();

    // True for a name of the temporary files this class makes (the name
    // alone never makes a file ours; see the class comment).
    static bool IsTemporaryName(const std::string& name);

private:
    void createNamed();
    bool createUnnamed();
    void giveNameForRename();

    std::string target_;      // where the bytes go (a link at the target resolved)
    std::string displayName_; // the name the user gave, for messages
    std::string temporary_;   // the temporary file's name; empty while unnamed
    std::unique_ptr<DescriptorStream> stream_;
    int fd_ = -1; // the temporary file, open and locked while we live
    bool committed_ = false;
};

// Removes the leftover temporary files of dead writers in a folder (see
// AtomicFile); returns how many it removed. Never raises.
int RemoveLeftoverTemporaryFiles(const std::string& folder);

// Writes bytes made in memory to target so that they appear whole or not at
// all (through an AtomicFile); raises as AtomicFile does.
void WriteFileWhole(const std::string& target, const std::vector<std::uint8_t>& bytes);

} // namespace lumaroll
