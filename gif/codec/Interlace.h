#pragma once

#include <vector>

namespace lumaroll {

// Walks the rows of an interlaced frame in the order their data is stored:
// every 8th row from row 0, every 8th from row 4, every 4th from row 2,
// every 2nd from row 1. Starts on row 0.
class InterlacedRows {
public:
    explicit InterlacedRows(int height = 0) : height_(height) {}

    int Row() const { return row_; }

    // Moves to the next row in data order; false after the last one.
    bool Advance() {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        row_ += kStep[pass_];
        while (row_ >= height_) {
            if (++pass_ > 3) {
                return false;
            }
            row_ = kStart[pass_];
        }
        return true;
    }

    // Every row of a frame of `height` rows, in data order.
    static std::vector<int> Order(int height) {
        std::vector<int> rows;
        if (height <= 0) {
            return rows;
        }
        rows.reserve(static_cast<std::size_t>(height));
        InterlacedRows walk(height);
        do {
            rows.push_back(walk.Row());
        } while (walk.Advance());
        return rows;
    }

private:
    int height_;
    int pass_ = 0;
    int row_ = 0;
};

} // namespace lumaroll
