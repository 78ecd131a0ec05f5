// The frame-by-frame writer makes the very bytes of the whole-document path
// (build, OptimizeAnimation, SaveToStream) for animations shaped as a
// conversion makes them.
#include "DocumentFixtures.h"
#include "gif/codec/GIFException.h"
#include "gif/codec/MemoryStream.h"
#include "gif/document/GIFCanvas.h"
#include "gif/document/GIFOptimizer.h"
#include "gif/document/GIFStreamWriter.h"
#include "support/GiflibDecoder.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace lumaroll {
namespace {

using test::Bytes;

// Checks that TGIFStreamWriter, fed one frame at a time, writes the same bytes as building a whole
// TGIFImage, optimizing it with kAll and saving it. It also checks that the writer's colour
// tolerance keeps shown pixels within that distance of each frame's colours. An Animation is a
// list of FramePlans, each a full-screen frame with its own table, delay and optional looping
// block, and fill turns a plan into a TGIFSubImage for either path. randomAnimation and
// grainyAnimation are seeded, so a failing case repeats. worstDrift decodes a result with giflib
// to measure the drift.
constexpr std::uint8_t kAll = OptimizeCrop | OptimizeMerge | OptimizeCleanup | OptimizeColorTables;

struct FramePlan {
    std::vector<TColor> colors;
    Bytes pixels;
    // worstDrift reads each shown delay as a count of 4-unit frames, so the tolerance test keeps
    // this delay.
    std::uint16_t delay = 4;
    int loop = -1; // a looping block with this repeat count, -1 none
};

struct Animation {
    int width = 0;
    int height = 0;
    std::vector<FramePlan> frames;
};

void fill(TGIFSubImage& frame, const Animation& a, const FramePlan& plan) {
    for (TColor c : plan.colors) {
        frame.LocalColors.AppendColor(c);
    }
    frame.PlaceFrame(0, 0, a.width, a.height);
    // plan.pixels must hold a.width*a.height indices, the size of the buffer RequirePixels gives
    // for the placed frame.
    std::copy(plan.pixels.begin(), plan.pixels.end(), frame.RequirePixels());
    if (plan.loop >= 0) {
        frame.FrameExtensions.Emplace<TGIFAppExtNSLoop>().RepeatCount =
            static_cast<std::uint16_t>(plan.loop);
    }
    // The looping block, when there is one, is added before the control block.
    frame.FrameExtensions.Emplace<TGIFGraphicControlExtension>().SetFrameDelay(plan.delay);
}

Bytes wholeDocument(const Animation& a) {
    TGIFImage doc;
    for (const FramePlan& plan : a.frames) {
        fill(doc.EmplaceFrame(), a, plan);
    }
    // The same options and arguments the stream writer gets, so both paths make the same
    // decisions.
    doc.OptimizeAnimation(kAll, ReduceNone, 8, DitherNearest);
    return test::saveToBytes(doc);
}

// truths: per frame, the colours its pixels aim at (RGB), or none.
Bytes frameByFrame(const Animation& a, int tolerance = 0,
                   const std::vector<Bytes>* truths = nullptr) {
    MemoryStream out;
    TGIFStreamWriter writer(out, kAll, {.tolerance = static_cast<double>(tolerance)});
    // Encodes and writes, in order, the frames TakeFinished hands back; it runs after every Add
    // and once more after Finish, so every frame is out before Close.
    auto drain = [&] {
        for (auto& frame : writer.TakeFinished()) {
            writer.Write(*frame, TGIFStreamWriter::EncodePixels(*frame));
        }
    };
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        // A frame with no owning document; the writer takes ownership through Add.
        auto frame = std::make_unique<TGIFSubImage>(nullptr);
        fill(*frame, a, a.frames[i]);
        // Each truth row holds 3 bytes per pixel of frame i.
        writer.Add(std::move(frame), false, truths != nullptr ? (*truths)[i].data() : nullptr);
        drain();
    }
    writer.Finish();
    drain();
    writer.Close();
    return out.bytes();
}

// An animation where each frame changes a few rectangles of the one before
// (none, sometimes), with its own table of `colors` colours.
Animation randomAnimation(unsigned seed, int frames, int colors) {
    std::mt19937 rng(seed);
    // Width 24..43, height 16..35.
    Animation a{24 + static_cast<int>(rng() % 20), 16 + static_cast<int>(rng() % 20), {}};
    Bytes pixels = test::noisePixels(a.width, a.height, colors, seed);
    for (int i = 0; i < frames; ++i) {
        // Zero to three rectangles; zero repeats the previous picture exactly.
        const int changes = static_cast<int>(rng() % 4); // 0: the same picture again
        for (int c = 0; c < changes; ++c) {
            const int x0 = static_cast<int>(rng() % a.width);
            const int y0 = static_cast<int>(rng() % a.height);
            const int w = 1 + static_cast<int>(rng() % 8);
            const int h = 1 + static_cast<int>(rng() % 8);
            const auto v = static_cast<std::uint8_t>(rng() % colors);
            // Rectangles are 1..8 wide and high and are clipped at the right and bottom edges.
            for (int y = y0; y < std::min(a.height, y0 + h); ++y) {
                for (int x = x0; x < std::min(a.width, x0 + w); ++x) {
                    pixels[static_cast<std::size_t>(y) * a.width + x] = v;
                }
            }
        }
        // Delays of 2..11.
        FramePlan plan{test::greyRamp(colors), pixels, static_cast<std::uint16_t>(2 + rng() % 10)};
        if (rng() % 3 == 0) {
            // Another table order for the same picture: the tables differ,
            // the colours shown do not.
            std::reverse(plan.colors.begin(), plan.colors.end());
            // With the table reversed, index p becomes colors-1-p, which points at the same grey:
            // with 16 colours, 3 becomes 12.
            for (auto& p : plan.pixels) {
                p = static_cast<std::uint8_t>(colors - 1 - p);
            }
        }
        // The running pixels are not reversed, so the next frame's rectangles build on the picture
        // in its plain order.
        a.frames.push_back(plan);
    }
    return a;
}

TEST(StreamWriterTest, SameBytesAsTheWholeDocument) {
    struct Case {
        const char* name;
        std::function<Animation()> make;
    };
    const std::vector<Case> cases = {
        {"one frame, looping",
         [] {
             Animation a = randomAnimation(1, 1, 16);
             a.frames[0].loop = 0;
             return a;
         }},
        {"one frame, played once",
         [] {
             Animation a = randomAnimation(2, 1, 16);
             a.frames[0].loop = 1;
             return a;
         }},
        {"the same picture throughout",
         [] {
             Animation a = randomAnimation(3, 1, 8);
             for (int i = 0; i < 6; ++i) {
                 // Seven identical frames in all, so every repeat must be removed the same way on
                 // both paths.
                 a.frames.push_back(a.frames[0]);
             }
             a.frames[0].loop = 0;
             return a;
         }},
        {"delays that pass 65535 when added up",
         [] {
             Animation a = randomAnimation(4, 1, 8);
             // Four frames of 60000 add up to 240000, past 65535; the fifth changes one pixel.
             a.frames[0].delay = 60000;
             for (int i = 0; i < 3; ++i) {
                 a.frames.push_back(a.frames[0]);
             }
             FramePlan changed = a.frames[0];
             // Modulo 8 keeps the changed index inside the 8-colour table.
             changed.pixels[0] = static_cast<std::uint8_t>((changed.pixels[0] + 1) % 8);
             a.frames.push_back(changed);
             return a;
         }},
        {"full tables: nothing can turn transparent", [] { return randomAnimation(6, 12, 256); }},
        {"played once: the looping block on the last frame",
         [] {
             Animation a = randomAnimation(7, 9, 32);
             a.frames.back().loop = 1;
             return a;
         }},
    };
    for (const Case& c : cases) {
        const Animation a = c.make();
        const Bytes expected = wholeDocument(a);
        EXPECT_EQ(frameByFrame(a), expected) << c.name;
        // The expected file must also decode with giflib, so both paths are held to a readable
        // file.
        EXPECT_TRUE(test::decodeWithGiflib(expected).ok) << c.name;
    }
    for (unsigned seed = 100; seed < 160; ++seed) {
        // Seeds 100..159 give 1..17 frames and 4..256 colours: seed 105 gives 105%17+1 = 4 frames
        // and 4<<0 = 4 colours.
        Animation a =
            randomAnimation(seed, 1 + static_cast<int>(seed % 17), 4 << static_cast<int>(seed % 7));
        // Even seeds loop forever and odd ones have no looping block.
        a.frames[0].loop = seed % 2 == 0 ? 0 : -1;
        EXPECT_EQ(frameByFrame(a), wholeDocument(a)) << "seed " << seed;
    }
}

// A grey picture whose pixels flicker by a step or two of the grey ramp from
// frame to frame (grain), with a block that moves across it.
Animation grainyAnimation(unsigned seed, int frames) {
    std::mt19937 rng(seed);
    Animation a{40, 24, {}};
    // Base indices 0..47 plus up to 2 steps stay below 50, inside the 64-grey ramp; the block uses
    // 63.
    const Bytes base = test::noisePixels(a.width, a.height, 48, seed);
    for (int i = 0; i < frames; ++i) {
        FramePlan plan{test::greyRamp(64), base, 4};
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                std::uint8_t& p = plan.pixels[static_cast<std::size_t>(y) * a.width + x];
                p = static_cast<std::uint8_t>(p + rng() % 3); // 0, 1 or 2 steps up
                // An 8x8 block at columns 8*(i%5)..+7 that moves one block per frame and wraps
                // after five.
                if (x / 8 == i % 5 && y < 8) {
                    p = 63; // the moving block
                }
            }
        }
        a.frames.push_back(plan);
    }
    return a;
}

// The worst excess, over all pixels of all shown screens, of the distance
// between what is shown and a frame's true colour over the distance of the
// frame's own colour (without truths: the frame's own colours themselves).
double worstDrift(const Animation& a, const Bytes& bytes, const std::vector<Bytes>* truths) {
    const test::GiflibResult gif = test::decodeWithGiflib(bytes);
    EXPECT_TRUE(gif.ok);
    const auto screens = test::composeFrames(gif);
    // Each shown screen stands for the frames its delay covers.
    std::size_t input = 0;
    double worst = 0;
    for (std::size_t k = 0; k < screens.size(); ++k) {
        // Every input frame has a delay of 4, so a screen with a delay of 12 stands for three
        // input frames.
        for (int covered = 0; covered < gif.frames[k].delay / 4; ++covered, ++input) {
            if (input >= a.frames.size()) {
                ADD_FAILURE() << "the delays cover more than every frame";
                // A huge drift also makes the caller's tolerance check fail.
                return 1e9;
            }
            const FramePlan& plan = a.frames[input];
            for (std::size_t p = 0; p < plan.pixels.size(); ++p) {
                const std::uint32_t own = plan.colors[plan.pixels[p]];
                std::uint32_t truth = own;
                if (truths != nullptr) {
                    const std::uint8_t* t = (*truths)[input].data() + 3 * p;
                    // Rebuilt with the same shifts the test used to split each colour, so truth
                    // compares like with like.
                    truth = t[0] | (t[1] << 8) | (t[2] << 16);
                }
                // Counts only distance beyond what the frame's own colour already had; with no
                // truths the subtracted term is zero.
                worst =
                    std::max(worst, std::sqrt(TGIFCanvas::DistanceSquared(screens[k][p], truth)) -
                                        std::sqrt(TGIFCanvas::DistanceSquared(own, truth)));
            }
        }
    }
    EXPECT_EQ(input, a.frames.size()) << "the delays cover every frame";
    return worst;
}

TEST(StreamWriterTest, WithAToleranceNoShownPixelStraysFurtherFromItsFrame) {
    const Animation a = grainyAnimation(5, 40);
    // The colours the frames aim at: their own, moved a little.
    std::mt19937 rng(11);
    std::vector<Bytes> truths;
    for (const FramePlan& plan : a.frames) {
        Bytes truth;
        for (const std::uint8_t p : plan.pixels) {
            const TColor c = plan.colors[p];
            for (int shift : {0, 8, 16}) {
                const int v =
                    static_cast<int>((c >> shift) & 0xFF) + static_cast<int>(rng() % 7) - 3;
                truth.push_back(static_cast<std::uint8_t>(std::clamp(v, 0, 255)));
            }
        }
        truths.push_back(truth);
    }
    const int step = static_cast<int>(a.frames[0].colors[1] & 0xFF); // one step of the ramp
    // Tolerances of one step, just over two steps, and five steps.
    for (const int tolerance : {step, 2 * step + 1, 5 * step}) {
        const Bytes plain = frameByFrame(a);
        const Bytes shown = frameByFrame(a, tolerance);
        // A tolerance must shrink the file compared with exact writing.
        EXPECT_LT(shown.size(), plain.size()) << tolerance;
        const double drift = worstDrift(a, shown, nullptr);
        EXPECT_LE(drift, tolerance) << "tolerance " << tolerance;
        // A drift above zero shows that the tolerance was actually used.
        EXPECT_GT(drift, 0) << "tolerance " << tolerance << " left every pixel exact";

        const Bytes aimed = frameByFrame(a, tolerance, &truths);
        // Aiming at the truths must not grow the file, and its drift against them may exceed the
        // tolerance by at most 0.5.
        EXPECT_LE(aimed.size(), shown.size()) << tolerance;
        EXPECT_LE(worstDrift(a, aimed, &truths), tolerance + 0.5)
            << "tolerance " << tolerance << ": a shown pixel strays further from the true colour";
    }
}

TEST(StreamWriterTest, RefusesWhatItCannotStream) {
    MemoryStream out;
    TGIFStreamWriter writer(out, kAll);
    // Close with nothing written throws.
    EXPECT_THROW(writer.Close(), GIFException) << "no frame written";
    Animation a = randomAnimation(9, 1, 8);
    auto frame = std::make_unique<TGIFSubImage>(nullptr);
    fill(*frame, a, a.frames[0]);
    frame->FirstControlBlock()->SetDisposalMode(DisposeBackground);
    // Add refuses a frame that restores the background.
    EXPECT_THROW(writer.Add(std::move(frame)), GIFException);
}

} // namespace
} // namespace lumaroll
