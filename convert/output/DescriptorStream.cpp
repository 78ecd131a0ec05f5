/*
 * Gives a borrowed descriptor a Stream whose writes collect in a 64 KiB buffer before writeAll
 * sends them on. Reads and most seeks flush first, so the kernel's position and the file's
 * contents match what callers wrote. A query of the current position instead adds the buffered
 * count. Failures raise with the display name and the system's error text.
 */
#include "convert/output/DescriptorStream.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace lumaroll {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::runtime_error fileError(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " \"" + path + "\": " + std::strerror(errno));
}

} // namespace

DescriptorStream::DescriptorStream(int fd, std::string displayName)
    : fd_(fd), displayName_(std::move(displayName)) {
    pending_.reserve(kBufferSize);
}

// Unwritten bytes are dropped: a stream destroyed without a flush belongs to
// a write that failed or was abandoned.
DescriptorStream::~DescriptorStream() = default;

// The buffer is emptied even when the write fails, so a later flush does not send the same bytes
// again after the error was raised.
void DescriptorStream::flush() {
    try {
        writeAll(pending_.data(), pending_.size());
    } catch (...) {
        pending_.clear();
        throw;
    }
    pending_.clear();
}

void DescriptorStream::writeAll(const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd_, data, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of zero bytes sets ENOSPC, so the message carries a reason rather than a
            // stale errno.
            if (written == 0) {
                errno = ENOSPC;
            }
            throw fileError("Cannot write file", displayName_);
        }
        data += written;
        count -= static_cast<std::size_t>(written);
    }
}

std::size_t DescriptorStream::read(void* buffer, std::size_t count) {
    // Flushing first lets the read see every byte written so far and start where the caller
    // expects.
    flush();
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t got = ::read(fd_, out + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw fileError("Cannot read file", displayName_);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void DescriptorStream::write(const void* buffer, std::size_t count) {
    const char* data = static_cast<const char*>(buffer);
    // With 60000 bytes pending and 10000 more, 70000 passes 65536, so the pending bytes go out
    // first, which keeps the order even when the new block then bypasses the buffer.
    if (pending_.size() + count > kBufferSize) {
        flush();
    }
    if (count >= kBufferSize) {
        writeAll(data, count);
        return;
    }
    pending_.insert(pending_.end(), data, data + count);
}

std::int64_t DescriptorStream::seek(std::int64_t offset, SeekOrigin origin) {
    if (origin == SeekOrigin::Current && offset == 0 && !pending_.empty()) {
        // The position alone, asked often while writing: no need to flush.
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        if (at < 0) {
            throw fileError("Cannot seek in file", displayName_);
        }
        // The kernel's position lies before the buffered bytes, so their count is added: 1000 in
        // the file plus 200 pending reports 1200.
        return at + static_cast<std::int64_t>(pending_.size());
    }
    flush();
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    const off_t at = ::lseek(fd_, offset, whence);
    if (at < 0) {
        throw fileError("Cannot seek in file", displayName_);
    }
    return at;
}

} // namespace lumaroll
