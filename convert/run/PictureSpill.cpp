/*
 * Keeps pictures in a temporary file instead of in memory. Append writes each picture's pixels
 * after the last one and records its offset, size and delay, and Read reads one back by index. The
 * file is opened on the first Append: unnamed where the folder allows it, else named and removed
 * at once. Clear forgets every entry and truncates the file, which stays open.
 */
#include "convert/run/PictureSpill.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace lumaroll {

namespace {

std::runtime_error spillError(const std::string& what) {
    return std::runtime_error(what + " \"" + PictureSpill::Folder() +
                              "\": " + std::strerror(errno));
}

} // namespace

std::string PictureSpill::Folder() {
    // An empty TMPDIR counts as unset.
    if (const char* folder = std::getenv("TMPDIR"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    // /var/tmp is chosen only when the process may write to it and enter it.
    return access("/var/tmp", W_OK | X_OK) == 0 ? "/var/tmp" : "/tmp";
}

void PictureSpill::open() {
    const std::string folder = Folder();
    // O_TMPFILE makes a file with no name in the folder, readable and writable by its owner only.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files there: a named one, unlinked at once.
        std::string name = folder + "/.lumaroll-spill-XXXXXX";
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            // Removing the name at once leaves only the descriptor, so the file goes when it is
            // closed.
            unlink(name.c_str());
        }
    }
    if (fd < 0) {
        throw spillError("Cannot create a temporary file in");
    }
    fd_ = UniqueFd(fd);
}

void PictureSpill::Append(const RgbImage& picture, std::uint16_t delay) {
    if (fd_.get() < 0) {
        open();
    }
    const std::size_t bytes = picture.byteCount();
    const auto* data = picture.pixels.data();
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t wrote = pwrite(fd_.get(), data + done, bytes - done,
                                     static_cast<off_t>(end_ + static_cast<std::int64_t>(done)));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            if (wrote == 0) {
                errno = ENOSPC;
            }
            throw spillError("Cannot write a temporary file in");
        }
        done += static_cast<std::size_t>(wrote);
    }
    // The entry is recorded only after every byte is written; a throw leaves entries_ and end_ as
    // they were.
    entries_.push_back({end_, picture.width, picture.height, delay});
    end_ += static_cast<std::int64_t>(bytes);
}

RgbImage PictureSpill::Read(std::size_t index) const {
    const Entry& entry = entries_.at(index);
    RgbImage picture;
    picture.resize(entry.width, entry.height);
    const std::size_t bytes = picture.byteCount();
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t got =
            pread(fd_.get(), picture.pixels.data() + done, bytes - done,
                  static_cast<off_t>(entry.offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Reading 0 bytes before the picture's end means the file is shorter than recorded.
            if (got == 0) {
                errno = EIO;
            }
            throw spillError("Cannot read a temporary file in");
        }
        done += static_cast<std::size_t>(got);
    }
    return picture;
}

void PictureSpill::Clear() {
    entries_.clear();
    end_ = 0;
    if (fd_.get() >= 0) {
        (void)ftruncate(fd_.get(), 0);
    }
}

} // namespace lumaroll
