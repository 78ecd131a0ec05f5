/*
 * Wraps a C stdio FILE as a Stream, opened for binary reading or created for binary read-write,
 * and reports each failure as a runtime_error that names the path and the system error text.
 */
#include "gif/codec/FileStream.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace lumaroll {

namespace {

std::runtime_error fileError(const std::string& what, const std::string& path) {
    // errno is read here, so this must be built right after the failing stdio call.
    return std::runtime_error(what + " \"" + path + "\": " + std::strerror(errno));
}

} // namespace

FileStream::FileStream(const std::string& path, Mode mode) : path_(path) {
    // "w+b" creates or truncates the file and still allows reading back through the same handle.
    file_ = std::fopen(path.c_str(), mode == Mode::Read ? "rb" : "w+b");
    if (file_ == nullptr) {
        throw fileError(mode == Mode::Read ? "Cannot open file" : "Cannot create file", path);
    }
}

FileStream::~FileStream() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void FileStream::close() {
    if (file_ == nullptr) {
        return;
    }
    // file_ is cleared before fclose so that, even when fclose fails and this throws, the
    // destructor does not close the handle a second time.
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) {
        throw fileError("Cannot write file", path_);
    }
}

std::size_t FileStream::read(void* buffer, std::size_t count) {
    if (file_ == nullptr) {
        return 0;
    }
    return std::fread(buffer, 1, count, file_);
}

void FileStream::write(const void* buffer, std::size_t count) {
    if (file_ == nullptr || std::fwrite(buffer, 1, count, file_) != count) {
        throw fileError("Cannot write file", path_);
    }
}

std::int64_t FileStream::seek(std::int64_t offset, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    if (file_ == nullptr || std::fseek(file_, offset, whence) != 0) {
        throw fileError("Cannot seek in file", path_);
    }
    // Returns the new position counted from the start of the file.
    return std::ftell(file_);
}

} // namespace lumaroll
