#pragma once

#include "gif/codec/Stream.h"

namespace lumaroll {

// Adapter over an output stream. By itself it refuses every operation with
// GIFException "Invalid stream operation"; subclasses open up what they support.
class TGIFStream : public Stream {
public:
    explicit TGIFStream(Stream& target) : target_(target) {}

    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;

protected:
    Stream& target() { return target_; }

private:
    Stream& target_;
};

} // namespace lumaroll
