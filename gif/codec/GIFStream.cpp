/*
 * Supplies the adapter's default for each Stream operation: every one raises GIFException, so a
 * subclass overrides only what it supports.
 */
#include "gif/codec/GIFStream.h"

#include "gif/codec/GIFException.h"

namespace lumaroll {

namespace {
[[noreturn]] void invalidOperation() {
    throw GIFException("Invalid stream operation");
}
} // namespace

std::size_t TGIFStream::read(void*, std::size_t) {
    invalidOperation();
}

void TGIFStream::write(const void*, std::size_t) {
    invalidOperation();
}

std::int64_t TGIFStream::seek(std::int64_t, SeekOrigin) {
    invalidOperation();
}

} // namespace lumaroll
