#include "convert/output/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumaroll {

namespace {

constexpr const char* kMarker = ".lumaroll-";
constexpr std::size_t kMarkerSize = 10;
constexpr std::size_t kRandomSize = 6;

std::runtime_error fileError(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " \"" + path + "\": " + std::strerror(errno));
}

// The target itself, or the file a symbolic link at the target names, so
// that the link stays a link and the file behind it gets the bytes.
std::string resolvedTarget(const std::string& target) {
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        const std::filesystem::path real = std::filesystem::weakly_canonical(target, error);
        if (!error) {
            return real.string();
        }
    }
    return target;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// A temporary name in the target's folder: ".NAME.lumaroll-XXXXXX", or a
// short ".lumaroll-XXXXXX" where the long one would pass the folder's name
// limit.
std::string temporaryPattern(const std::filesystem::path& path) {
    const std::filesystem::path folder = folderOf(path);
    const std::string random(kRandomSize, 'X');
    const std::string name = "." + path.filename().string() + kMarker + random;
    long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) {
        limit = 255;
    }
    const bool fits = static_cast<long>(name.size()) <= limit;
    return (folder / (fits ? name : std::string(kMarker) + random)).string();
}

// Syncs a folder so that a rename in it survives a crash. Some filesystems
// cannot sync folders (EINVAL); their renames are then as durable as they get.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Removes one file of the temporary pattern when no living writer holds
// its lock and it is old enough; true when it was removed.
bool removeIfLeftover(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    bool removed = false;
    struct stat info {};
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        now - info.st_mtime >= AtomicFile::kLeftoverAgeSeconds &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Still the same file under that name (nobody renamed it meanwhile).
        struct stat named {};
        if (lstat(file.c_str(), &named) == 0 && named.st_ino == info.st_ino &&
            named.st_dev == info.st_dev) {
            removed = unlink(file.c_str()) == 0;
        }
    }
    close(fd);
    return removed;
}

} // namespace

bool AtomicFile::IsTemporaryName(const std::string& name) {
    const std::size_t tail = kMarkerSize + kRandomSize;
    if (name.size() < tail || name.front() != '.' ||
        name.compare(name.size() - tail, kMarkerSize, kMarker) != 0) {
        return false;
    }
    for (std::size_t i = name.size() - kRandomSize; i < name.size(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
            return false;
        }
    }
    return true;
}

int RemoveLeftoverTemporaryFiles(const std::string& folder) {
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (AtomicFile::IsTemporaryName(it->path().filename().string()) &&
            removeIfLeftover(it->path())) {
            ++removed;
        }
    }
    return removed;
}

AtomicFile::AtomicFile(const std::string& target) : target_(resolvedTarget(target)) {
    const std::filesystem::path path(target_);
    RemoveLeftoverTemporaryFiles(folderOf(path).string());
    std::string pattern = temporaryPattern(path);
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        throw fileError("Cannot create file", target);
    }
    // Held until the writer is done: a living writer's file is never taken
    // for a leftover.
    flock(fd, LOCK_EX | LOCK_NB);
    // Give the new file the permissions a plainly created file would get.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat existing {};
    const mode_t mode =
        stat(target_.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~mask;
    fchmod(fd, mode);
    lockFd_ = fd;
    temporary_ = pattern;
    try {
        stream_ = std::make_unique<FileStream>(temporary_, FileStream::Mode::Create);
    } catch (...) {
        std::remove(temporary_.c_str());
        close(lockFd_);
        throw;
    }
}

AtomicFile::~AtomicFile() {
    if (!committed_) {
        stream_.reset();
        std::remove(temporary_.c_str());
    }
    if (lockFd_ >= 0) {
        close(lockFd_);
    }
}

void AtomicFile::Commit() {
    stream_->close();
    // fsync covers the file's data whichever descriptor wrote it.
    if (fsync(lockFd_) != 0 && errno != EINVAL && errno != EROFS) {
        throw fileError("Cannot write file", target_);
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw fileError("Cannot write file", target_);
    }
    committed_ = true;
    syncFolder(folderOf(std::filesystem::path(target_)));
}

void WriteFileWhole(const std::string& target, const std::vector<std::uint8_t>& bytes) {
    AtomicFile file(target);
    file.stream().write(bytes.data(), bytes.size());
    file.Commit();
}

} // namespace lumaroll
