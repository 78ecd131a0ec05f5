#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lumaroll {

namespace {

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

// A temporary name in the target's folder: ".NAME.XXXXXX", or a short
// ".lumaroll.XXXXXX" where the long one would pass the folder's name limit.
std::string temporaryPattern(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string name = "." + path.filename().string() + ".XXXXXX";
    long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) {
        limit = 255;
    }
    const bool fits = static_cast<long>(name.size()) <= limit;
    return (folder / (fits ? name : std::string(".lumaroll.XXXXXX"))).string();
}

} // namespace

AtomicFile::AtomicFile(const std::string& target) : target_(resolvedTarget(target)) {
    std::string pattern = temporaryPattern(std::filesystem::path(target_));
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw fileError("Cannot create file", target);
    }
    // Give the new file the permissions a plainly created file would get.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat existing {};
    const mode_t mode =
        stat(target_.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~mask;
    fchmod(fd, mode);
    close(fd);
    temporary_ = pattern;
    try {
        stream_ = std::make_unique<FileStream>(temporary_, FileStream::Mode::Create);
    } catch (...) {
        std::remove(temporary_.c_str());
        throw;
    }
}

AtomicFile::~AtomicFile() {
    if (!committed_) {
        stream_.reset();
        std::remove(temporary_.c_str());
    }
}

void AtomicFile::Commit() {
    stream_->close();
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw fileError("Cannot write file", target_);
    }
    committed_ = true;
}

void WriteFileWhole(const std::string& target, const std::vector<std::uint8_t>& bytes) {
    AtomicFile file(target);
    file.stream().write(bytes.data(), bytes.size());
    file.Commit();
}

} // namespace lumaroll
