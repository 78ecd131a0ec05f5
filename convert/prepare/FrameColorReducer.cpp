/*
 * Turns an RGB picture into palette indices in one of three ways: Floyd–Steinberg error diffusion,
 * plain nearest colour, or ordered dithering with an 8 × 8 Bayer matrix. The palette comes from
 * chooser_ or from the caller. Each method builds a NearestColorSearch over it and writes one
 * index per pixel into an IndexedPicture that holds the palette. Diffusion can limit pixels
 * outside an overlay area to the entries nearest the undithered picture there. MakeGifBitmap then
 * copies such a result into an 8-bit bitmap with a 256-entry colour table.
 */
#include "convert/prepare/FrameColorReducer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace lumaroll {

namespace {

inline int clampChannel(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The palette entries that some pixel outside the area has as its nearest
// colour, or nothing when every entry is one (or there is no area).
std::optional<std::vector<Rgb>> entriesOutside(const RgbImage& picture,
                                               const std::vector<Rgb>& palette,
                                               const TPictureArea& area,
                                               std::vector<std::uint8_t>& subsetIndex) {
    // With no area every pixel lies outside it, so no subset is needed.
    if (area.Empty()) {
        return std::nullopt;
    }
    NearestColorSearch search(palette);
    std::vector<bool> used(palette.size(), false);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width; ++x, p += 3) {
            if (!area.Contains(x, y)) {
                // Entries are marked by the picture's own pixels, before any error diffusion, so
                // the subset reflects the colours really present outside the area.
                used[static_cast<std::size_t>(search.find(p[0], p[1], p[2]))] = true;
            }
        }
    }
    // A subset of all entries or of none would change nothing, so only a proper subset is
    // returned.
    if (std::all_of(used.begin(), used.end(), [](bool u) { return u; }) ||
        std::none_of(used.begin(), used.end(), [](bool u) { return u; })) {
        return std::nullopt;
    }
    std::vector<Rgb> subset;
    subsetIndex.clear();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (used[i]) {
            subset.push_back(palette[i]);
            // subsetIndex maps a position in the subset back to its index in the full palette,
            // since the search over the subset returns subset positions.
            subsetIndex.push_back(static_cast<std::uint8_t>(i));
        }
    }
    return subset;
}

IndexedPicture diffuse(const RgbImage& picture, std::vector<Rgb> palette,
                       const TPictureArea& overlay) {
    IndexedPicture out{picture.width, picture.height, std::move(palette), {}};
    const int w = picture.width;
    out.indices.assign(static_cast<std::size_t>(w) * picture.height, 0);
    NearestColorSearch search(out.palette);
    // Outside the overlay: the entries the picture there is near to.
    std::vector<std::uint8_t> subsetIndex;
    const std::optional<std::vector<Rgb>> outside =
        entriesOutside(picture, out.palette, overlay, subsetIndex);
    std::optional<NearestColorSearch> outsideSearch;
    if (outside) {
        outsideSearch.emplace(*outside);
    }
    // Working values of the current and the next row, per channel.
    std::vector<std::array<int, 3>> current(static_cast<std::size_t>(w));
    std::vector<std::array<int, 3>> next(static_cast<std::size_t>(w));
    // Two rolling rows of working values hold the error shares, so the picture itself stays
    // unchanged. Row 0 is preloaded into next; the swap at the top of each row makes it current,
    // and next is refilled with row y + 1.
    for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = picture.row(0) + 3 * x;
        next[static_cast<std::size_t>(x)] = {p[0], p[1], p[2]};
    }
    for (int y = 0; y < picture.height; ++y) {
        std::swap(current, next);
        const bool last = y + 1 == picture.height;
        if (!last) {
            const std::uint8_t* p = picture.row(y + 1);
            for (int x = 0; x < w; ++x) {
                next[static_cast<std::size_t>(x)] = {p[3 * x], p[3 * x + 1], p[3 * x + 2]};
            }
        }
        std::uint8_t* indices = out.indices.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const std::array<int, 3>& v = current[static_cast<std::size_t>(x)];
            // Outside the overlay, and only when a subset exists, the search runs over the subset
            // and its answer is mapped back to a full-palette index; inside the overlay every
            // entry is open.
            const int index =
                outsideSearch && !overlay.Contains(x, y)
                    ? subsetIndex[static_cast<std::size_t>(outsideSearch->find(v[0], v[1], v[2]))]
                    : search.find(v[0], v[1], v[2]);
            indices[x] = static_cast<std::uint8_t>(index);
            const Rgb& chosen = out.palette[static_cast<std::size_t>(index)];
            // Errors are signed and taken from the working value, which already holds the shares
            // from earlier pixels.
            const int error[3] = {v[0] - chosen.red, v[1] - chosen.green, v[2] - chosen.blue};
            for (int c = 0; c < 3; ++c) {
                const int e = error[c];
                if (e == 0) {
                    continue;
                }
                // Each neighbour is clamped to 0 ... 255 after it gets its share, so corrections
                // cannot pile up beyond the channel range.
                auto give = [c](std::array<int, 3>& to, int share) {
                    to[c] = clampChannel(to[c] + share);
                };
                if (x + 1 < w) {
                    // Shares truncate toward zero. An error of 10 gives 4, 1, 3 and 0 to the
                    // right, lower-left, lower and lower-right neighbours, so 2 of it is dropped.
                    // At the edges, shares with no neighbour are dropped too.
                    give(current[static_cast<std::size_t>(x) + 1], e * 7 / 16);
                }
                if (!last) {
                    if (x > 0) {
                        give(next[static_cast<std::size_t>(x - 1)], e * 3 / 16);
                    }
                    give(next[static_cast<std::size_t>(x)], e * 5 / 16);
                    if (x + 1 < w) {
                        give(next[static_cast<std::size_t>(x) + 1], e / 16);
                    }
                }
            }
        }
    }
    return out;
}

IndexedPicture nearest(const RgbImage& picture, std::vector<Rgb> palette) {
    IndexedPicture out{picture.width, picture.height, std::move(palette), {}};
    // There is no dithering here: each pixel takes its nearest entry.
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    out.indices.resize(count);
    NearestColorSearch search(out.palette);
    const std::uint8_t* p = picture.pixels.data();
    for (std::size_t i = 0; i < count; ++i, p += 3) {
        out.indices[i] = static_cast<std::uint8_t>(search.find(p[0], p[1], p[2]));
    }
    return out;
}

// The 8 x 8 Bayer thresholds, 0 ... 63.
constexpr std::array<std::array<int, 8>, 8> kBayer = {{{0, 32, 8, 40, 2, 34, 10, 42},
                                                       {48, 16, 56, 24, 50, 18, 58, 26},
                                                       {12, 44, 4, 36, 14, 46, 6, 38},
                                                       {60, 28, 52, 20, 62, 30, 54, 22},
                                                       {3, 35, 11, 43, 1, 33, 9, 41},
                                                       {51, 19, 59, 27, 49, 17, 57, 25},
                                                       {15, 47, 7, 39, 13, 45, 5, 37},
                                                       {63, 31, 55, 23, 61, 29, 53, 21}}};

// The median distance from a palette colour to its nearest other colour:
// how far apart the palette's colours typically are.
int typicalSpacing(const std::vector<Rgb>& palette) {
    std::vector<int> nearestDistances;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int best = 255 * 255 * 3;
        for (std::size_t j = 0; j < palette.size(); ++j) {
            if (i != j) {
                const int dr = palette[i].red - palette[j].red;
                const int dg = palette[i].green - palette[j].green;
                const int db = palette[i].blue - palette[j].blue;
                best = std::min(best, dr * dr + dg * dg + db * db);
            }
        }
        nearestDistances.push_back(best);
    }
    if (nearestDistances.empty()) {
        return 0;
    }
    // nth_element finds the median without a full sort; for an even count it takes the upper of
    // the two middle values.
    std::nth_element(nearestDistances.begin(),
                     nearestDistances.begin() + static_cast<long>(nearestDistances.size() / 2),
                     nearestDistances.end());
    // Squared distances are compared, and the square root gives the spacing in channel units: a
    // median of 1024 gives 32.
    return static_cast<int>(std::sqrt(nearestDistances[nearestDistances.size() / 2]));
}

} // namespace

IndexedPicture FrameColorReducer::MapOrdered(const RgbImage& picture, std::vector<Rgb> palette,
                                             RgbImage* targets) {
    IndexedPicture out{picture.width, picture.height, std::move(palette), {}};
    out.indices.resize(static_cast<std::size_t>(picture.width) * picture.height);
    NearestColorSearch search(out.palette);
    // Thresholds from -spacing/2 to +spacing/2, the same for the three channels.
    const int spacing = typicalSpacing(out.palette);
    if (targets != nullptr) {
        targets->resize(picture.width, picture.height);
    }
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* p = picture.row(y);
        std::uint8_t* indices = out.indices.data() + static_cast<std::size_t>(y) * picture.width;
        std::uint8_t* aimed = targets != nullptr ? targets->row(y) : nullptr;
        for (int x = 0; x < picture.width; ++x, p += 3) {
            // (2b + 1 − 64) / 128 runs from −63/128 to +63/128 of the spacing, centred on zero.
            // With spacing 32, threshold 0 gives −2016 / 128 = −15 (truncated) and threshold 63
            // gives 15, so colours shift by up to about half the spacing either way.
            const int offset = ((2 * kBayer[y & 7][x & 7] + 1) - 64) * spacing / 128;
            const int r = clampChannel(p[0] + offset);
            const int g = clampChannel(p[1] + offset);
            const int b = clampChannel(p[2] + offset);
            indices[x] = static_cast<std::uint8_t>(search.find(r, g, b));
            // targets, when given, receive the shifted colour each pixel was matched against.
            if (aimed != nullptr) {
                aimed[3 * x] = static_cast<std::uint8_t>(r);
                aimed[3 * x + 1] = static_cast<std::uint8_t>(g);
                aimed[3 * x + 2] = static_cast<std::uint8_t>(b);
            }
        }
    }
    return out;
}

IndexedPicture FrameColorReducer::ReduceFrameColors(const RgbImage& picture, int n) {
    // Always diffuses, whatever n is, and with no overlay.
    return diffuse(picture, chooser_.Choose(picture, n), {});
}

IndexedPicture FrameColorReducer::MapNearest(const RgbImage& picture) {
    return nearest(picture, chooser_.Choose(picture, 256));
}

IndexedPicture FrameColorReducer::MapToPalette(const RgbImage& picture, std::vector<Rgb> palette,
                                               int colors, const TPictureArea& overlay) {
    // Under 256 colours the picture is diffused with the overlay rule; with 256 or more each pixel
    // takes its nearest entry and the overlay is not used.
    return colors < 256 ? diffuse(picture, std::move(palette), overlay)
                        : nearest(picture, std::move(palette));
}

IndexedPicture FrameColorReducer::Reduce(const RgbImage& picture, int colors) {
    return MapToPalette(picture, chooser_.Choose(picture, colors), colors);
}

TBitmap MakeGifBitmap(const IndexedPicture& picture) {
    TBitmap bitmap(picture.width, picture.height, TPixelFormat::pf8bit);
    // All 256 table entries are set, those past the palette's size to default entries; a palette
    // longer than 256 is cut there.
    bitmap.ColorTable.entries.assign(256, PaletteEntry{});
    for (std::size_t i = 0; i < picture.palette.size() && i < 256; ++i) {
        const Rgb& c = picture.palette[i];
        bitmap.ColorTable.entries[i] = {c.red, c.green, c.blue, 0};
    }
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.indices.data() + static_cast<std::size_t>(y) * picture.width,
                    picture.width, bitmap.ScanLine(y));
    }
    return bitmap;
}

} // namespace lumaroll
