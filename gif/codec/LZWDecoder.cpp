/*
 * Decodes one frame's LZW image data into a width by height pixel buffer. The sub-blocks are first
 * gathered into one byte vector, then CodeDecoder turns codes into pixels until the end code or
 * the end of the data. Decode pads a short result with the fill value, warning or raising, and
 * reorders interlaced rows into display order.
 */
#include "gif/codec/LZWDecoder.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"
#include "gif/codec/Interlace.h"

#include <algorithm>
#include <array>

namespace lumaroll {

namespace {

// Reads the data sub-blocks up to the terminator. Data cut off by the end of
// the stream keeps what was read.
std::vector<std::uint8_t> readData(Stream& stream, bool& truncated) {
    std::vector<std::uint8_t> data;
    truncated = false;
    for (;;) {
        std::uint8_t n = 0;
        // A missing length byte counts as cut off, not as a clean end.
        if (stream.read(&n, 1) != 1) {
            truncated = true;
            return data;
        }
        if (n == 0) {
            return data;
        }
        const std::size_t old = data.size();
        data.resize(old + n);
        const std::size_t got = stream.read(data.data() + old, n);
        if (got != n) {
            // Keeps only the bytes actually read from a short sub-block.
            data.resize(old + got);
            truncated = true;
            return data;
        }
    }
}

class CodeDecoder {
public:
    CodeDecoder(const std::vector<std::uint8_t>& data, int codeSize)
        : data_(data), codeSize_(codeSize), clear_(1 << codeSize), end_(clear_ + 1) {
        reset();
    }

    // Appends decoded pixels to out until the end code, the end of the data
    // or `wanted` pixels; returns false when the bits ran out before an end code.
    bool run(std::vector<std::uint8_t>& out, std::size_t wanted) {
        // Holds one string in reverse: up to 4096 chain links plus the repeated first pixel of the
        // not-yet-defined code case.
        std::array<std::uint8_t, 4097> stack{};
        while (out.size() < wanted) {
            int code = 0;
            if (!readCode(code)) {
                return false;
            }
            if (code == clear_) {
                reset();
                continue;
            }
            if (code == end_) {
                return true;
            }
            // Right after a clear, the first code must be a root pixel, and it adds no dictionary
            // entry.
            if (old_ < 0) {
                if (code >= clear_) {
                    throw GIFException("Invalid GIF data");
                }
                out.push_back(static_cast<std::uint8_t>(code));
                old_ = code;
                first_ = code;
                continue;
            }
            if (code > avail_) {
                throw GIFException("Invalid GIF data");
            }
            const int in = code;
            std::size_t top = 0;
            // A code equal to avail_ is not in the table yet; it stands for the previous string
            // plus that string's first pixel.
            if (code == avail_) {
                stack[top++] = static_cast<std::uint8_t>(first_);
                code = old_;
            }
            while (code >= clear_) {
                // Stops a walk that would never end: an entry that is its own prefix, or a chain
                // longer than the table.
                if (top >= 4096 || prefix_[code] == code) {
                    throw GIFException("Circular decoder table entry");
                }
                stack[top++] = suffix_[code];
                code = prefix_[code];
            }
            first_ = code;
            stack[top++] = static_cast<std::uint8_t>(code);
            // The new entry is the previous string plus this string's first pixel; at 4096 entries
            // the table stops growing and the width stays at 12 bits.
            if (avail_ < 4096) {
                prefix_[avail_] = static_cast<std::int16_t>(old_);
                suffix_[avail_] = static_cast<std::uint8_t>(first_);
                ++avail_;
                // With codeSize 8, codes start at 9 bits and become 10 bits once avail_ reaches
                // 512.
                if (avail_ == (1 << width_) && width_ < 12) {
                    ++width_;
                }
            }
            old_ = in;
            while (top > 0) {
                out.push_back(stack[--top]);
            }
        }
        return true;
    }

private:
    void reset() {
        width_ = codeSize_ + 1;
        avail_ = clear_ + 2;
        old_ = -1;
    }

    bool readCode(int& code) {
        while (bits_ < width_) {
            if (pos_ >= data_.size()) {
                return false;
            }
            bucket_ |= static_cast<std::uint32_t>(data_[pos_++]) << bits_;
            bits_ += 8;
        }
        code = static_cast<int>(bucket_ & ((1u << width_) - 1));
        bucket_ >>= width_;
        bits_ -= width_;
        return true;
    }

    const std::vector<std::uint8_t>& data_;
    int codeSize_;
    int clear_;
    int end_;
    int width_ = 0;
    int avail_ = 0;
    int old_ = -1;
    int first_ = 0;
    std::size_t pos_ = 0;
    std::uint32_t bucket_ = 0;
    int bits_ = 0;
    std::array<std::int16_t, 4096> prefix_{};
    std::array<std::uint8_t, 4096> suffix_{};
};

} // namespace

std::vector<std::uint8_t> LZWDecoder::Decode(Stream& stream, int width, int height, bool interlaced,
                                             std::uint8_t fill, const Warn& warn) {
    int codeSize = readU8(stream);
    // Capping at 8 keeps clear_ and the first entries inside the 4096-entry tables.
    codeSize = std::min(codeSize, 8);
    bool truncated = false;
    const std::vector<std::uint8_t> data = readData(stream, truncated);

    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> decoded;
    // Capped so a large declared size does not reserve memory the data may never fill.
    decoded.reserve(std::min(total, std::size_t{1} << 20));
    CodeDecoder decoder(data, codeSize);
    const bool complete = decoder.run(decoded, total);
    if (!complete) {
        warn("Decoder bit buffer under-run");
    }
    if (decoded.size() < total) {
        // A short image larger than kUnprovenPixelLimit raises instead of being padded.
        if (total > kUnprovenPixelLimit) {
            throw GIFException("Premature end of data");
        }
        warn("Premature end of data");
    } else if (truncated) {
        warn("Premature end of data");
    }
    // The last string can push past total, so the excess is cut off before padding with fill.
    decoded.resize(std::min(decoded.size(), total));
    const std::size_t produced = decoded.size();
    decoded.resize(total, fill);
    if (!interlaced || height <= 1) {
        return decoded;
    }
    std::vector<std::uint8_t> pixels(total, fill);
    const std::vector<int> rows = InterlacedRows::Order(height);
    const auto rowBytes = static_cast<std::size_t>(width);
    // Partly decoded rows count too: width 10 with 25 pixels gives 3 rows, the third copying 5
    // decoded pixels and 5 fill bytes, which is why decoded was padded first.
    const std::size_t fullRows = rowBytes == 0 ? 0 : (produced + rowBytes - 1) / rowBytes;
    // Row k of the data goes to display row rows[k]; height 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    for (std::size_t k = 0; k < rows.size() && k < fullRows; ++k) {
        std::copy_n(decoded.begin() + static_cast<std::ptrdiff_t>(k * rowBytes), rowBytes,
                    pixels.begin() + static_cast<std::ptrdiff_t>(rows[k] * rowBytes));
    }
    return pixels;
}

} // namespace lumaroll
