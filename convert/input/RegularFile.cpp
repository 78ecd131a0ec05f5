/*
 * Opens and reads regular files under a size cap. OpenRegularFile opens without blocking, rejects
 * anything that is not a regular file or is larger than allowed, then turns blocking back on and
 * hands the descriptor to the caller's UniqueFd. ReadRegularFile reads through it and enforces the
 * cap on the bytes actually read. UniqueFd closes the descriptor it still owns.
 */
#include "convert/input/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumaroll {

const char* FileProblemText(FileProblem problem) {
    switch (problem) {
    case FileProblem::Missing:
        return "it does not exist.";
    case FileProblem::NotRegular:
        return "it is not a regular file (a folder, a pipe or a device).";
    case FileProblem::TooLarge:
        return "it is too large.";
    case FileProblem::Unreadable:
        return "it can not be read.";
    default:
        return "";
    }
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        // release leaves other at -1, so its destructor will not close the moved descriptor.
        fd_ = other.release();
    }
    return *this;
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

FileProblem OpenRegularFile(const std::string& path, std::int64_t maxBytes, UniqueFd& fd) {
    // O_NONBLOCK keeps open from hanging on a pipe that has no writer.
    UniqueFd opened(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (opened.get() < 0) {
        // ENOTDIR means a component of the path is not a folder, which also counts as missing.
        return errno == ENOENT || errno == ENOTDIR ? FileProblem::Missing : FileProblem::Unreadable;
    }
    struct stat info {};
    if (fstat(opened.get(), &info) != 0) {
        return FileProblem::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        return FileProblem::NotRegular;
    }
    if (info.st_size > maxBytes) {
        return FileProblem::TooLarge;
    }
    const int flags = fcntl(opened.get(), F_GETFL);
    if (flags >= 0) {
        // Reads should block from here on; if this fcntl fails, it is ignored.
        fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    fd = std::move(opened);
    return FileProblem::None;
}

FileProblem ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    UniqueFd fd;
    // The size is checked again as the bytes come: a file may grow, and
    // some say they are empty while they hold bytes.
    if (const FileProblem problem = OpenRegularFile(path, INT64_MAX, fd);
        problem != FileProblem::None) {
        return problem;
    }
    char chunk[1 << 16];
    while (bytes.size() <= maxBytes) {
        // At most maxBytes + 1 bytes are read in total. With maxBytes 10, an eleventh byte ends
        // the loop and shows the file is over the cap.
        const std::size_t want = std::min(sizeof(chunk), maxBytes + 1 - bytes.size());
        const ssize_t got = read(fd.get(), chunk, want);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            bytes.clear();
            return FileProblem::Unreadable;
        }
        if (got == 0) {
            return FileProblem::None;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    // The first maxBytes bytes are kept, and the result is TooLarge.
    bytes.resize(maxBytes);
    return FileProblem::TooLarge;
}

} // namespace lumaroll
