#pragma once

#include <cstdint>
#include <vector>

namespace lumaroll::test {

// Joins the data sub-blocks of coded image data (after the code-size byte)
// and reads codes of a given width from them, least significant bit first.
class CodeReader {
public:
    explicit CodeReader(const std::vector<std::uint8_t>& imageData) {
        std::size_t pos = 1;
        while (pos < imageData.size() && imageData[pos] != 0) {
            const std::size_t n = imageData[pos];
            bytes_.insert(bytes_.end(), imageData.begin() + pos + 1,
                          imageData.begin() + pos + 1 + n);
            pos += n + 1;
        }
    }

    int read(int width) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit_) {
            const std::size_t byte = bit_ / 8;
            if (byte < bytes_.size() && (bytes_[byte] >> (bit_ % 8)) & 1) {
                code |= 1 << i;
            }
        }
        return code;
    }

    std::size_t bitsLeft() const { return bytes_.size() * 8 - bit_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t bit_ = 0;
};

} // namespace lumaroll::test
