#include "convert/output/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace lumaroll {

namespace {

constexpr const char* kMarker = ".lumaroll-";
constexpr std::size_t kMarkerSize = 10;
constexpr std::size_t kRandomSize = 6;
// The extended attribute that makes a named temporary file ours; its value
// names the file's own device and inode, so a copy of it is not ours.
constexpr const char* kMarkAttribute = "user.lumaroll.temporary";
constexpr int kNameTries = 100;
constexpr int kMaxLinkHops = 40;

std::runtime_error fileError(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " \"" + path + "\": " + std::strerror(errno));
}

// The file a chain of symbolic links at the target ends in (which need not
// exist yet), so that the link stays a link and the file behind it gets the
// bytes.
std::string resolvedTarget(const std::string& target) {
    std::filesystem::path path(target);
    std::error_code error;
    for (int hop = 0; hop < kMaxLinkHops && std::filesystem::is_symlink(path, error); ++hop) {
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) {
            break;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path.string();
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::string randomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string suffix(kRandomSize, ' ');
    for (char& c : suffix) {
        c = kLetters[pick(generator)];
    }
    return suffix;
}

// A fresh temporary name in the target's folder: ".NAME.lumaroll-XXXXXX", or
// a short ".lumaroll-XXXXXX" where the long one would pass the folder's name
// limit.
std::string temporaryName(const std::filesystem::path& path) {
    const std::filesystem::path folder = folderOf(path);
    const std::string random = randomSuffix();
    const std::string name = "." + path.filename().string() + kMarker + random;
    long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) {
        limit = 255;
    }
    const bool fits = static_cast<long>(name.size()) <= limit;
    return (folder / (fits ? name : std::string(kMarker) + random)).string();
}

std::string markOf(const struct stat& info) {
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// Marks an open temporary file as ours. Where the filesystem keeps no
// extended attributes the file stays unmarked, and a leftover of it is
// never removed.
void markOurs(int fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0) {
        const std::string mark = markOf(info);
        fsetxattr(fd, kMarkAttribute, mark.data(), mark.size(), 0);
    }
}

bool isMarkedOurs(int fd, const struct stat& info) {
    char value[64] = {};
    const ssize_t size = fgetxattr(fd, kMarkAttribute, value, sizeof(value) - 1);
    return size > 0 && std::string(value, static_cast<std::size_t>(size)) == markOf(info);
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

// Removes one file when it is provably the leftover of a writer of ours
// that died: our mark on it, our owner, and no living writer's lock.
bool removeIfLeftover(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    bool removed = false;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        isMarkedOurs(fd, info) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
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

AtomicFile::AtomicFile(const std::string& target, Temporary temporary)
    : target_(resolvedTarget(target)), displayName_(target) {
    RemoveLeftoverTemporaryFiles(folderOf(target_).string());
    if (temporary == Temporary::Named || !createUnnamed()) {
        createNamed();
    }
    // An existing target keeps its permissions (without set-ID bits, which
    // are not ours to hand on); a new one gets what the umask allows, as the
    // creation above applied it.
    struct stat existing {};
    if (stat(target_.c_str(), &existing) == 0) {
        fchmod(fd_, existing.st_mode & 0777);
    }
    stream_ = std::make_unique<DescriptorStream>(fd_, displayName_);
}

// An unnamed file in the target's folder; false where the filesystem (or
// the missing /proc, through which it is named at the end) has none.
bool AtomicFile::createUnnamed() {
    if (access("/proc/self/fd", X_OK) != 0) {
        return false;
    }
    const std::string folder = folderOf(target_).string();
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            return false;
        }
        throw fileError("Cannot create file", displayName_);
    }
    fd_ = fd;
    flock(fd_, LOCK_EX | LOCK_NB);
    return true;
}

void AtomicFile::createNamed() {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string name = temporaryName(target_);
        const int fd =
            open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temporary_ = std::move(name);
            // Locked before it is marked: a marked file without a lock is a
            // dead writer's.
            flock(fd_, LOCK_EX | LOCK_NB);
            markOurs(fd_);
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw fileError("Cannot create file", displayName_);
}

// Links the unnamed file under a fresh temporary name, marked first, so
// that a crash before the rename leaves a leftover that is provably ours.
void AtomicFile::giveNameForRename() {
    markOurs(fd_);
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string name = temporaryName(target_);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = std::move(name);
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw fileError("Cannot write file", displayName_);
}

AtomicFile::~AtomicFile() {
    if (!committed_ && !temporary_.empty()) {
        unlink(temporary_.c_str());
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}

void AtomicFile::Commit() {
    stream_->flush();
    if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        throw fileError("Cannot write file", displayName_);
    }
    if (temporary_.empty()) {
        giveNameForRename();
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw fileError("Cannot write file", displayName_);
    }
    committed_ = true;
    // The finished file is the user's: it no longer carries our mark.
    fremovexattr(fd_, kMarkAttribute);
    syncFolder(folderOf(std::filesystem::path(target_)));
}

void WriteFileWhole(const std::string& target, const std::vector<std::uint8_t>& bytes) {
    AtomicFile file(target);
    file.stream().write(bytes.data(), bytes.size());
    file.Commit();
}

} // namespace lumaroll
