#pragma once

#include "gif/codec/FileStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumaroll {

// Writes a file so that it appears whole or not at all: the bytes go to a
// temporary file in the same folder, which replaces the target only on
// Commit. Destroyed without Commit, the temporary file is removed and an
// existing target is left untouched.
//
// The temporary file is named ".NAME.lumaroll-XXXXXX" (".lumaroll-XXXXXX"
// where that would pass the folder's name limit) and holds an exclusive
// flock() for as long as its writer lives. A file of that pattern whose lock
// can be taken was left by a writer that died (a crash, kill -9): it is
// removed when a later AtomicFile is made in the same folder.
class AtomicFile {
public:
    // Raises when no file can be created in the target's folder.
    explicit AtomicFile(const std::string& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    Stream& stream() { return *stream_; }
    // Syncs the bytes to the disk, renames the temporary file over the
    // target and syncs the folder, so that after a crash the target holds
    // either the old bytes or the new ones, never an empty file.
    void Commit();

    // True for a name of the temporary files this class makes.
    static bool IsTemporaryName(const std::string& name);
    // Temporary files younger than this are never taken for leftovers, so
    // that a writer between creating its file and locking it is safe.
    static constexpr int kLeftoverAgeSeconds = 10;

private:
    std::string target_;
    std::string temporary_;
    std::unique_ptr<FileStream> stream_;
    int lockFd_ = -1; // the temporary file, open and locked while we live
    bool committed_ = false;
};

// Removes the leftover temporary files of dead writers in a folder (see
// AtomicFile); returns how many it removed. Never raises.
int RemoveLeftoverTemporaryFiles(const std::string& folder);

// Writes bytes made in memory to target so that they appear whole or not at
// all (through an AtomicFile); raises as AtomicFile does.
void WriteFileWhole(const std::string& target, const std::vector<std::uint8_t>& bytes);

} // namespace lumaroll
