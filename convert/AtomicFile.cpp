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

} // namespace

AtomicFile::AtomicFile(const std::string& target) : target_(target) {
    const std::filesystem::path path(target);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw fileError("Cannot create file", target);
    }
    // Give the new file the permissions a plainly created file would get.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat existing {};
    const mode_t mode =
        stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~mask;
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

} // namespace lumaroll
