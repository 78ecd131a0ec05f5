/*
 * Measures how alike two pictures look by their brightness. LumaOf samples an RGB picture
 * bilinearly into a one-byte brightness plane of any size, so that two pictures can be compared at
 * one size. StructuralSimilarity averages the SSIM term over overlapping 8 x 8 windows of two such
 * planes, built from 4 x 4 block sums.
 */
#include "convert/size/PictureQuality.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lumaroll {

namespace {

double lumaAt(const RgbImage& picture, int x, int y) {
    const std::uint8_t* p = picture.row(y) + static_cast<std::size_t>(x) * 3;
    // The weights add up to 1, so the value stays within 0 ... 255.
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// The source coordinate of a target pixel's centre, and the two source
// pixels around it with the weight of the second.
struct Tap {
    int first;
    int second;
    double weight;
};

Tap tapOf(int target, int targetSize, int sourceSize) {
    // Halving 4 pixels to 2, target 0 maps to 0.5 (pixels 0 and 1, weight 0.5) and target 1 maps
    // to 2.5 (pixels 2 and 3).
    const double at =
        (target + 0.5) * static_cast<double>(sourceSize) / static_cast<double>(targetSize) - 0.5;
    // Clamping keeps the edges inside: doubling 2 pixels to 4, target 0 maps to -0.25 and reads
    // pixel 0 alone.
    const double clamped = std::clamp(at, 0.0, static_cast<double>(sourceSize - 1));
    const int first = static_cast<int>(clamped);
    return {first, std::min(first + 1, sourceSize - 1), clamped - first};
}

// The sums of a 4 x 4 block of two planes: of each, of their squares and
// of their products.
struct BlockSums {
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t aa = 0;
    std::int64_t bb = 0;
    std::int64_t ab = 0;

    BlockSums& operator+=(const BlockSums& o) {
        a += o.a;
        b += o.b;
        aa += o.aa;
        bb += o.bb;
        ab += o.ab;
        return *this;
    }
};

// The SSIM term of a window of n pixels with these sums.
double similarity(const BlockSums& s, double n) {
    // The constants keep the ratio finite for flat windows: two all-black windows give (c1 c2) /
    // (c1 c2) = 1.
    constexpr double c1 = (0.01 * 255) * (0.01 * 255);
    constexpr double c2 = (0.03 * 255) * (0.03 * 255);
    const double ma = static_cast<double>(s.a) / n;
    const double mb = static_cast<double>(s.b) / n;
    const double va = static_cast<double>(s.aa) / n - ma * ma;
    const double vb = static_cast<double>(s.bb) / n - mb * mb;
    const double cov = static_cast<double>(s.ab) / n - ma * mb;
    return ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
}

BlockSums sumsOf(const LumaPlane& a, const LumaPlane& b, int x0, int y0, int w, int h) {
    BlockSums s;
    for (int y = y0; y < y0 + h; ++y) {
        // Both planes are indexed with a's width, which their equal sizes make right.
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width);
        for (int x = x0; x < x0 + w; ++x) {
            const int va = a.values[row + static_cast<std::size_t>(x)];
            const int vb = b.values[row + static_cast<std::size_t>(x)];
            s.a += va;
            s.b += vb;
            s.aa += va * va;
            s.bb += vb * vb;
            s.ab += va * vb;
        }
    }
    return s;
}

} // namespace

LumaPlane LumaOf(const RgbImage& picture, int width, int height) {
    LumaPlane plane{.width = width, .height = height, .values = {}};
    // Any empty size returns a plane of 0 x 0, not one of the requested size.
    if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) {
        return {};
    }
    plane.values.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<Tap> columns;
    columns.reserve(static_cast<std::size_t>(width));
    // The column taps are the same for every row, so they are worked out once.
    for (int x = 0; x < width; ++x) {
        columns.push_back(tapOf(x, width, picture.width));
    }
    for (int y = 0; y < height; ++y) {
        const Tap row = tapOf(y, height, picture.height);
        for (int x = 0; x < width; ++x) {
            const Tap& c = columns[static_cast<std::size_t>(x)];
            const double top = lumaAt(picture, c.first, row.first) * (1 - c.weight) +
                               lumaAt(picture, c.second, row.first) * c.weight;
            const double bottom = lumaAt(picture, c.first, row.second) * (1 - c.weight) +
                                  lumaAt(picture, c.second, row.second) * c.weight;
            const double value = top * (1 - row.weight) + bottom * row.weight;
            plane.values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return plane;
}

LumaPlane LumaOf(const RgbImage& picture) {
    return LumaOf(picture, picture.width, picture.height);
}

double StructuralSimilarity(const LumaPlane& a, const LumaPlane& b) {
    if (a.width != b.width || a.height != b.height) {
        throw std::invalid_argument("planes of different sizes");
    }
    if (a.width <= 0 || a.height <= 0) {
        // Two empty planes count as equal.
        return 1.0;
    }
    if (a.width < 8 || a.height < 8) {
        // Under 8 pixels on either side, the whole plane is one window.
        return similarity(sumsOf(a, b, 0, 0, a.width, a.height),
                          static_cast<double>(a.width) * a.height);
    }
    // The windows are 2 x 2 blocks of 4 x 4 pixels, every block a window's
    // corner: each block is summed once.
    const int columns = a.width / 4;
    const int rows = a.height / 4;
    std::vector<BlockSums> blocks(static_cast<std::size_t>(columns) *
                                  static_cast<std::size_t>(rows));
    const auto at = [columns](int bx, int by) {
        return static_cast<std::size_t>(by) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(bx);
    };
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            blocks[at(bx, by)] = sumsOf(a, b, bx * 4, by * 4, 4, 4);
        }
    }
    double sum = 0;
    int count = 0;
    // Windows step by one block, so they overlap: a 16 x 12 plane has 4 x 3 blocks and 3 x 2
    // windows. Both sides are at least 8 here, so there is at least one window.
    for (int by = 0; by + 1 < rows; ++by) {
        for (int bx = 0; bx + 1 < columns; ++bx) {
            BlockSums window = blocks[at(bx, by)];
            window += blocks[at(bx + 1, by)];
            window += blocks[at(bx, by + 1)];
            window += blocks[at(bx + 1, by + 1)];
            sum += similarity(window, 64.0);
            ++count;
        }
    }
    return sum / count;
}

} // namespace lumaroll
