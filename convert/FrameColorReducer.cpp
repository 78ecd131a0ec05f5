/*
 * Turns an RGB picture into palette indices. chooser_ picks the palette, then either error
 * diffusion or plain nearest-colour mapping assigns each pixel through a NearestColorSearch.
 * chooser_ remembers the previous picture, so pictures should be passed in frame order.
 * MakeGifBitmap then copies an indexed picture into an 8-bit bitmap.
 */
#include "FrameColorReducer.h"

#include <algorithm>
#include <array>

namespace lumaroll {

namespace {

inline int clampChannel(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Floyd–Steinberg diffusion over two row buffers. Each pixel's error against its chosen colour
// goes 7/16 to the right and 3/16, 5/16 and 1/16 to the pixels below-left, below and below-right.
// Working values are clamped to 0 ... 255 after each share.
IndexedPicture diffuse(const RgbImage& picture, std::vector<Rgb> palette) {
    IndexedPicture out{picture.width, picture.height, std::move(palette), {}};
    const int w = picture.width;
    out.indices.assign(static_cast<std::size_t>(w) * picture.height, 0);
    NearestColorSearch search(out.palette);
    // Working values of the current and the next row, per channel.
    std::vector<std::array<int, 3>> current(static_cast<std::size_t>(w));
    std::vector<std::array<int, 3>> next(static_cast<std::size_t>(w));
    // Row 0 is loaded into next so that the swap at the top of the loop makes it current.
    for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = picture.row(0) + 3 * x;
        next[static_cast<std::size_t>(x)] = {p[0], p[1], p[2]};
    }
    for (int y = 0; y < picture.height; ++y) {
        std::swap(current, next);
        const bool last = y + 1 == picture.height;
        // The last row has no row below it, so its error only moves to the right.
        if (!last) {
            const std::uint8_t* p = picture.row(y + 1);
            for (int x = 0; x < w; ++x) {
                next[static_cast<std::size_t>(x)] = {p[3 * x], p[3 * x + 1], p[3 * x + 2]};
            }
        }
        std::uint8_t* indices = out.indices.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const std::array<int, 3>& v = current[static_cast<std::size_t>(x)];
            const int index = search.find(v[0], v[1], v[2]);
            indices[x] = static_cast<std::uint8_t>(index);
            const Rgb& chosen = out.palette[static_cast<std::size_t>(index)];
            const int error[3] = {v[0] - chosen.red, v[1] - chosen.green, v[2] - chosen.blue};
            for (int c = 0; c < 3; ++c) {
                const int e = error[c];
                if (e == 0) {
                    continue;
                }
                auto give = [c](std::array<int, 3>& to, int share) {
                    to[c] = clampChannel(to[c] + share);
                };
                // Integer division truncates toward zero, so a little error is lost: e = 10 gives
                // shares of 4, 1, 3 and 0, which pass on 8 of the 10.
                if (x + 1 < w) {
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
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    out.indices.resize(count);
    NearestColorSearch search(out.palette);
    const std::uint8_t* p = picture.pixels.data();
    // Pixels are packed with no row gaps, so a single run over width * height pixels covers the
    // whole picture.
    for (std::size_t i = 0; i < count; ++i, p += 3) {
        out.indices[i] = static_cast<std::uint8_t>(search.find(p[0], p[1], p[2]));
    }
    return out;
}

} // namespace

IndexedPicture FrameColorReducer::ReduceFrameColors(const RgbImage& picture, int n) {
    return diffuse(picture, chooser_.Choose(picture, n));
}

// With 256 colours and no diffusion, the palette alone decides each pixel.
IndexedPicture FrameColorReducer::MapNearest(const RgbImage& picture) {
    return nearest(picture, chooser_.Choose(picture, 256));
}

IndexedPicture FrameColorReducer::MapToPalette(const RgbImage& picture, std::vector<Rgb> palette,
                                               int colors) {
    // Fewer than 256 colours are diffused; 256 or more are mapped straight to the nearest entry.
    return colors < 256 ? diffuse(picture, std::move(palette))
                        : nearest(picture, std::move(palette));
}

IndexedPicture FrameColorReducer::Reduce(const RgbImage& picture, int colors) {
    return MapToPalette(picture, chooser_.Choose(picture, colors), colors);
}

TBitmap MakeGifBitmap(const IndexedPicture& picture) {
    TBitmap bitmap(picture.width, picture.height, TPixelFormat::pf8bit);
    // All 256 entries exist even for a smaller palette. Unused entries stay zero, and each
    // colour's fourth byte is 0.
    bitmap.ColorTable.entries.assign(256, PaletteEntry{});
    for (std::size_t i = 0; i < picture.palette.size() && i < 256; ++i) {
        const Rgb& c = picture.palette[i];
        bitmap.ColorTable.entries[i] = {c.red, c.green, c.blue, 0};
    }
    // Rows are copied one at a time, each to the start that ScanLine gives for it.
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.indices.data() + static_cast<std::size_t>(y) * picture.width,
                    picture.width, bitmap.ScanLine(y));
    }
    return bitmap;
}

} // namespace lumaroll
