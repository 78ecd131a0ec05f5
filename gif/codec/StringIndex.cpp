#include "gif/codec/StringIndex.h"

namespace lumaroll {

namespace {

// Zeroed cells kept for the next frame coded on this thread.
std::vector<std::uint16_t>& threadCells() {
    thread_local std::vector<std::uint16_t> cells;
    return cells;
}

} // namespace

StringIndex::StringIndex(int codeSize) {
    // Codes stay below 4096 and pixels below 2^codeSize.
    const std::size_t count = std::size_t{4096} << codeSize;
    std::vector<std::uint16_t>& cells = threadCells();
    if (cells.size() < count) {
        cells.assign(count, 0);
    }
    cells_ = cells.data();
    stored_.reserve(4096);
}

StringIndex::~StringIndex() {
    clear();
}

void StringIndex::clear() {
    for (std::uint32_t cell : stored_) {
        cells_[cell] = 0;
    }
    stored_.clear();
}

} // namespace lumaroll
