#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace lumaroll {

// The error rows of a kernel mapper: for each of red, green and blue, `rows`
// rows of width + 2 * margin entries (column x is entry x + margin, writes
// beyond the edges land in the margins and are never read). Row 0 belongs
// to the image row being mapped.
class ErrorRows {
public:
    ErrorRows(int width, int rows, int margin)
        : margin_(margin), length_(static_cast<std::size_t>(width + 2 * margin)) {
        for (auto& channel : rows_) {
            channel.assign(static_cast<std::size_t>(rows), std::vector<std::int32_t>(length_, 0));
        }
    }

    // Entry of column x in row r of a channel.
    std::int32_t* at(int channel, int row, int x) {
        return rows_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(row)].data() + x +
               margin_;
    }

    bool hasRow(int row) const { return static_cast<std::size_t>(row) < rows_[0].size(); }

    // Zeroes row 0 and makes it the last; row 1 becomes row 0.
    void rotate() {
        for (auto& channel : rows_) {
            std::fill(channel.front().begin(), channel.front().end(), 0);
            std::rotate(channel.begin(), channel.begin() + 1, channel.end());
        }
    }

private:
    int margin_;
    std::size_t length_;
    std::array<std::vector<std::vector<std::int32_t>>, 3> rows_;
};

} // namespace lumaroll
