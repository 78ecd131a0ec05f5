#pragma once

#include <cstdint>
#include <vector>

namespace lumaroll {

// A direct index over the LZW coder's string table: one 16-bit cell for every
// (prefix code, pixel) pair, 0 where the string is not in the table. It holds
// exactly what the hash table holds, so a lookup gives the same answer with
// one memory access instead of a hashed probe sequence. The cells live in a
// per-thread buffer that is handed back zeroed, so frames after the first
// allocate nothing.
class StringIndex {
public:
    explicit StringIndex(int codeSize);
    ~StringIndex();
    StringIndex(const StringIndex&) = delete;
    StringIndex& operator=(const StringIndex&) = delete;

    static std::uint32_t cellOf(int prefix, std::uint32_t pixel, int codeSize) {
        return (static_cast<std::uint32_t>(prefix) << codeSize) | pixel;
    }

    int lookup(std::uint32_t cell) const { return cells_[cell]; }
    void store(std::uint32_t cell, int code) {
        cells_[cell] = static_cast<std::uint16_t>(code);
        stored_.push_back(cell);
    }
    void clear();

private:
    std::uint16_t* cells_;
    std::vector<std::uint32_t> stored_;
};

} // namespace lumaroll
