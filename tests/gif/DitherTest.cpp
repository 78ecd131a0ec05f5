// The pixel mappers: exact rounding and clamping, serpentine hand-over,
// margins, and every kernel against a plain reading of its weight table.
#include "gif/color/ColorReduction.h"
#include "gif/color/DitherEngine.h"
#include "gif/color/FloydSteinbergDitherer.h"
#include "gif/color/NetscapeColorLookup.h"
#include "gif/color/SlowColorLookup.h"

#include <array>
#include <gtest/gtest.h>
#include <random>

namespace lumaroll {
namespace {

// Answers every colour with entry 0, grey 100, and records what it was asked.
class RecordingLookup : public TColorLookup {
public:
    // Declares one colour, the single entry this lookup ever answers.
    RecordingLookup() { colorCount_ = 1; }
    std::uint8_t MatchColor(int& red, int& green, int& blue) override {
        // Only red is recorded; the tests feed greys, so one channel shows the corrected value.
        asked.push_back(red);
        red = green = blue = 100;
        return 0;
    }
    std::vector<int> asked;
};

// Pixels are in row-major order, three int channels each, so corrected values above 255 or below 0
// can be expressed.
struct Picture {
    int width;
    int height;
    std::vector<std::array<int, 3>> rgb;
};

// Maps a picture the way the reduction calls a mapper; returns indices.
std::vector<int> mapPicture(TDitherEngine& engine, const Picture& p) {
    // -1 marks pixels the engine never visited, so a skipped column would show up in the
    // comparison.
    std::vector<int> out(p.rgb.size(), -1);
    for (int y = 0; y < p.height; ++y) {
        // The engine owns the column order: InRow and Column yield the next pixel to map, left to
        // right or right to left depending on the row. NextRow must follow each row so the engine
        // moves to the next one.
        while (engine.InRow()) {
            const int x = engine.Column();
            const auto& c = p.rgb[static_cast<std::size_t>(y * p.width + x)];
            out[static_cast<std::size_t>(y * p.width + x)] = engine.MapPixel(c[0], c[1], c[2]);
        }
        engine.NextRow();
    }
    return out;
}

TEST(Dither, FloydSteinbergRoundsTowardZero) {
    // Row 0 leaves d0 + 5 d1 sixteenths for the first pixel of row 1 (the
    // last column, scanned right to left): -23 corrects by 0, -24 by -1, +8 by +1.
    struct Case {
        int first, second, expected;
    };
    // The carried error e reaches the pixel as (e + 8) / 16, with C++ division truncating toward
    // zero. Case one leaves -23, and -15 / 16 is 0, so 100 stays. Case two leaves -24, and -16 /
    // 16 is -1, giving 99. Case three leaves 8, and 16 / 16 is 1, giving 101.
    for (const Case c : {Case{102, 94, 100}, Case{101, 95, 99}, Case{103, 100, 101}}) {
        RecordingLookup lookup;
        TFloydSteinbergDitherer engine(2, lookup);
        const Picture p{2,
                        2,
                        {{c.first, c.first, c.first},
                         {c.second, c.second, c.second},
                         {100, 100, 100},
                         {100, 100, 100}}};
        mapPicture(engine, p);
        ASSERT_EQ(lookup.asked.size(), 4u);
        // Index 2 is the first pixel asked in row 1. It is fed by pixel (0, 0)'s 1/16 diagonal
        // share and pixel (1, 0)'s 5/16 share below.
        EXPECT_EQ(lookup.asked[2], c.expected) << c.first << "," << c.second;
    }
}

TEST(Dither, CorrectedValuesAreClamped) {
    RecordingLookup lookup;
    TFloydSteinbergDitherer engine(3, lookup);
    // 255 maps to 100: +155 error, 7/16 of it pushes the next 250 above 255.
    mapPicture(engine, {3, 1, {{255, 255, 255}, {250, 250, 250}, {0, 0, 0}}});
    // Unclamped, 250 + (155 * 7 + 8) / 16 would be 250 + 68 = 318.
    EXPECT_EQ(lookup.asked[1], 255);
    // The error is taken from the clamped 255: 155 * 7 / 16 rounds to 68.
    EXPECT_EQ(lookup.asked[2], 68);
}

// The picture used for the golden comparisons: a gradient with noise.
Picture testPicture(int width, int height) {
    Picture p{width, height, {}};
    // A fixed seed makes every run compare the same picture.
    std::mt19937 rng(11);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each channel is a gradient plus up to 39 (or 59 for blue) of noise, wrapped into 0
            // to 255.
            p.rgb.push_back({static_cast<int>((x * 255 / width + rng() % 40) % 256),
                             static_cast<int>((y * 255 / height + rng() % 40) % 256),
                             static_cast<int>(((x + y) * 9 + rng() % 60) % 256)});
        }
    }
    return p;
}

// A kernel tap lies dy rows below and offset columns along the scan direction. The offset is
// mirrored on right-to-left rows, and weight is the numerator over the kernel's divisor.
struct Weight {
    int dy, offset, weight;
};

// A plain reading of error diffusion: a full error plane, weights added to
// the receivers in scan direction, one division when a pixel is corrected.
std::vector<int> referenceDither(const Picture& p, const std::vector<Weight>& kernel, int divisor,
                                 const Palette& palette) {
    // Keeps the error as undivided sums of weight times difference in long, and divides only once
    // when the pixel is reached. The engine must therefore match to the last index.
    TSlowColorLookup lookup(palette);
    std::vector<std::array<long, 3>> error(p.rgb.size(), {0, 0, 0});
    std::vector<int> out(p.rgb.size());
    for (int y = 0; y < p.height; ++y) {
        // Even rows run left to right and odd rows right to left, the same serpentine order the
        // hand-over test checks.
        const int dir = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < p.width; ++i) {
            const int x = dir > 0 ? i : p.width - 1 - i;
            const std::size_t at = static_cast<std::size_t>(y * p.width + x);
            std::array<int, 3> v{};
            for (int c = 0; c < 3; ++c) {
                // The same rounding as the engine, (e + divisor / 2) / divisor truncated toward
                // zero, then clamped to 0 to 255.
                v[c] = std::clamp(p.rgb[at][c] +
                                      static_cast<int>((error[at][c] + divisor / 2) / divisor),
                                  0, 255);
            }
            // chosen is overwritten with the matched colour. The spread error v - chosen uses the
            // clamped v, as CorrectedValuesAreClamped requires.
            std::array<int, 3> chosen = v;
            out[at] = lookup.MatchColor(chosen[0], chosen[1], chosen[2]);
            for (const Weight& w : kernel) {
                // Multiplying by dir mirrors the kernel on rows scanned right to left.
                const int tx = x + w.offset * dir;
                const int ty = y + w.dy;
                // Taps off either side or below the last row are dropped, not folded back. ty
                // never falls above y because every dy is at least 0.
                if (tx < 0 || tx >= p.width || ty >= p.height) {
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    error[static_cast<std::size_t>(ty * p.width + tx)][c] +=
                        w.weight * (v[c] - chosen[c]);
                }
            }
        }
    }
    return out;
}

// Adds each (offset, weight) and its mirror at -offset, except offset 0, which would otherwise
// count twice. symmetric(1, {{2, 2}, {1, 4}, {0, 8}}) gives five taps: ±2 of weight 2, ±1 of
// weight 4 and 0 of weight 8.
std::vector<Weight> symmetric(int dy, std::initializer_list<std::pair<int, int>> sides) {
    std::vector<Weight> w;
    for (auto [offset, weight] : sides) {
        w.push_back({dy, offset, weight});
        if (offset != 0) {
            w.push_back({dy, -offset, weight});
        }
    }
    return w;
}

std::vector<Weight> join(std::initializer_list<std::vector<Weight>> parts) {
    std::vector<Weight> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

TEST(Dither, EveryKernelMatchesItsWeightTable) {
    struct Case {
        DitherMethod method;
        std::vector<Weight> kernel;
        int divisor;
    };
    // Each divisor equals the sum of its kernel's weights. Stucki, for example, is 8 + 4, plus 2 +
    // 4 + 8 + 4 + 2, plus 1 + 2 + 4 + 2 + 1, which is 42.
    const Case cases[] = {
        {DitherFloydSteinberg, {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}}, 16},
        {DitherStucki,
         join({{{0, 1, 8}, {0, 2, 4}},
               symmetric(1, {{2, 2}, {1, 4}, {0, 8}}),
               symmetric(2, {{2, 1}, {1, 2}, {0, 4}})}),
         42},
        {DitherSierra,
         join({{{0, 1, 5}, {0, 2, 3}},
               symmetric(1, {{2, 2}, {1, 4}, {0, 5}}),
               symmetric(2, {{1, 2}, {0, 3}})}),
         32},
        {DitherJaJuNi,
         join({{{0, 1, 7}, {0, 2, 5}},
               symmetric(1, {{2, 3}, {1, 5}, {0, 7}}),
               symmetric(2, {{2, 1}, {1, 3}, {0, 5}})}),
         48},
        {DitherSteveArche,
         join({{{0, 2, 32}, {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16}},
               symmetric(2, {{2, 12}, {0, 26}}),
               symmetric(3, {{3, 5}, {1, 12}})}),
         200},
        {DitherBurkes, join({{{0, 1, 8}, {0, 2, 4}}, symmetric(1, {{2, 2}, {1, 4}, {0, 8}})}), 32},
    };
    // Eight corner colours: bit 0 picks red 0 or 255, bit 1 green 0 or 200, and bit 2 blue 0 or
    // 230.
    Palette palette;
    for (int i = 0; i < 8; ++i) {
        palette.entries.push_back({static_cast<std::uint8_t>((i & 1) * 255),
                                   static_cast<std::uint8_t>((i >> 1 & 1) * 200),
                                   static_cast<std::uint8_t>((i >> 2) * 230), 0});
    }
    // Widths 1 and 2 put most taps outside the row, so the edge dropping is compared as well as
    // the inner pixels.
    for (const Picture& picture : {testPicture(13, 7), testPicture(1, 9), testPicture(2, 5)}) {
        for (const Case& c : cases) {
            TSlowColorLookup lookup(palette);
            // CreateDitherEngine takes the method, the row width and the lookup the engine maps
            // through.
            auto engine = CreateDitherEngine(c.method, picture.width, lookup);
            ASSERT_NE(engine, nullptr);
            EXPECT_EQ(mapPicture(*engine, picture),
                      referenceDither(picture, c.kernel, c.divisor, palette))
                << "method " << static_cast<int>(c.method) << " width " << picture.width;
        }
    }
    TSlowColorLookup lookup(palette);
    // Method 7 has no engine and yields nullptr.
    EXPECT_EQ(CreateDitherEngine(7, 4, lookup), nullptr);
}

// Every channel is a multiple of 51, so each pixel matches a web colour exactly with zero error.
// With nothing to spread, methods 1 to 6 must give the same indices as the plain engine.
TEST(Dither, WebColoursAreUnchangedByEveryMethod) {
    Picture p{6, 6, {}};
    for (int i = 0; i < 36; ++i) {
        p.rgb.push_back({51 * (i % 6), 51 * (i / 6), 51 * ((i * 7) % 6)});
    }
    TNetscapeColorLookup nearest;
    // The bare TDitherEngine passes each pixel to the lookup unchanged, as the serpentine test's
    // recorded values show.
    TDitherEngine plain(6, nearest);
    const std::vector<int> expected = mapPicture(plain, p);
    for (int method = 1; method <= 6; ++method) {
        TNetscapeColorLookup lookup;
        auto engine = CreateDitherEngine(method, 6, lookup);
        EXPECT_EQ(mapPicture(*engine, p), expected) << method;
    }
}

TEST(Dither, SerpentineOrderHandsOverAtTheSameColumn) {
    RecordingLookup lookup;
    TDitherEngine engine(3, lookup);
    Picture p{3, 3, {}};
    for (int i = 0; i < 9; ++i) {
        p.rgb.push_back({i, i, i});
    }
    mapPicture(engine, p);
    // Row 1 is scanned right to left from column 2, where row 0 ended, then row 2 again left to
    // right.
    EXPECT_EQ(lookup.asked, (std::vector<int>{0, 1, 2, 5, 4, 3, 6, 7, 8}));
}

} // namespace
} // namespace lumaroll
