/*
 * Chooses a frame's palette. Propose collects the picture's own colours with a small hash set.
 * When there are too many and quantizing is asked for, it runs libimagequant on an opaque RGBA
 * copy, subsampled for large pictures, and scores the result with a sampled mapping error. Decide
 * passes a picture's own colours straight through. Otherwise Keeps weighs the kept palette against
 * the picture before, and Adopt stores a new palette with its error and count. These members carry
 * state between calls, so pictures must reach Decide in sequence.
 */
#include "convert/prepare/PaletteChooser.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <libimagequant.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace lumaroll {

namespace {

// libimagequant's objects, each freed by its own function.
struct AttrFreer {
    // Each handle frees its object on every path out of quantize, including the throws.
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageFreer {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultFreer {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
using AttrHandle = std::unique_ptr<liq_attr, AttrFreer>;
using ImageHandle = std::unique_ptr<liq_image, ImageFreer>;
using ResultHandle = std::unique_ptr<liq_result, ResultFreer>;

std::runtime_error quantizerError(int status) {
    return std::runtime_error("The colours of a frame could not be chosen (libimagequant error " +
                              std::to_string(status) + ").");
}

} // namespace

bool PaletteChooser::DistinctColors(const RgbImage& picture, int n, std::vector<Rgb>& colors) {
    colors.clear();
    // A small open-addressing set of colours (at most n + 1 <= 257 of them).
    std::array<std::uint32_t, 1024> table{};
    std::uint32_t last = 0;
    const std::uint8_t* p = picture.pixels.data();
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    for (std::size_t i = 0; i < count; ++i, p += 3) {
        // The +1 keeps keys non-zero, because 0 marks an empty slot.
        const std::uint32_t key = (static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) + 1;
        // A run of equal pixels is looked up once.
        if (key == last) {
            continue;
        }
        last = key;
        // The top 10 bits of the wrapped product give slots 0 to 1023. Collisions probe linearly,
        // and 1024 slots stay sparse for at most 257 colours.
        std::size_t slot = (key * 2654435761u) >> 22;
        while (table[slot] != 0 && table[slot] != key) {
            slot = (slot + 1) & 1023;
        }
        if (table[slot] == 0) {
            // The (n+1)-th new colour ends the scan, leaving the first n in colors. An empty
            // picture returns true with no colours.
            if (static_cast<int>(colors.size()) == n) {
                return false;
            }
            table[slot] = key;
            colors.push_back({p[0], p[1], p[2]});
        }
    }
    return true;
}

std::vector<Rgb> PaletteChooser::quantize(const RgbImage& picture, int n) const {
    // The palette is chosen from a histogram; above 100 000 pixels
    // every other row and column tell the quantizer as much, at a quarter of
    // the work.
    const int step = static_cast<long>(picture.width) * picture.height > kSubsampleAbove ? 2 : 1;
    const int w = (picture.width + step - 1) / step;
    const int h = (picture.height + step - 1) / step;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    std::uint8_t* out = rgba.data();
    for (int y = 0; y < picture.height; y += step) {
        const std::uint8_t* in = picture.row(y);
        for (int x = 0; x < picture.width; x += step, out += 4) {
            out[0] = in[3 * x];
            out[1] = in[3 * x + 1];
            out[2] = in[3 * x + 2];
            // Opaque alpha, so only RGB shapes the palette.
            out[3] = 255;
        }
    }
    const AttrHandle attr(liq_attr_create());
    // n is clamped to 2...256 for the quantizer. Any setting that fails is reported as the same
    // out-of-range error.
    if (!attr || liq_set_max_colors(attr.get(), std::clamp(n, 2, 256)) != LIQ_OK ||
        liq_set_speed(attr.get(), SpeedFor(n)) != LIQ_OK ||
        liq_set_quality(attr.get(), minQuality_, 100) != LIQ_OK) {
        throw quantizerError(LIQ_VALUE_OUT_OF_RANGE);
    }
    const ImageHandle image(liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0));
    if (!image) {
        throw quantizerError(LIQ_OUT_OF_MEMORY);
    }
    liq_result* quantized = nullptr;
    const liq_error status = liq_image_quantize(image.get(), attr.get(), &quantized);
    // quantized is owned before the status check, so it is freed on failure too.
    const ResultHandle result(quantized);
    if (status != LIQ_OK || !result) {
        throw quantizerError(status);
    }
    const liq_palette* found = liq_get_palette(result.get());
    std::vector<Rgb> palette;
    // Alpha of the entries is dropped.
    for (unsigned i = 0; i < found->count; ++i) {
        palette.push_back({found->entries[i].r, found->entries[i].g, found->entries[i].b});
    }
    if (palette.empty()) {
        throw quantizerError(status);
    }
    return palette;
}

namespace {

// The summed squared error of mapping every eighth pixel of every eighth
// row to its nearest palette colour (the plain search: these few scattered
// colours would not repay the faster search's preparation).
double mappingError(const RgbImage& picture, const std::vector<Rgb>& palette) {
    // Samples one pixel in 64. The error is therefore comparable only between pictures of the same
    // size.
    double error = 0;
    for (int y = 0; y < picture.height; y += 8) {
        const std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width; x += 8) {
            const int r = p[3 * x], g = p[3 * x + 1], b = p[3 * x + 2];
            const Rgb& c =
                palette[static_cast<std::size_t>(NearestColorSearch::findPlain(palette, r, g, b))];
            const int dr = r - c.red, dg = g - c.green, db = b - c.blue;
            error += dr * dr + dg * dg + db * db;
        }
    }
    return error;
}

// The share of sampled pixels (every fourth of every fourth row) that have
// nearly the same colour in both pictures.
double stillShare(const RgbImage& a, const RgbImage& b, int stillDistance) {
    // Pictures of different sizes count as wholly changed, so Keeps fails on a size change.
    if (a.width != b.width || a.height != b.height) {
        return 0;
    }
    int still = 0;
    int sampled = 0;
    for (int y = 0; y < a.height; y += 4) {
        const std::uint8_t* p = a.row(y);
        const std::uint8_t* q = b.row(y);
        for (int x = 0; x < a.width; x += 4, ++sampled) {
            const int d = std::abs(p[3 * x] - q[3 * x]) + std::abs(p[3 * x + 1] - q[3 * x + 1]) +
                          std::abs(p[3 * x + 2] - q[3 * x + 2]);
            still += d <= stillDistance ? 1 : 0;
        }
    }
    return sampled > 0 ? static_cast<double>(still) / sampled : 0;
}

// Whether every pixel of two pictures of one size (not empty) has nearly
// the same colour in both; stops at the first that does not.
bool nearlyEqual(const RgbImage& a, const RgbImage& b, int stillDistance) {
    if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0) {
        return false;
    }
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* p = a.row(y);
        const std::uint8_t* q = b.row(y);
        for (int x = 0; x < 3 * a.width; x += 3) {
            const int d = std::abs(p[x] - q[x]) + std::abs(p[x + 1] - q[x + 1]) +
                          std::abs(p[x + 2] - q[x + 2]);
            if (d > stillDistance) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TPaletteProposal PaletteChooser::Propose(const RgbImage& picture, int n, bool quantize) const {
    TPaletteProposal proposal;
    if (DistinctColors(picture, n, proposal.colors)) {
        // A picture with no pixels gets one black entry, so the palette is never empty.
        if (proposal.colors.empty()) {
            proposal.colors.push_back({0, 0, 0});
        }
        proposal.distinct = true;
    } else if (quantize) {
        proposal.colors = this->quantize(picture, n);
        proposal.quantized = true;
        proposal.error = mappingError(picture, proposal.colors);
    }
    return proposal;
}

bool PaletteChooser::Keeps(const RgbImage& picture, int n) {
    // Example: previousError_ 1000 gives allowed 1050. The && order skips the sampled error when
    // the count or the still share already fails.
    const double allowed = previousError_ * (1.0 + kReuseTolerance);
    const bool keep = previousCount_ == n && !previous_.empty() &&
                      stillShare(picture, previousPicture_, kStillDistance) >= kStillShare &&
                      mappingError(picture, previous_) <= allowed;
    // Stored whether kept or not, so the still share always compares against the last picture
    // Keeps saw. Pictures of own colours bypass Keeps and are not stored.
    previousPicture_ = picture;
    return keep;
}

bool PaletteChooser::KeepsStill(const RgbImage& picture, int n) const {
    // If Adopt never received a picture, palettePicture_ stays empty and nearlyEqual returns
    // false.
    return previousCount_ == n && !previous_.empty() &&
           nearlyEqual(picture, palettePicture_, kStillDistance);
}

void PaletteChooser::Adopt(int n, TPaletteProposal quantized, const RgbImage* picture) {
    // With no picture given, palettePicture_ keeps the earlier picture while previous_ changes.
    if (picture != nullptr) {
        palettePicture_ = *picture;
    }
    previous_ = std::move(quantized.colors);
    previousError_ = quantized.error;
    previousCount_ = n;
}

std::vector<Rgb> PaletteChooser::Decide(const RgbImage& picture, int n, TPaletteProposal proposal) {
    // Own colours leave the kept palette and its error untouched.
    if (proposal.distinct) {
        return std::move(proposal.colors);
    }
    if (Keeps(picture, n)) {
        return previous_;
    }
    // A proposal already quantized is reused. Otherwise the quantizer runs only now, after Keeps
    // has failed.
    Adopt(n, proposal.quantized ? std::move(proposal) : Propose(picture, n, true));
    return previous_;
}

std::vector<Rgb> PaletteChooser::Choose(const RgbImage& picture, int n) {
    // Proposing without quantize means the quantizer runs only when the kept palette does not
    // serve.
    return Decide(picture, n, Propose(picture, n, false));
}

} // namespace lumaroll
