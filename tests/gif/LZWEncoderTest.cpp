// The image-data coders: worked byte examples, the exact code stream, the
// string-table bound, and round trips through giflib.
#include "gif/codec/LZWEncoder.h"

#include "gif/codec/GIFException.h"
#include "gif/codec/GIFWriter.h"
#include "gif/codec/HashTable.h"
#include "gif/codec/MemoryStream.h"
#include "gif/codec/RLEEncoder.h"
#include "support/CodeReader.h"
#include "support/GiflibDecoder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

namespace lumaroll {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Selects which encoder the encode helper runs.
enum class Coder { LZW, RLE };

// Runs one frame through the chosen encoder and returns every byte written: the code-size byte,
// the length-prefixed sub-blocks and the terminator. EncodeFrame takes height before width.
Bytes encode(Coder coder, const Bytes& pixels, int width, int height, int codeSize,
             bool interlaced = false, int colorLimit = 256) {
    MemoryStream out;
    if (coder == Coder::LZW) {
        TLZWEncoder().EncodeFrame(out, codeSize, colorLimit, pixels.data(), interlaced, height,
                                  width);
    } else {
        TRLEEncoder().EncodeFrame(out, codeSize, colorLimit, pixels.data(), interlaced, height,
                                  width);
    }
    return out.bytes();
}

// Pixels in which no (pixel, next pixel) pair repeats, so the LZW coder
// misses on every pixel and sends each pixel as its own code.
Bytes distinctPairs(int count, int colors) {
    // When the first choice repeats a used pair, the probe steps next up by one modulo colors
    // until the pair is new. For example i = 1 gives 0 then 1, and i = 2 gives 1 * 7 + 2 = 9.
    std::set<std::pair<int, int>> used;
    Bytes pixels = {0};
    for (int i = 1; i < count; ++i) {
        const int prev = pixels.back();
        int next = (prev * 7 + i) % colors;
        while (used.count({prev, next}) != 0) {
            next = (next + 1) % colors;
        }
        used.insert({prev, next});
        pixels.push_back(static_cast<std::uint8_t>(next));
    }
    return pixels;
}

TEST(LZWEncoder, OnePixelFrameBytes) {
    // Code size 2 gives clear 4, end 5 and 3-bit codes. Packed low bits first, clear 4, pixel 0
    // and end 5 make 4 + (0 << 3) + (5 << 6) = 324 = 0x144, so after the size byte 0x02 comes a
    // two-byte sub-block 0x44 0x01, then the 0x00 terminator.
    const Bytes expected = {0x02, 0x02, 0x44, 0x01, 0x00};
    EXPECT_EQ(encode(Coder::LZW, {0}, 1, 1, 2, false, 4), expected);
    // A two-colour table's code size 1 is written as 2, with clear 4 and end 5.
    EXPECT_EQ(encode(Coder::LZW, {0}, 1, 1, 1, false, 2), expected);
}

// Pixels from distinctPairs make the coder miss on every pixel, so the stream holds one code per
// pixel and each width change can be followed exactly.
TEST(LZWEncoder, CodeWidthGrowsAt512AndClearsAfter4094) {
    const int count = 5000;
    const Bytes pixels = distinctPairs(count, 256);
    const Bytes data = encode(Coder::LZW, pixels, count, 1, 8);
    test::CodeReader reader(data);

    // Every miss j (j >= 1) sends pixel j-1 at the width in force, then stores
    // code 258 + j - 1; the width grows after the code whose emission finds
    // the next free code above the limit; at next free 4095 a clear follows.
    ASSERT_EQ(reader.read(9), 256);
    // width and nextFree track the encoder's state: 9-bit codes and first free code 258 after
    // clear 256 and end 257.
    int width = 9;
    int nextFree = 258;
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(reader.read(width), pixels[i]) << "pixel " << i << " width " << width;
        if (i == count - 1) {
            break;
        }
        // Once the next free code reaches 4095 the coder sends a clear at width 12 and starts over
        // at width 9 and 258.
        if (nextFree >= 4095) {
            ASSERT_EQ(width, 12);
            ASSERT_EQ(reader.read(12), 256) << "clear after code 4094";
            width = 9;
            nextFree = 258;
        } else {
            // The width grows when the next free code exceeds the largest value the current width
            // holds; at width 12 the limit 4096 is never passed because a clear comes first. For i
            // = 254, nextFree is 258 + 254 = 512 > 511, so the width becomes 10.
            const bool grow = nextFree > (width == 12 ? 4096 : (1 << width) - 1);
            if (i == 254) {
                EXPECT_TRUE(grow) << "the 255th code finds next free 512";
            }
            width += grow ? 1 : 0;
            ++nextFree;
        }
    }
    // The end code 257 follows the last pixel at the width then in force.
    EXPECT_EQ(reader.read(width), 257);
}

// With one-pixel rows holding their own row number, the code order shows the GIF interlace order:
// rows 0, 8, 16..., then 4, 12..., then 2, 6, 10..., then the odd rows. Code size 4 gives clear
// 16, end 17 and 5-bit codes, and at most eight stored strings keep the next free code below 31.
TEST(LZWEncoder, InterlacedRowOrder) {
    struct Case {
        int height;
        std::vector<int> order;
    };
    for (const Case& c :
         {Case{3, {0, 2, 1}}, Case{5, {0, 4, 2, 1, 3}}, Case{9, {0, 8, 4, 2, 6, 1, 3, 5, 7}}}) {
        Bytes pixels;
        for (int row = 0; row < c.height; ++row) {
            pixels.push_back(static_cast<std::uint8_t>(row));
        }
        const Bytes data = encode(Coder::LZW, pixels, 1, c.height, 4, true, 16);
        test::CodeReader reader(data);
        ASSERT_EQ(reader.read(5), 16);
        for (int row : c.order) {
            EXPECT_EQ(reader.read(5), row) << "height " << c.height;
        }
        EXPECT_EQ(reader.read(5), 17);
    }
}

TEST(LZWEncoder, SubBlocksOfAtMost255Bytes) {
    // Find frames whose data fills exactly 255 and exactly 256 code bytes.
    bool sawExact = false;
    bool sawOneMore = false;
    for (int n = 150; n < 260 && !(sawExact && sawOneMore); ++n) {
        const Bytes data = encode(Coder::LZW, distinctPairs(n, 256), n, 1, 8);
        // With one sub-block the frame is a code-size byte, a length byte, the codes and a
        // terminator, so size minus 3 counts the code bytes.
        const std::size_t codeBytes = data.size() - 3;
        if (codeBytes == 255) {
            sawExact = true;
            ASSERT_EQ(data.size(), 258u);
            EXPECT_EQ(data[1], 255);
            EXPECT_EQ(data[257], 0) << "no empty sub-block before the terminator";
        } else if (data.size() == 260) {
            sawOneMore = true;
            EXPECT_EQ(data[1], 255);
            EXPECT_EQ(data[257], 1);
            EXPECT_EQ(data[259], 0);
        }
    }
    EXPECT_TRUE(sawExact);
    EXPECT_TRUE(sawOneMore);
}

TEST(LZWEncoder, PixelAtColorLimitRaises) {
    for (Coder coder : {Coder::LZW, Coder::RLE}) {
        MemoryStream out;
        // Code size 3 with a colour limit of 4 makes pixel 4 invalid for both coders.
        const Bytes pixels = {0, 1, 2, 3, 4, 0};
        std::unique_ptr<TGIFEncoder> encoder;
        if (coder == Coder::LZW) {
            encoder = std::make_unique<TLZWEncoder>();
        } else {
            encoder = std::make_unique<TRLEEncoder>();
        }
        try {
            encoder->EncodeFrame(out, 3, 4, pixels.data(), false, 1, 6);
            FAIL() << "no error raised";
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Color not in color table");
        }
        // The code-size byte and the partial sub-block are written, no terminator.
        ASSERT_GE(out.bytes().size(), 3u);
        EXPECT_EQ(out.bytes()[0], 3);
        // The stream holds the code-size byte plus exactly one sub-block whose length byte matches
        // the bytes after it.
        EXPECT_EQ(out.bytes().size(), 2u + out.bytes()[1]);
    }
}

TEST(RLEEncoder, TenEqualPixels) {
    // Ten equal pixels must give this exact 9-bit code sequence ending in end code 257; afterwards
    // fewer than 8 bits remain, so only padding of the last byte is left.
    const Bytes data = encode(Coder::RLE, Bytes(10, 7), 10, 1, 8);
    test::CodeReader reader(data);
    for (int code : {256, 7, 258, 259, 260, 257}) {
        EXPECT_EQ(reader.read(9), code);
    }
    EXPECT_LT(reader.bitsLeft(), 8u);
}

TEST(RLEEncoder, IntSqrtAndTriangleCost) {
    // IntSqrt must equal the truncated floating-point root for every seventh value below 100000.
    for (int x = 0; x < 100000; x += 7) {
        EXPECT_EQ(IntSqrt(x), static_cast<int>(std::sqrt(static_cast<double>(x)))) << x;
    }
    // Runs of 1+2+3 = 6 pixels take three codes; 7 pixels take four.
    EXPECT_EQ(TriangleCost(6, 100), 3);
    EXPECT_EQ(TriangleCost(7, 100), 4);
    // Runs of at most 3: one full 1+2+3 (three codes), then 4 pixels in three more.
    EXPECT_EQ(TriangleCost(10, 3), 6);
}

TEST(HashTable, ProbingIsBoundedWhenACycleIsFull) {
    // Fill every slot on the probe cycle of slot 1 (the powers of two modulo
    // 8009), then store and look up one more key that hashes onto it.
    THashTable table;
    std::set<std::uint32_t> cycle;
    // Doubling from 1 modulo kSize comes back to 1 after 4004 steps; the loop stops at the first
    // repeat, so this collects the whole cycle.
    for (std::uint32_t h = 1; cycle.insert(h).second; h = (h * 2) % THashTable::kSize) {
    }
    ASSERT_EQ(cycle.size(), 4004u);
    std::uint32_t key = 0;
    int code = 0;
    // hashOf mirrors the table's hash so the test can pick keys that land on the cycle.
    auto hashOf = [](std::uint32_t k) { return (k ^ (k >> 4)) % THashTable::kSize; };
    // Keys are tried in increasing order and only those hashing onto the cycle are stored, with
    // codes kept to 12 bits, until every cycle slot is taken.
    for (std::size_t stored = 0; stored < cycle.size(); ++key) {
        if (cycle.count(hashOf(key)) != 0) {
            ASSERT_TRUE(table.StoreString(key, code++ & 0xFFF));
            ++stored;
        }
    }
    while (cycle.count(hashOf(key)) == 0) {
        ++key;
    }
    // With the cycle full, looking up a new key must return -1 and storing must fail rather than
    // probe forever; EmptyTable frees the slots again.
    EXPECT_EQ(table.LookupString(key), -1);
    EXPECT_FALSE(table.StoreString(key, 1));
    table.EmptyTable();
    EXPECT_TRUE(table.StoreString(key, 1));
    EXPECT_EQ(table.LookupString(key), 1);
}

TEST(GIFWriter, ReadAndSeekAreInvalid) {
    MemoryStream target;
    TGIFWriter writer(target);
    std::uint8_t byte = 0;
    // The writer accepts only writes: read and seek both throw.
    EXPECT_THROW(writer.read(&byte, 1), GIFException);
    EXPECT_THROW(writer.seek(0, SeekOrigin::Begin), GIFException);
    try {
        writer.read(&byte, 1);
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Invalid stream operation");
    }
}

// ---- Round trips through giflib ------------------------------------------

enum class Pattern { Noise, Gradient, Flat, Stripes, Blocks };

// Fills width x height indices below colors from a seeded generator, so each case repeats exactly.
// Gradient stays below colors because x + y is at most width + height - 2: with 4 colours at 3x17
// the largest is 18 * 4 / 20 = 3. Stripes are 3-pixel bands with about one pixel in 50 shifted by
// one; Blocks are 16 by 9 tiles.
Bytes makePixels(Pattern pattern, int width, int height, int colors, unsigned seed) {
    Bytes pixels(static_cast<std::size_t>(width) * height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int value = 0;
            switch (pattern) {
            case Pattern::Noise:
                value = static_cast<int>(rng() % colors);
                break;
            case Pattern::Gradient:
                value = (x + y) * colors / (width + height);
                break;
            case Pattern::Flat:
                value = colors - 1;
                break;
            case Pattern::Stripes:
                value = (x / 3 + (rng() % 50 == 0 ? 1 : 0)) % colors;
                break;
            case Pattern::Blocks:
                value = ((x / 16) * 7 + (y / 9) * 3) % colors;
                break;
            }
            pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(value);
        }
    }
    return pixels;
}

struct RoundTrip {
    int width;
    int height;
    Pattern pattern;
};

// Parameters are the coder, interlacing and the code size, which Range(2, 9) runs from 2 to 8.
class CoderRoundTrip : public ::testing::TestWithParam<std::tuple<Coder, bool, int>> {};

TEST_P(CoderRoundTrip, GiflibDecodesTheSamePixels) {
    const auto [coder, interlaced, codeSize] = GetParam();
    // The colour limit equals the full table size, so every generated index is legal.
    const int colors = 1 << codeSize;
    const RoundTrip cases[] = {
        {1, 1, Pattern::Noise},      {1, 1, Pattern::Flat},       {7, 3, Pattern::Noise},
        {3, 17, Pattern::Gradient},  {64, 64, Pattern::Noise},    {100, 37, Pattern::Stripes},
        {320, 180, Pattern::Noise},  {320, 180, Pattern::Flat},   {320, 180, Pattern::Gradient},
        {257, 129, Pattern::Blocks}, {1000, 700, Pattern::Noise}, {1000, 700, Pattern::Blocks},
    };
    // Each case gets its own seed, so noise differs between cases but is the same on every run.
    unsigned seed = 1;
    for (const RoundTrip& c : cases) {
        const Bytes pixels = makePixels(c.pattern, c.width, c.height, colors, seed++);
        const Bytes data = encode(coder, pixels, c.width, c.height, codeSize, interlaced, colors);
        // The raw image data is wrapped into a decodable file and given to giflib; its pixels must
        // equal the source in plain row order, so interlaced frames must decode back to the same
        // layout.
        const auto decoded = test::decodeWithGiflib(
            test::wrapImageData(data, c.width, c.height, codeSize, interlaced));
        ASSERT_TRUE(decoded.ok) << decoded.error << " at " << c.width << "x" << c.height;
        ASSERT_EQ(decoded.frames.size(), 1u);
        ASSERT_TRUE(decoded.frames[0].pixels == pixels)
            << c.width << "x" << c.height << " pattern " << static_cast<int>(c.pattern);
    }
}

INSTANTIATE_TEST_SUITE_P(AllCodeSizes, CoderRoundTrip,
                         ::testing::Combine(::testing::Values(Coder::LZW, Coder::RLE),
                                            ::testing::Bool(), ::testing::Range(2, 9)),
                         [](const auto& test) {
                             // Names read like LZWInterlacedCodeSize5.
                             return std::string(std::get<0>(test.param) == Coder::LZW ? "LZW"
                                                                                      : "RLE") +
                                    (std::get<1>(test.param) ? "Interlaced" : "Plain") +
                                    "CodeSize" + std::to_string(std::get<2>(test.param));
                         });

} // namespace
} // namespace lumaroll

namespace lumaroll {
namespace {

// A plain reading of the LZW rules with a map for the string table: the
// coder's direct index and hash table must give exactly these bytes.
Bytes referenceLZW(const Bytes& pixels, int codeSize) {
    // Starts the output with the code-size byte; bucket holds bits not yet forming a whole byte,
    // filled low bits first.
    Bytes out = {static_cast<std::uint8_t>(codeSize)};
    Bytes block;
    std::uint32_t bucket = 0;
    int bits = 0;
    int width = codeSize + 1;
    const int clear = 1 << codeSize;
    int nextFree = clear + 2;
    // Appends a code at the current width and moves each complete byte into block.
    auto emit = [&](int code) {
        bucket |= static_cast<std::uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            block.push_back(static_cast<std::uint8_t>(bucket & 0xFF));
            bucket >>= 8;
            bits -= 8;
        }
    };
    // Maps (prefix code, next pixel) to the code stored for that string.
    std::map<std::pair<int, int>, int> table;
    // The width test runs before nextFree is used for the new string, as in the width test above:
    // with code size 8, emitting while nextFree is 512 raises the width to 10 before 512 is
    // stored.
    auto emitAndGrow = [&](int code, bool isClear) {
        emit(code);
        if (isClear) {
            width = codeSize + 1;
        } else if (nextFree > (width == 12 ? 4096 : (1 << width) - 1)) {
            ++width;
        }
    };
    emitAndGrow(clear, true);
    // The first pixel starts the prefix, so pixels must not be empty.
    int prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const auto it = table.find({prefix, pixels[i]});
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        emitAndGrow(prefix, false);
        // At 4095 a clear is sent instead of storing, the map is emptied and codes restart at
        // clear + 2.
        if (nextFree >= 4095) {
            emitAndGrow(clear, true);
            table.clear();
            nextFree = clear + 2;
        } else {
            table[{prefix, pixels[i]}] = nextFree++;
        }
        prefix = pixels[i];
    }
    emitAndGrow(prefix, false);
    // The end code is sent at the width in force, with no growth check after it.
    emit(clear + 1);
    if (bits > 0) {
        block.push_back(static_cast<std::uint8_t>(bucket & 0xFF));
    }
    // The code bytes are split into sub-blocks of at most 255; when their count is a multiple of
    // 255 no empty block comes before the terminator.
    for (std::size_t pos = 0; pos < block.size(); pos += 255) {
        const std::size_t n = std::min<std::size_t>(255, block.size() - pos);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), block.begin() + pos, block.begin() + pos + n);
    }
    out.push_back(0);
    return out;
}

// For each code size 2 to 8 and three patterns at 300x200, the encoder's bytes must equal this
// reference exactly.
TEST(LZWEncoder, MatchesAPlainReadingOfTheRules) {
    unsigned seed = 100;
    for (int codeSize = 2; codeSize <= 8; ++codeSize) {
        for (Pattern pattern : {Pattern::Noise, Pattern::Blocks, Pattern::Stripes}) {
            const Bytes pixels = makePixels(pattern, 300, 200, 1 << codeSize, seed++);
            EXPECT_EQ(encode(Coder::LZW, pixels, 300, 200, codeSize, false, 1 << codeSize),
                      referenceLZW(pixels, codeSize))
                << "code size " << codeSize << " pattern " << static_cast<int>(pattern);
        }
    }
}

} // namespace
} // namespace lumaroll
