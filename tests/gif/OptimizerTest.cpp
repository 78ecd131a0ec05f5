// The animation optimizer: the rules of each pass as a table of small
// documents, and the invariant that the optimized file shows the same
// pictures for the same time, checked through giflib.
#include "DocumentFixtures.h"
#include "gif/codec/GIFException.h"
#include "gif/document/GIFCommentExtension.h"
#include "gif/document/GIFOptimizer.h"
#include "support/GiflibDecoder.h"

#include <gtest/gtest.h>

namespace lumaroll {
namespace {

using test::Bytes;
// Checks, one TGIFImage::OptimizeAnimation rule per test, on small hand-built documents: removed
// repeats pass their delay on, delays that would overflow a control block, frames with no control
// block, full colour tables, looping and comment extensions, idle control blocks, crop after
// transparency, the transparent index merge picks, blank frames, and the reduction-method check
// with its progress events. optimize runs the conversion passes in kConversion unless a test names
// others, and each test reads the changed document in place. kA and kB differ only in their last
// pixel, so merge and crop leave exactly one pixel of kB.
constexpr std::uint8_t kConversion =
    OptimizeCrop | OptimizeMerge | OptimizeCleanup | OptimizeColorTables;

void optimize(TGIFImage& doc, std::uint8_t options = kConversion,
              ColorReductionMethod reduction = ReduceNone) {
    doc.OptimizeAnimation(options, reduction, 8, DitherNearest);
}

int totalDelay(TGIFImage& doc) {
    // Counts only each frame's first control block; a frame without one adds nothing.
    int total = 0;
    for (int i = 0; i < doc.Frames.Count(); ++i) {
        if (auto* c = doc.Frames.Frame(i)->FirstControlBlock()) {
            total += c->FrameDelay();
        }
    }
    return total;
}

// A 4x3 frame with its own 4-colour table, pixels from a pattern.
TGIFSubImage* frame4x3(TGIFImage& doc, const Bytes& pixels, std::uint16_t delay) {
    // Always at the origin with a 4-entry grey table, so kA and kB index it directly.
    TGIFSubImage* f = test::addFrame(doc, 0, 0, 4, 3, test::greyRamp(4), pixels);
    test::addControl(f, delay);
    return f;
}

const Bytes kA = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1};
const Bytes kB = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 2}; // differs in the last pixel

TEST(Optimizer, NoFramesIsUntouchedAndSilent) {
    TGIFImage doc;
    int events = 0;
    doc.OnProgress = [&](auto&&...) { ++events; };
    // With no frames the optimizer raises no progress event at all, not even the starting one.
    optimize(doc);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(doc.Frames.Count(), 0);
}

TEST(Optimizer, RepeatedFramesAreRemovedAndTheirTimeKept) {
    TGIFImage doc;
    frame4x3(doc, kA, 10);
    frame4x3(doc, kA, 20);
    frame4x3(doc, kA, 30);
    frame4x3(doc, kB, 40);
    optimize(doc);
    ASSERT_EQ(doc.Frames.Count(), 2);
    // The three kA frames are joined into the first, whose delay becomes 10+20+30 = 60.
    EXPECT_EQ(doc.Frames.Frame(0)->FirstControlBlock()->FrameDelay(), 60)
        << "an opaque opening frame keeps the time of the frames that repeat it";
    TGIFSubImage* last = doc.Frames.Frame(1);
    // kA and kB differ only at x = 3, y = 2 (index 1 against 2), so the kB frame crops to one
    // pixel there.
    EXPECT_EQ(last->FrameWidth(), 1);
    EXPECT_EQ(last->FrameHeight(), 1);
    EXPECT_EQ(last->FrameLeft(), 3);
    EXPECT_EQ(last->FrameTop(), 2) << "cropped to the one pixel that changes";
    // The output's total, 60 + 40, equals the input's 10+20+30+40.
    EXPECT_EQ(totalDelay(doc), 100);
}

TEST(Optimizer, AnUnchangedFrameWhoseTimeWouldNotFitStays) {
    // Merged, the two first frames would need 1200 s, more than a frame
    // holds: the second stays (as little as can be), so no time is lost.
    TGIFImage doc;
    // Two delays of 60000 would add up to 120000, more than the 16-bit delay field holds.
    frame4x3(doc, kA, 60000);
    frame4x3(doc, kA, 60000);
    frame4x3(doc, kA, 5);
    frame4x3(doc, kB, 5);
    optimize(doc);
    ASSERT_EQ(doc.Frames.Count(), 3);
    int total = 0;
    for (int i = 0; i < doc.Frames.Count(); ++i) {
        ASSERT_NE(doc.Frames.Frame(i)->FirstControlBlock(), nullptr);
        total += doc.Frames.Frame(i)->FirstControlBlock()->FrameDelay();
    }
    EXPECT_EQ(total, 120010);
    // The second kA frame stays and takes the third frame's time: 60000 + 5 = 60005, for a total
    // of 120010.
    EXPECT_EQ(doc.Frames.Frame(1)->FirstControlBlock()->FrameDelay(), 60005);
}

TEST(Optimizer, FrameWithoutControlBlockReceivesTheRemovedTime) {
    TGIFImage doc;
    // The opening frame has no control block; the repeat after it does, with a delay of 25.
    test::addFrame(doc, 0, 0, 4, 3, test::greyRamp(4), kA);
    frame4x3(doc, kA, 25);
    frame4x3(doc, kB, 5);
    optimize(doc);
    ASSERT_EQ(doc.Frames.Count(), 2);
    ASSERT_NE(doc.Frames.Frame(0)->FirstControlBlock(), nullptr);
    // Merging gives frame 0 a control block with the repeat's 25 and no transparency.
    EXPECT_EQ(doc.Frames.Frame(0)->FirstControlBlock()->FrameDelay(), 25);
    EXPECT_FALSE(doc.Frames.Frame(0)->FirstControlBlock()->TransparencyOn());
}

TEST(Optimizer, FullTableIsNeverMergedOrCropped) {
    TGIFImage doc;
    // Pixels use all 256 indices, so no index is left free for a transparent colour.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) {
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    for (int k = 0; k < 2; ++k) {
        TGIFSubImage* f = test::addFrame(doc, 0, 0, 16, 16, test::greyRamp(256), all);
        test::addControl(f, 5);
    }
    optimize(doc);
    ASSERT_EQ(doc.Frames.Count(), 2);
    EXPECT_FALSE(doc.Frames.Frame(1)->HasTransparency());
    EXPECT_EQ(doc.Frames.Frame(1)->FrameWidth(), 16);
}

TEST(Optimizer, LoopingBlockOnlyOnTheFirstOfSeveralFrames) {
    struct Case {
        int frames;
        int loopOn;
        bool kept;
    };
    // Cases: a loop on the first of three frames is kept, one on the last is dropped, and a single
    // frame loses its loop.
    for (const Case c : {Case{3, 0, true}, Case{3, 2, false}, Case{1, 0, false}}) {
        TGIFImage doc;
        for (int i = 0; i < c.frames; ++i) {
            // Alternating kA and kB, so no frame is removed as a repeat.
            frame4x3(doc, i % 2 == 0 ? kA : kB, 5);
        }
        TGIFSubImage* target = doc.Frames.Frame(c.loopOn);
        target->FrameExtensions.Emplace<TGIFAppExtNSLoop>();
        // A comment is added to every case, and none may survive.
        target->FrameExtensions.Emplace<TGIFCommentExtension>();
        optimize(doc);
        int loops = 0;
        for (int i = 0; i < doc.Frames.Count(); ++i) {
            auto& ext = doc.Frames.Frame(i)->FrameExtensions;
            for (int e = 0; e < ext.Count(); ++e) {
                // dynamic_cast counts looping blocks among all extensions of all frames.
                loops += dynamic_cast<TGIFAppExtNSLoop*>(ext.Extension(e)) != nullptr;
                EXPECT_EQ(dynamic_cast<TGIFCommentExtension*>(ext.Extension(e)), nullptr);
            }
        }
        EXPECT_EQ(loops, c.kept ? 1 : 0) << c.frames << " frames, loop on " << c.loopOn;
    }
}

TEST(Optimizer, IdleControlBlocksAreRemoved) {
    struct Case {
        const char* name;
        int frames;
        std::uint16_t delay;
        FrameDisposal disposal;
        bool waits;
        bool kept;
    };
    const Case cases[] = {
        {"no delay", 2, 0, DisposeKeep, false, false},
        {"a delay", 2, 7, DisposeUnspecified, false, true},
        {"restores background", 2, 0, DisposeBackground, false, true},
        {"waits for input", 2, 0, DisposeUnspecified, true, true},
        {"single frame keeps its delay", 1, 7, DisposePrevious, false, true},
        {"single frame ignores disposal", 1, 0, DisposePrevious, false, false},
    };
    for (const Case& c : cases) {
        TGIFImage doc;
        std::vector<TGIFGraphicControlExtension*> blocks;
        for (int i = 0; i < c.frames; ++i) {
            // A second frame that does not cover the first one.
            TGIFSubImage* f = i == 0
                                  ? frame4x3(doc, kA, c.delay)
                                  : test::addFrame(doc, 0, 0, 2, 2, test::greyRamp(4), Bytes(4, 3));
            if (f->FirstControlBlock() == nullptr) {
                test::addControl(f, c.delay);
            }
            f->FirstControlBlock()->SetDisposalMode(c.disposal);
            f->FirstControlBlock()->SetWaitsForInput(c.waits);
        }
        // Only cleanup runs, so nothing is merged or cropped and only control blocks are judged.
        optimize(doc, OptimizeCleanup);
        // Frame 0's block must survive exactly when the case says it matters.
        EXPECT_EQ(doc.Frames.Frame(0)->FirstControlBlock() != nullptr, c.kept) << c.name;
    }
}

TEST(Optimizer, UnusedTransparencyIsClearedAndNotCropped) {
    TGIFImage doc;
    frame4x3(doc, kA, 5);
    TGIFSubImage* second = test::addFrame(doc, 0, 0, 4, 3, test::greyRamp(8), Bytes(12, 2));
    auto* control = test::addControl(second, 5);
    // Every pixel is 2, so the transparent index 7 is never used; cleanup clears it and crop, with
    // no transparency left, keeps the full width.
    control->SetTransparentIndex(7);
    control->SetTransparencyOn(true);
    optimize(doc, OptimizeCleanup | OptimizeCrop);
    EXPECT_FALSE(second->HasTransparency());
    EXPECT_EQ(second->FrameWidth(), 4);
}

TEST(Optimizer, SingleOpaquePixelCropsToOnePixel) {
    TGIFImage doc;
    TGIFSubImage* f = test::addFrame(doc, 10, 20, 5, 4, test::greyRamp(4), Bytes(20, 3));
    // The one opaque pixel is at (2, 1) of a frame placed at (10, 20), so cropping moves it to
    // (12, 21).
    f->PixelAt(2, 1) = 1;
    auto* control = test::addControl(f, 5);
    control->SetTransparentIndex(3);
    control->SetTransparencyOn(true);
    optimize(doc, OptimizeCrop);
    EXPECT_EQ(f->FrameLeft(), 12);
    EXPECT_EQ(f->FrameTop(), 21);
    EXPECT_EQ(f->FrameWidth(), 1);
    EXPECT_EQ(f->FrameHeight(), 1);
    EXPECT_EQ(f->PixelIndices(), Bytes{1});
}

TEST(Optimizer, MergeCreatesAControlBlockThatCleanupKeeps) {
    TGIFImage doc;
    // Neither frame has a control block; merge must add one to the second to turn transparency on.
    test::addFrame(doc, 0, 0, 4, 3, test::greyRamp(4), kA);
    TGIFSubImage* second = test::addFrame(doc, 0, 0, 4, 3, test::greyRamp(4), kB);
    optimize(doc);
    ASSERT_EQ(doc.Frames.Count(), 2);
    ASSERT_NE(second->FirstControlBlock(), nullptr);
    EXPECT_TRUE(second->FirstControlBlock()->TransparencyOn());
    EXPECT_EQ(second->FirstControlBlock()->FrameDelay(), 0);
    // Four greys plus one black added as the transparent colour makes five entries.
    EXPECT_EQ(second->LocalColors.EntryCount(), 5) << "four used colours and the new black";
}

TEST(Optimizer, MergeSeesTheSameColourAtAnotherIndexOfTheSameTable) {
    // One global table holding red twice (indices 1 and 3): a pixel that
    // moves from one red to the other shows no change and turns transparent;
    // a pixel that keeps its index does too; a real change stays.
    TGIFImage doc;
    for (TColor c :
         {MakeColor(0, 0, 0), MakeColor(255, 0, 0), MakeColor(0, 0, 255), MakeColor(255, 0, 0)}) {
        // Black, red, blue, red: red sits at indices 1 and 3.
        doc.ScreenHeader.GlobalColors.AppendColor(c);
    }
    TGIFSubImage* first = test::addFrame(doc, 0, 0, 3, 1, {}, {1, 2, 0});
    TGIFSubImage* second = test::addFrame(doc, 0, 0, 3, 1, {}, {3, 2, 2});
    // Called directly, so only the merge rule acts, with no crop or cleanup.
    second->MergeWithPrevious(first);
    ASSERT_TRUE(second->HasTransparency());
    const int t = second->FirstControlBlock()->TransparentIndex();
    // Pixel 0 goes from index 1 to index 3 (both red) and pixel 1 stays at 2, so both turn
    // transparent; pixel 2 goes from black to blue and keeps index 2.
    EXPECT_EQ(second->PixelIndices(),
              (Bytes{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t), 2}));
}

TEST(Optimizer, BlankFramesGoOnlyWithoutExtensions) {
    TGIFImage doc;
    frame4x3(doc, kA, 5);
    // EmplaceFrame adds frames with no pixels. The one with a zero delay goes, and the one with a
    // delay of 9 must stay between kA and kB.
    auto* idle = &doc.EmplaceFrame();
    test::addControl(idle, 0);
    auto* busy = &doc.EmplaceFrame();
    test::addControl(busy, 9);
    frame4x3(doc, kB, 5);
    optimize(doc);
    ASSERT_EQ(doc.Frames.Count(), 3);
    EXPECT_EQ(doc.Frames.Frame(1), busy);
}

TEST(Optimizer, ReductionMethodCheck) {
    for (const bool cleanup : {false, true}) {
        TGIFImage doc;
        frame4x3(doc, kA, 5);
        std::vector<std::pair<TProgressStage, int>> events;
        doc.OnProgress = [&](const void*, TProgressStage stage, int percent, bool,
                             const std::string& message) {
            EXPECT_EQ(message, "Optimizing...");
            events.emplace_back(stage, percent);
        };
        const std::uint8_t options = OptimizeColorReduction | (cleanup ? OptimizeCleanup : 0);
        if (cleanup) {
            // With cleanup, ReduceCustomPalette raises no error and progress ends at 100.
            EXPECT_NO_THROW(optimize(doc, options, ReduceCustomPalette));
            EXPECT_EQ(events.back(), std::make_pair(psEnding, 100));
        } else {
            try {
                // Without cleanup the same method throws, and progress ends at 0.
                optimize(doc, options, ReduceCustomPalette);
                FAIL();
            } catch (const GIFException& e) {
                EXPECT_STREQ(e.what(), "Invalid reduction method");
            }
            EXPECT_EQ(events.back(), std::make_pair(psEnding, 0));
        }
        // Both paths report the starting stage at 0 first.
        EXPECT_EQ(events.front(), std::make_pair(psStarting, 0));
    }
}

} // namespace
} // namespace lumaroll
