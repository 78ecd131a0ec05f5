// Frame preparation: the size rule, scaling and cutting, the watermark, and
// the colour steps against a literal reading of their rules.
#include "convert/prepare/FrameColorReducer.h"
#include "convert/prepare/FramePreparer.h"
#include "convert/prepare/FrameScaler.h"
#include "convert/prepare/NearestColor.h"
#include "convert/prepare/PaletteChooser.h"
#include "convert/prepare/SizeRule.h"
#include "convert/prepare/WatermarkOverlay.h"
#include "gif/document/GIFImage.h"
#include "gif/document/GIFSubImage.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

namespace lumaroll {
namespace {

// One size-rule case: the video's size, the options handed to ApplySizeRule and the options
// expected back. The option fields run scale, custom, stretch, width, height, x, y.
struct RuleCase {
    const char* name;
    int videoW, videoH;
    TSizeOptions in;
    TSizeOptions out;
};

// The expected numbers fit scaled sides that truncate side * scale / 100. For 80x60, a scale of 16
// gives 9.6 rows, so the scale rises to 17: 10.2 rows become 10, and 13.6 columns become 13. For
// 17x9 it rises to 112: 9 * 1.12 = 10.08 rows, while 111 would give 9.99.
TEST(SizeRule, Cases) {
    const RuleCase cases[] = {
        {"1920x1080 at 20",
         1920,
         1080,
         {20, false, false, 10, 10, 5, 5},
         {20, false, true, 384, 216, 0, 0}},
        {"640x48 at 20 rises to 21, the first scale with 10 rows",
         640,
         48,
         {20, false, true, 10, 10, 0, 0},
         {21, false, true, 134, 10, 0, 0}},
        {"80x60 at 10 rises to 17",
         80,
         60,
         {10, false, true, 10, 10, 0, 0},
         {17, false, true, 13, 10, 0, 0}},
        {"17x9 keeps a 10-pixel side",
         17,
         9,
         {20, false, true, 10, 10, 0, 0},
         {112, false, true, 19, 10, 0, 0}},
        {"8000x16 keeps a 10-pixel side",
         8000,
         16,
         {20, false, true, 10, 10, 0, 0},
         {63, false, true, 5040, 10, 0, 0}},
        {"window pushed left",
         1920,
         1080,
         {20, true, false, 300, 100, 150, 0},
         {20, true, false, 300, 100, 84, 0}},
        {"window too wide",
         1920,
         1080,
         {20, true, false, 400, 100, 10, 0},
         {20, true, false, 384, 100, 0, 0}},
        {"window pushed up",
         1920,
         1080,
         {20, true, false, 100, 200, 0, 50},
         {20, true, false, 100, 200, 0, 16}},
        {"stretch clears the window",
         1920,
         1080,
         {20, true, true, 300, 500, 40, 40},
         {20, true, true, 300, 216, 0, 0}},
        {"unticking custom ticks stretch",
         1920,
         1080,
         {20, false, false, 100, 100, 30, 30},
         {20, false, true, 384, 216, 0, 0}},
        {"scale clamped",
         100,
         100,
         {900, false, true, 10, 10, 0, 0},
         {500, false, true, 500, 500, 0, 0}},
        {"a scaled side never passes 65535",
         13108,
         16,
         {500, false, true, 10, 10, 0, 0},
         {499, false, true, 65408, 79, 0, 0}},
        {"65535 itself fits",
         13107,
         16,
         {500, false, true, 10, 10, 0, 0},
         {500, false, true, 65535, 80, 0, 0}},
    };
    // Each field is checked on its own, so a failure names both the case and the field that
    // differs.
    for (const RuleCase& c : cases) {
        const TSizeState s = ApplySizeRule(c.videoW, c.videoH, c.in);
        EXPECT_EQ(s.options.scale, c.out.scale) << c.name;
        EXPECT_EQ(s.options.stretch, c.out.stretch) << c.name;
        EXPECT_EQ(s.options.width, c.out.width) << c.name;
        EXPECT_EQ(s.options.height, c.out.height) << c.name;
        EXPECT_EQ(s.options.x, c.out.x) << c.name;
        EXPECT_EQ(s.options.y, c.out.y) << c.name;
    }
    // With custom set, the state exposes the window's limits. Here widthMax is the scaled width,
    // 1920 * 20 / 100 = 384, and yMax is the scaled height, 216.
    const TSizeState window = ApplySizeRule(1920, 1080, {20, true, false, 100, 100, 0, 0});
    EXPECT_EQ(window.widthMax, 384);
    EXPECT_EQ(window.yMax, 216);
    EXPECT_TRUE(window.xEnabled && window.widthEnabled && window.stretchEnabled);
    // With custom off and stretch on, width, X and stretch are all reported as disabled.
    const TSizeState plain = ApplySizeRule(1920, 1080, {20, false, true, 100, 100, 0, 0});
    EXPECT_FALSE(plain.widthEnabled || plain.xEnabled || plain.stretchEnabled);
}

// Builds a one-colour BGRA image, writing blue, green and red in that byte order. The fourth byte
// of each pixel is left as resize left it.
BgraImage solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    BgraImage image;
    image.resize(w, h);
    for (int i = 0; i < w * h; ++i) {
        image.pixels[4 * i] = b, image.pixels[4 * i + 1] = g, image.pixels[4 * i + 2] = r;
    }
    return image;
}

// The source is BGRA with red 200 in byte 2. The check reads byte 0 of an RGB pixel at the far
// corner (16, 10), so it covers both the channel reorder and that the whole 17x11 is filled.
TEST(ScaleAndCrop, StretchCropAndRounding) {
    const BgraImage frame = solid(40, 30, 200, 100, 50);
    RgbImage work;
    ScaleAndCropFrame(frame, work, true, 300, 17, 11, 5, 5);
    ASSERT_EQ(work.width, 17) << "stretch ignores scale, X and Y";
    ASSERT_EQ(work.height, 11);
    EXPECT_EQ(work.row(10)[3 * 16], 200);

    // ResizedSide(side, scale) is side * scale / 100 rounded half to even: 10 * 25 / 100 = 2.5
    // gives 2, and 30 * 25 / 100 = 7.5 gives 8.
    EXPECT_EQ(ResizedSide(10, 25), 2) << "2.5 rounds to even";
    EXPECT_EQ(ResizedSide(30, 25), 8) << "7.5 rounds to even";
    // A window at the scaled frame's edge: 40x30 at 50% is 20x15; the window
    // of 10x10 at (15, 10) has 5x5 of picture and black beyond.
    ScaleAndCropFrame(frame, work, false, 50, 10, 10, 15, 10);
    // The output takes the window's size, not the 20x15 scaled frame's.
    ASSERT_EQ(work.width, 10);
    // Window column 4 is scaled-frame column 19, the frame's last; column 5 would be column 20,
    // one past a frame 20 wide.
    EXPECT_EQ(work.row(4)[3 * 4], 200);
    EXPECT_EQ(work.row(4)[3 * 5], 0) << "right of the scaled frame";
    EXPECT_EQ(work.row(5)[0], 0) << "below the scaled frame";
}

// Blending, clipping at the picture's edges, the size below which a mark is ignored, and
// placements far out of range.
TEST(Watermark, BlendClipAndTooSmall) {
    RgbImage picture;
    picture.resize(4, 2);
    std::fill(picture.pixels.begin(), picture.pixels.begin() + 24, 100);
    RgbaImage mark;
    mark.resize(3, 3);
    // The mark is 3x3, so i % 3 is the column. Column 0 has alpha 255, column 1 alpha 128 and
    // column 2 alpha 0, all in colour (255, 0, 50).
    for (int i = 0; i < 9; ++i) {
        mark.pixels[4 * i] = 255, mark.pixels[4 * i + 1] = 0, mark.pixels[4 * i + 2] = 50;
        mark.pixels[4 * i + 3] =
            static_cast<std::uint8_t>(i % 3 == 0 ? 255 : (i % 3 == 1 ? 128 : 0));
    }
    // At x = -1 the mark's column 0 falls off the left edge. Its columns 1 and 2 land on picture
    // columns 0 and 1, and its third row falls below the 2-row picture.
    DrawWatermark(mark, picture, -1, 0);
    // Column 0 of the picture shows the watermark's column 1 (alpha 128).
    EXPECT_EQ(picture.row(0)[0], (255 * 128 + 100 * 127 + 127) / 255);
    // Byte 3 is picture column 1, under mark column 2, whose alpha is 0.
    EXPECT_EQ(picture.row(0)[3], 100) << "alpha 0 leaves the picture";
    // Byte 6 is picture column 2, past the mark's right edge once it is shifted left by one.
    EXPECT_EQ(picture.row(0)[6], 100) << "right of the watermark";

    // The mark is fully opaque white, so any change to the picture would show; the test expects a
    // 2x2 mark to be skipped entirely.
    RgbaImage tiny;
    tiny.resize(2, 2);
    std::fill(tiny.pixels.begin(), tiny.pixels.end(), 255);
    RgbImage before = picture;
    DrawWatermark(tiny, picture, 0, 0);
    EXPECT_EQ(picture.pixels, before.pixels) << "2 x 2 is no watermark";

    RgbaImage opaque;
    opaque.resize(60, 3);
    std::fill(opaque.pixels.begin(), opaque.pixels.end(), 255);
    RgbImage wide;
    wide.resize(20, 3);
    // At x = -50 the mark's columns 50 to 59 land on picture columns 0 to 9. Column 10 keeps the
    // zero it had after resize.
    DrawWatermark(opaque, wide, -50, 0);
    EXPECT_EQ(wide.row(1)[3 * 9], 255) << "the watermark's last 10 columns show";
    EXPECT_EQ(wide.row(1)[3 * 10], 0);

    // Places at the ends of the int range draw nothing and overflow nothing.
    const RgbImage untouched = wide;
    for (const auto& [x, y] : {std::pair{INT_MAX, 0}, std::pair{0, INT_MAX}, std::pair{INT_MIN, 0},
                               std::pair{INT_MAX - 10, INT_MAX - 1}}) {
        DrawWatermark(opaque, wide, x, y);
        EXPECT_EQ(wide.pixels, untouched.pixels) << x << ", " << y;
    }
}

// Draws `colors` random colours from a seeded generator, then fills each pixel with one of them.
// The picture is repeatable for a seed and has at most `colors` distinct colours.
RgbImage randomPicture(int w, int h, int colors, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::array<std::uint8_t, 3>> palette(static_cast<std::size_t>(colors));
    for (auto& c : palette) {
        c = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
             static_cast<std::uint8_t>(rng())};
    }
    RgbImage p;
    p.resize(w, h);
    for (int i = 0; i < w * h; ++i) {
        const auto& c = palette[rng() % palette.size()];
        std::copy(c.begin(), c.end(), p.pixels.begin() + 3 * i);
    }
    return p;
}

// A repeatable picture: red rises with the column, green with the row, and blue is x * y mod 256.
// This gives many colours to reduce.
RgbImage gradient(int w, int h) {
    RgbImage p;
    p.resize(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p.row(y) + 3 * x;
            px[0] = static_cast<std::uint8_t>(x * 255 / w);
            px[1] = static_cast<std::uint8_t>(y * 255 / h);
            px[2] = static_cast<std::uint8_t>((x * y) % 256);
        }
    }
    return p;
}

// The Part's error diffusion read literally, with a plain nearest search.
std::vector<std::uint8_t> literalDither(const RgbImage& p, const std::vector<Rgb>& palette) {
    // The bytes are copied into ints so that a pixel can take diffused error before it is clamped
    // back to 0..255.
    std::vector<int> v(p.pixels.begin(),
                       p.pixels.begin() + static_cast<std::ptrdiff_t>(p.byteCount()));
    std::vector<std::uint8_t> out;
    auto at = [&](int x, int y, int c) -> int& {
        return v[static_cast<std::size_t>((y * p.width + x) * 3 + c)];
    };
    // Raster order, left to right. Each channel's error goes 7/16 right, 3/16 down-left, 5/16 down
    // and 1/16 down-right. The C++ division truncates toward zero: an error of -5 sends -35 / 16 =
    // -2 to the right.
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const int i =
                NearestColorSearch::findPlain(palette, at(x, y, 0), at(x, y, 1), at(x, y, 2));
            out.push_back(static_cast<std::uint8_t>(i));
            const int chosen[3] = {palette[i].red, palette[i].green, palette[i].blue};
            for (int c = 0; c < 3; ++c) {
                const int e = at(x, y, c) - chosen[c];
                const struct {
                    int dx, dy, w;
                } shares[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
                for (const auto& s : shares) {
                    const int tx = x + s.dx, ty = y + s.dy;
                    // dy is only 0 or 1, so the lower bound of ty needs no check.
                    if (tx >= 0 && tx < p.width && ty < p.height) {
                        at(tx, ty, c) = std::clamp(at(tx, ty, c) + e * s.w / 16, 0, 255);
                    }
                }
            }
        }
    }
    return out;
}

// Three colours with four allowed: the palette holds exactly those three, and every pixel maps
// back to its own colour.
TEST(ReduceFrameColors, FewColoursAreKeptExactly) {
    FrameColorReducer reducer;
    const RgbImage three = randomPicture(23, 11, 3, 1);
    const IndexedPicture r = reducer.ReduceFrameColors(three, 4);
    ASSERT_EQ(r.palette.size(), 3u);
    for (int i = 0; i < 23 * 11; ++i) {
        const Rgb& c = r.palette[r.indices[static_cast<std::size_t>(i)]];
        EXPECT_EQ(c, (Rgb{three.pixels[3 * i], three.pixels[3 * i + 1], three.pixels[3 * i + 2]}))
            << "no dithering noise";
    }
    const RgbImage sixteen = randomPicture(30, 30, 16, 2);
    const IndexedPicture s = reducer.ReduceFrameColors(sixteen, 16);
    ASSERT_EQ(s.palette.size(), 16u);
    std::vector<Rgb> order;
    // Collects the first 16 distinct colours in raster order, which is the order the reducer's
    // palette is expected to follow.
    for (int i = 0; i < 900 && order.size() < 16; ++i) {
        const Rgb c{sixteen.pixels[3 * i], sixteen.pixels[3 * i + 1], sixteen.pixels[3 * i + 2]};
        if (std::find(order.begin(), order.end(), c) == order.end()) {
            order.push_back(c);
        }
    }
    EXPECT_EQ(s.palette, order) << "first-appearance order";
}

TEST(ReduceFrameColors, DiffusionFollowsTheRuleExactly) {
    FrameColorReducer reducer;
    // For each limit, the indices must equal a literal diffusion run with the reducer's own
    // palette, so only the mapping is checked and not the palette choice.
    for (int n : {4, 8, 64, 128}) {
        const RgbImage picture = gradient(37, 21);
        const IndexedPicture r = reducer.ReduceFrameColors(picture, n);
        EXPECT_LE(static_cast<int>(r.palette.size()), n);
        EXPECT_EQ(r.indices, literalDither(picture, r.palette)) << n << " colours";
    }
    // Through Reduce with 256 colours, every index is expected to be the plain nearest match, with
    // no error carried from pixel to pixel.
    const IndexedPicture full = reducer.Reduce(gradient(37, 21), 256);
    const RgbImage g = gradient(37, 21);
    for (int i = 0; i < 37 * 21; ++i) {
        EXPECT_EQ(full.indices[static_cast<std::size_t>(i)],
                  NearestColorSearch::findPlain(full.palette, g.pixels[3 * i], g.pixels[3 * i + 1],
                                                g.pixels[3 * i + 2]));
    }
}

TEST(ReduceFrameColors, AWatermarksOwnColourIsNotScatteredOverThePicture) {
    // A warm picture with grain and a pure green watermark; 16 colours. The
    // palette has the watermark's green; the diffusion used to pick it here
    // and there in the picture (94 pixels in this one).
    RgbImage picture;
    picture.resize(320, 180);
    std::mt19937 grain(2);
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < picture.width; ++x) {
            // Reds and browns with grain, stripes of a little green.
            const int g = static_cast<int>(grain() % 40);
            row[3 * x] = static_cast<std::uint8_t>(std::min(255, 120 + (x * 3) % 60 + g));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::min(255, y % 140 + g));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::min(255, ((x + y) * 2) % 90 + g / 2));
        }
    }
    // Only the green and alpha bytes are set. The search for {0, 255, 0} below depends on red and
    // blue staying 0 after resize.
    RgbaImage mark;
    mark.resize(60, 30);
    for (std::size_t i = 0; i < mark.byteCount(); i += 4) {
        mark.pixels[i + 1] = 255;
        mark.pixels[i + 3] = 255;
    }
    // At (250, 140) the 60x30 mark ends at column 310 and row 170, inside the 320x180 picture, so
    // its area is the whole mark.
    DrawWatermark(mark, picture, 250, 140);
    const TPictureArea area = WatermarkArea(mark, 250, 140, picture.width, picture.height);
    EXPECT_EQ(area.width, 60);
    EXPECT_EQ(area.height, 30);
    const std::vector<Rgb> palette = PaletteChooser().Choose(picture, 16);
    ASSERT_NE(std::find(palette.begin(), palette.end(), Rgb{0, 255, 0}), palette.end());
    // Counts pixels mapped to pure green, split into those inside and those outside the
    // watermark's area.
    const auto strays = [&](const IndexedPicture& mapped) {
        int outside = 0;
        int inside = 0;
        for (int y = 0; y < mapped.height; ++y) {
            for (int x = 0; x < mapped.width; ++x) {
                const Rgb c =
                    mapped.palette[mapped.indices[static_cast<std::size_t>(y * mapped.width + x)]];
                if (c == Rgb{0, 255, 0}) {
                    (area.Contains(x, y) ? inside : outside) += 1;
                }
            }
        }
        return std::pair{outside, inside};
    };
    // The same picture and palette are mapped twice: once without the area and once with it, so
    // any difference comes from the area alone.
    const auto [before, markBefore] = strays(FrameColorReducer::MapToPalette(picture, palette, 16));
    const auto [after, markAfter] =
        strays(FrameColorReducer::MapToPalette(picture, palette, 16, area));
    std::printf("green pixels outside the watermark: %d without its area, %d with\n", before,
                after);
    EXPECT_GT(before, 0) << "the picture shows the fault";
    EXPECT_EQ(after, 0);
    EXPECT_EQ(markAfter, markBefore) << "the watermark itself keeps its colour";
    // All 60 * 30 = 1800 mark pixels stay green.
    EXPECT_EQ(markAfter, 60 * 30);
}

TEST(PaletteChooser, AQuantizerFailureIsAnErrorNotABlackFrame) {
    // Noise cannot be shown in 4 colours at the quality demanded here, so
    // libimagequant refuses; the chooser must say so rather than hand back
    // a palette that turns the frame black.
    RgbImage noise;
    noise.resize(64, 64);
    std::mt19937 random(7);
    for (auto& byte : noise.pixels) {
        byte = static_cast<std::uint8_t>(random());
    }
    PaletteChooser demanding(PaletteChooser::kDefaultSpeed, 100);
    try {
        demanding.Choose(noise, 4);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("could not be chosen"), std::string::npos) << e.what();
    }
    // A default chooser, with no demanding quality, returns a full 4-colour palette for the same
    // noise.
    EXPECT_EQ(PaletteChooser().Choose(noise, 4).size(), 4u) << "the usual setting copes";
}

TEST(ReduceFrameColors, ConsecutiveFramesKeepAPaletteThatStillFits) {
    FrameColorReducer reducer;
    const RgbImage first = gradient(64, 48);
    RgbImage second = first;
    // Only the red bytes of row 20's first 8 pixels change.
    for (int x = 0; x < 8; ++x) {
        second.row(20)[3 * x] = 255; // a few pixels change
    }
    RgbImage other;
    other.resize(64, 48);
    // A blue picture with red from 0 to 54 and no green, far from the gradient's colours.
    for (int i = 0; i < 64 * 48; ++i) {
        other.pixels[3 * i] = static_cast<std::uint8_t>(i % 7 * 9), other.pixels[3 * i + 2] = 255;
    }
    const IndexedPicture a = reducer.ReduceFrameColors(first, 16);
    const IndexedPicture b = reducer.ReduceFrameColors(second, 16);
    EXPECT_EQ(a.palette, b.palette) << "a nearly unchanged frame keeps the palette";
    // The first 64 * 19 = 1216 indices cover rows 0 to 18, all of which lie wholly above row 20.
    EXPECT_EQ(
        std::mismatch(a.indices.begin(), a.indices.begin() + 64 * 19, b.indices.begin()).first,
        a.indices.begin() + 64 * 19)
        << "and the rows above the change keep their indices";
    const IndexedPicture c = reducer.ReduceFrameColors(other, 16);
    EXPECT_NE(c.palette, b.palette) << "a different picture gets its own";
}

// Palettes of 1 to 256 entries. About one entry in five copies an earlier one, and every third
// round uses multiples of 32, so ties are common; the accelerated find must break each tie the way
// findPlain does.
TEST(NearestColor, AcceleratedSearchEqualsThePlainOne) {
    std::mt19937 rng(42);
    for (int round = 0; round < 60; ++round) {
        const int size = 1 + static_cast<int>(rng() % 256);
        std::vector<Rgb> palette;
        for (int i = 0; i < size; ++i) {
            if (i > 0 && rng() % 5 == 0) {
                palette.push_back(palette[rng() % palette.size()]); // duplicates: ties
            } else if (round % 3 == 0) {
                const auto v = static_cast<std::uint8_t>(rng() % 8 * 32); // coarse grid: many ties
                palette.push_back({v, static_cast<std::uint8_t>(rng() % 8 * 32),
                                   static_cast<std::uint8_t>(rng() % 8 * 32)});
            } else {
                palette.push_back({static_cast<std::uint8_t>(rng()),
                                   static_cast<std::uint8_t>(rng()),
                                   static_cast<std::uint8_t>(rng())});
            }
        }
        NearestColorSearch search(palette);
        // 3000 random queries per palette; the first mismatch stops the test and reports the round
        // and colour.
        for (int k = 0; k < 3000; ++k) {
            const int r = static_cast<int>(rng() % 256), g = static_cast<int>(rng() % 256),
                      b = static_cast<int>(rng() % 256);
            ASSERT_EQ(search.find(r, g, b), NearestColorSearch::findPlain(palette, r, g, b))
                << "round " << round << " colour " << r << "," << g << "," << b;
        }
    }
}

// A 64x48 frame at 50% with stretch becomes 32 wide. Being one colour, it takes palette entry 0,
// whose fourth field is 0, and the table is padded out to 256 entries.
TEST(FramePreparer, HandsOverAnEightBitBitmap) {
    const BgraImage frame = solid(64, 48, 10, 20, 30);
    FramePreparer preparer;
    TFrameOptions options;
    options.size = ApplySizeRule(64, 48, {50, false, true, 10, 10, 0, 0}).options;
    options.colors = 256;
    const TBitmap bitmap = preparer.Prepare(frame, options);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(bitmap.Width(), 32);
    ASSERT_EQ(bitmap.ColorTable.entries.size(), 256u);
    EXPECT_EQ(bitmap.ColorTable.entries[0], (PaletteEntry{10, 20, 30, 0}));
    EXPECT_EQ(bitmap.ColorTable.entries[1], PaletteEntry{}) << "unused entries are black";
    // Adding the bitmap to a document keeps all 256 entries as the frame's local colours, and the
    // document takes the frame's width.
    TGIFImage doc;
    TGIFSubImage* f = doc.Frames.Frame(doc.AddFrame(bitmap));
    EXPECT_EQ(f->LocalColors.EntryCount(), 256);
    EXPECT_EQ(doc.Width(), 32);
}

} // namespace
} // namespace lumaroll
