#pragma once

#include <cstdint>
#include <string>

namespace lumaroll {

// Why a file the program reads (a picture, settings, a language pack, a
// workspace) was not read.
enum class FileProblem {
    None,
    Missing,    // nothing of that name
    NotRegular, // a folder, a pipe (FIFO), a device, a socket
    TooLarge,   // over the reader's byte limit
    Unreadable, // no permission, or an error while reading
};

// The English words for a problem, as the end of a sentence that names the
// file ("... \"NAME\": it is not a regular file.").
const char* FileProblemText(FileProblem problem);

// An open file descriptor, closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    // Hands the descriptor over; this no longer closes it.
    int release();

private:
    int fd_ = -1;
};

// Opens a file for reading without ever waiting: it is opened non-blocking
// (a FIFO without a writer does not hold the caller), then checked to be a
// regular file of at most maxBytes. The descriptor is blocking again and
// close-on-exec.
FileProblem OpenRegularFile(const std::string& path, std::int64_t maxBytes, UniqueFd& fd);

// Reads a regular file (see OpenRegularFile) into bytes, at most maxBytes of
// it: a longer file (also one that grows while it is read, or a file whose
// size says nothing, as in /proc) gives its first maxBytes and TooLarge.
FileProblem ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

} // namespace lumaroll
