// The optimizer never changes what an animation shows: composed through
// giflib with disposal applied, the optimized file shows the same pictures,
// each for the same total time, and it is never larger.
#include "DocumentFixtures.h"
#include "gif/document/GIFOptimizer.h"
#include "support/FfmpegTools.h"
#include "support/GiflibDecoder.h"
#include "video/VideoDecoder.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace lumaroll {
namespace {

using test::Bytes;
// Builds each animation twice, leaves one copy plain and runs the crop, merge, cleanup and
// colour-table passes on the other, saves both, decodes them with giflib and compares what each
// one shows. timeline turns a saved file into a list of composed screens with their delays, and
// joins neighbours whose pictures are equal, so a frame the optimizer dropped shows up as time
// added to the frame next to it. syntheticDocuments holds named builders for disposal,
// transparency, global tables and repeated content, and RealVideoFrames puts sampled video
// pictures through the same check. kBackground is passed to composeFrames as the background
// colour.
constexpr std::uint32_t kBackground = 0xFF000000u; // no GIF colour has it

// One picture as a viewer sees it, with the total time it stays on screen.
struct Shown {
    std::vector<std::uint32_t> picture;
    // Sum of the giflib delays of consecutive frames that compose to this same picture.
    int time;
};

// Pictures in display order with their times, equal neighbours joined.
std::vector<Shown> timeline(const Bytes& file) {
    const auto gif = test::decodeWithGiflib(file);
    // EXPECT rather than ASSERT, so a failed decode is reported and composing still runs.
    EXPECT_TRUE(gif.ok) << gif.error;
    const auto pictures = test::composeFrames(gif, kBackground);
    std::vector<Shown> shown;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Reads frames[i] as the delay of pictures[i], which takes one composed picture per
        // decoded frame.
        const int time = gif.frames[i].delay;
        // Joining equal neighbours makes the two files comparable: plain frames A(10), A(20),
        // A(30), B(40) give [A 60, B 40], and an optimized file that merged the repeats gives the
        // same list.
        if (!shown.empty() && shown.back().picture == pictures[i]) {
            shown.back().time += time;
        } else {
            shown.push_back({pictures[i], time});
        }
    }
    return shown;
}

// Frames of w x h with a local table of `colors` grey-ish entries, drawn by
// paint(frame index, x, y) -> colour index.
void paintFrames(TGIFImage& doc, int frames, int w, int h, int colors,
                 const std::function<int(int, int, int)>& paint, std::uint16_t delay) {
    for (int i = 0; i < frames; ++i) {
        // Row-major index buffer, one byte per pixel, w*h long.
        Bytes pixels(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                pixels[static_cast<std::size_t>(y) * w + x] =
                    static_cast<std::uint8_t>(paint(i, x, y));
            }
        }
        // Every frame covers the whole w x h screen from the origin, with its own grey table and a
        // control block carrying delay.
        test::addControl(test::addFrame(doc, 0, 0, w, h, test::greyRamp(colors), pixels), delay);
    }
}

int square(int i, int x, int y) {
    // A 6x6 square of index 7 that starts at x = 4 and moves two pixels right per frame; frame 3
    // covers x 10..15, y 5..10. The rest is a pattern of indices 0..4.
    const int sx = 4 + i * 2;
    return (x >= sx && x < sx + 6 && y >= 5 && y < 11) ? 7 : ((x / 4 + y / 3) % 5);
}

using Builder = std::function<void(TGIFImage&)>;

const std::map<std::string, Builder>& syntheticDocuments() {
    static const std::map<std::string, Builder> docs = {
        {"static opening",
         [](TGIFImage& d) {
             // Six identical frames with the square where frame 0 puts it, then four moving
             // frames. The first moving frame (i = 0) repeats the opening, so timeline joins seven
             // frames into one picture of 6*10+4 = 64.
             paintFrames(
                 d, 6, 32, 24, 16, [](int, int x, int y) { return square(0, x, y); }, 10);
             paintFrames(d, 4, 32, 24, 16, square, 4);
         }},
        {"slow pan",
         [](TGIFImage& d) {
             // The pattern shifts one column per frame, modulo 32, so almost every pixel changes
             // and little can be merged.
             paintFrames(
                 d, 8, 40, 20, 32,
                 [](int i, int x, int y) { return ((x + i) * 7 + y * 13 + (x + i) * y) % 32; }, 5);
         }},
        {"flashing",
         [](TGIFImage& d) {
             // A checkerboard of indices 0 and 3 that inverts on every frame, so every pixel
             // changes each time.
             paintFrames(
                 d, 6, 16, 16, 4, [](int i, int x, int y) { return (x + y + i) % 2 == 0 ? 0 : 3; },
                 8);
         }},
        {"disposal to background and to previous",
         [](TGIFImage& d) {
             paintFrames(
                 d, 1, 30, 20, 8, [](int, int x, int y) { return (x * y) % 8; }, 10);
             for (int i = 0; i < 6; ++i) {
                 // A 6x6 sprite filled with the transparent index 7. Every fifth byte gets k%6: k
                 // = 0, 5, 10 ... 35 gives 0, 5, 4, 3, 2, 1, 0, 5.
                 Bytes sprite(36, 7);
                 for (int k = 0; k < 36; k += 5) {
                     sprite[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k % 6);
                 }
                 TGIFSubImage* f =
                     test::addFrame(d, 2 + i * 3, 3 + i, 6, 6, test::greyRamp(8), sprite);
                 // Delays cycle through 0, 1 and 2, so some sprite frames have zero delay.
                 auto* c = test::addControl(f, static_cast<std::uint16_t>(i % 3));
                 c->SetTransparentIndex(7);
                 c->SetTransparencyOn(true);
                 // Even frames restore the background and odd frames restore the previous screen,
                 // so both disposals act on the composed result.
                 c->SetDisposalMode(i % 2 == 0 ? DisposeBackground : DisposePrevious);
             }
             paintFrames(
                 d, 2, 30, 20, 8, [](int i, int x, int y) { return (x + y * i) % 8; }, 3);
         }},
        {"nothing drawn after a disposal",
         [](TGIFImage& d) {
             for (int i = 0; i < 4; ++i) {
                 // 0: base; 1: a sprite restored to background; 2: draws
                 // nothing (starts transparent); 3: base again.
                 const bool clear = i == 2;
                 TGIFSubImage* f = test::addFrame(
                     d, i == 1 ? 4 : 0, i == 1 ? 4 : 0, i == 1 ? 5 : 16, i == 1 ? 5 : 12,
                     test::greyRamp(4), i == 1 ? Bytes(25, 2) : Bytes(192, clear ? 3 : 1));
                 // Delays 5, 6, 7, 8, all different, so a lost delay shows in the time check.
                 auto* c = test::addControl(f, static_cast<std::uint16_t>(5 + i));
                 if (i == 1 || clear) {
                     c->SetTransparentIndex(3);
                     c->SetTransparencyOn(true);
                 }
                 if (i == 1) {
                     c->SetDisposalMode(DisposeBackground);
                 }
             }
         }},
        {"transparent opening",
         [](TGIFImage& d) {
             for (int i = 0; i < 3; ++i) {
                 TGIFSubImage* f =
                     test::addFrame(d, 0, 0, 8, 8, test::greyRamp(4),
                                    Bytes(64, i == 0 ? 3 : static_cast<std::uint8_t>(i)));
                 auto* c = test::addControl(f, 9);
                 c->SetTransparentIndex(3);
                 c->SetTransparencyOn(true);
             }
         }},
        {"transparent frames over a base",
         [](TGIFImage& d) {
             paintFrames(
                 d, 1, 24, 24, 16, [](int, int x, int y) { return (x ^ y) % 16; }, 10);
             for (int i = 0; i < 5; ++i) {
                 // Noise seeded by frame number; pixels with index 0 are transparent, so the base
                 // shows through them.
                 Bytes pixels = test::noisePixels(10, 9, 4, static_cast<unsigned>(i));
                 TGIFSubImage* f =
                     test::addFrame(d, i * 2, 24 - 9 - i, 10, 9, test::greyRamp(4), pixels);
                 auto* c = test::addControl(f, 6);
                 c->SetTransparentIndex(0);
                 c->SetTransparencyOn(true);
             }
             // The closing frames repaint the base picture over the sprites left by the
             // transparent frames.
             paintFrames(
                 d, 3, 24, 24, 16, [](int, int x, int y) { return (x ^ y) % 16; }, 10);
         }},
        {"global table",
         [](TGIFImage& d) {
             for (TColor c : test::greyRamp(16)) {
                 // Sixteen greys in the global table; the frames below pass an empty local table
                 // and so index this one.
                 d.ScreenHeader.GlobalColors.AppendColor(c);
             }
             for (int i = 0; i < 6; ++i) {
                 Bytes pixels(20 * 12);
                 for (std::size_t k = 0; k < pixels.size(); ++k) {
                     // The top half stays, the bottom half changes colour.
                     const std::size_t shift =
                         k < pixels.size() / 2 ? 0 : static_cast<std::size_t>(i);
                     // The first 120 pixels stay the same and the rest move by i: with k = 130 and
                     // i = 2, (18 + 2) % 16 = 4.
                     pixels[k] = static_cast<std::uint8_t>((k / 7 + shift) % 16);
                 }
                 test::addControl(test::addFrame(d, 0, 0, 20, 12, {}, pixels), 5);
             }
             // Index 5 in frame 2 turns transparent, so frame 1 shows through where frame 2 has 5,
             // and the optimized file must compose the same way.
             auto* c = d.Frames.Frame(2)->FirstControlBlock();
             c->SetTransparentIndex(5);
             c->SetTransparencyOn(true);
         }},
    };
    return docs;
}

// Documents in which merging adds a transparent colour to a table whose size
// is a power of two, so that the table and the code size double: the file
// may then grow by a few bytes, which the merge rule accepts.
bool mayGrow(const std::string& name) {
    return name == "disposal to background and to previous";
}

void expectSameShow(const Builder& build, const std::string& name) {
    TGIFImage plain;
    // OptimizeAnimation rewrites the document in place, so the builder runs twice to keep an
    // untouched copy.
    build(plain);
    const Bytes before = test::saveToBytes(plain);
    TGIFImage optimized;
    build(optimized);
    optimized.OptimizeAnimation(OptimizeCrop | OptimizeMerge | OptimizeCleanup |
                                    OptimizeColorTables,
                                ReduceNone, 8, DitherNearest);
    const Bytes after = test::saveToBytes(optimized);

    const auto expected = timeline(before);
    const auto got = timeline(after);
    // ASSERT stops the test before the loop could index past the shorter list.
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Compared with == so a mismatch reports the document name and picture index, not every
        // pixel.
        EXPECT_TRUE(got[i].picture == expected[i].picture) << name << " picture " << i;
        EXPECT_EQ(got[i].time, expected[i].time) << name << " picture " << i;
    }
    // Only the document named by mayGrow may come out larger; for every other one, size must not
    // grow.
    if (!mayGrow(name)) {
        EXPECT_LE(after.size(), before.size()) << name;
    }
}

TEST(OptimizerInvariant, SyntheticAnimations) {
    // std::map runs the documents in name order.
    for (const auto& [name, build] : syntheticDocuments()) {
        expectSameShow(build, name);
    }
}

// Real video pictures, shrunk by sampling and mapped onto 3-3-2 colours.
TEST(OptimizerInvariant, RealVideoFrames) {
    const std::string media = test::mediaDir();
    if (media.empty()) {
        // Without the media folder the test is skipped, not failed.
        GTEST_SKIP() << "the shared media folder is not there";
    }
    for (const char* clip : {"h264_640x360_fps179over6_40s.mp4", "vp9_512x288_25fps.webm"}) {
        TVideoDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(media + "/" + clip));
        std::vector<Bytes> frames;
        std::vector<std::vector<TColor>> tables;
        const int w = 96, h = 54;
        BgraImage image;
        // At most 40 frames per clip, fewer if the clip ends first.
        while (frames.size() < 40 && decoder.DecodeNextFrame()) {
            decoder.CopyFrameTo(image);
            Bytes pixels(static_cast<std::size_t>(w) * h);
            std::vector<TColor> table;
            std::map<TColor, int> index;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p =
                        image.row(y * image.height / h) + 4 * (x * image.width / w);
                    // Bytes in B, G, R order. Keeping the top 3 bits of red and green and the top
                    // 2 of blue allows at most 256 colours, so each index fits a byte.
                    const TColor c = MakeColor(p[2] & 0xE0, p[1] & 0xE0, p[0] & 0xC0);
                    // Colours are numbered in order of first appearance; for a colour already
                    // seen, emplace returns its existing index.
                    auto [it, added] = index.emplace(c, static_cast<int>(table.size()));
                    if (added) {
                        table.push_back(c);
                    }
                    pixels[static_cast<std::size_t>(y) * w + x] =
                        static_cast<std::uint8_t>(it->second);
                }
            }
            frames.push_back(std::move(pixels));
            tables.push_back(std::move(table));
        }
        expectSameShow(
            [&](TGIFImage& d) {
                for (std::size_t i = 0; i < frames.size(); ++i) {
                    // The builder reads frames and tables by reference, and both builds put every
                    // sampled frame full-screen with its own table and a delay of 4.
                    test::addControl(test::addFrame(d, 0, 0, w, h, tables[i], frames[i]), 4);
                }
            },
            clip);
    }
}

} // namespace
} // namespace lumaroll
