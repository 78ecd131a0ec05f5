// Colour tables: capacity steps, written sizes, search direction, sorting by
// use with its exact tie behaviour, and the errors.
#include "DocumentFixtures.h"
#include "gif/codec/GIFException.h"

#include <gtest/gtest.h>

namespace lumaroll {
namespace {

using test::Bytes;

// Each pair is a requested entry count and the capacity it should reach: 1 gives 16, 17 gives 32,
// 33 gives 64, and both 250 and 300 give 256, so a request over 256 stays at 256.
TEST(ColorMap, CapacitySteps) {
    for (auto [n, capacity] : {std::pair{1, 16}, {17, 32}, {33, 64}, {250, 256}, {300, 256}}) {
        TGIFImage doc;
        TGIFSubImage frame(&doc);
        frame.LocalColors.EnsureCapacity(n);
        EXPECT_EQ(frame.LocalColors.EntryCapacity(), capacity) << n;
    }
}

// The table is written padded to 2^ColorDepth entries of three bytes each. One colour has depth 1,
// which gives two entries and 6 bytes, the second zeroed. Five colours have depth 3, which gives 8
// entries and 24 bytes.
TEST(ColorMap, WrittenPaddedToAPowerOfTwo) {
    TGIFImage doc;
    TGIFSubImage frame(&doc);
    frame.LocalColors.AppendColor(MakeColor(9, 8, 7));
    EXPECT_EQ(frame.LocalColors.ColorDepth(), 1);
    MemoryStream one;
    frame.LocalColors.SaveToStream(one);
    EXPECT_EQ(one.bytes(), (Bytes{9, 8, 7, 0, 0, 0}));
    for (int i = 0; i < 4; ++i) {
        frame.LocalColors.AppendColor(MakeColor(1, 1, 1));
    }
    MemoryStream five;
    frame.LocalColors.SaveToStream(five);
    EXPECT_EQ(five.bytes().size(), 24u);
    EXPECT_EQ(frame.LocalColors.ColorDepth(), 3);
}

// The colour sits at both 2 and 7. Unsorted, the search finds the later match (7). Sorted by use,
// it finds the earlier one (2).
TEST(ColorMap, FindColorDirectionFollowsTheSortFlag) {
    TGIFImage doc;
    TGIFSubImage frame(&doc);
    const TColor same = MakeColor(50, 60, 70);
    for (int i = 0; i < 10; ++i) {
        frame.LocalColors.AppendColor(i == 2 || i == 7 ? same : MakeColor(0, 0, i));
    }
    EXPECT_EQ(frame.LocalColors.FindColor(same), 7);
    frame.LocalColors.SetUsageSorted(true);
    EXPECT_EQ(frame.LocalColors.FindColor(same), 2);
    EXPECT_EQ(frame.LocalColors.FindColor(MakeColor(1, 2, 3)), -1);
    // AppendIfNew returns the index that FindColor gives, here 2 because the flag is still on. A
    // new colour is appended at index 10, the count before appending.
    EXPECT_EQ(frame.LocalColors.AppendIfNew(same), 2);
    EXPECT_EQ(frame.LocalColors.AppendIfNew(MakeColor(1, 2, 3)), 10);
}

// A 2x2 frame's table and pixel indices before sorting, and the table and indices expected after
// it.
struct SortCase {
    const char* name;
    std::vector<TColor> colors;
    Bytes pixels;
    std::vector<TColor> sortedColors;
    Bytes sortedPixels;
};

TEST(ColorMap, SortByUsage) {
    const TColor a = MakeColor(1, 0, 0), b = MakeColor(0, 2, 0), c = MakeColor(0, 0, 3);
    // Case one: b is used three times and a once, so b moves to 0, a to 1, and the unused c is
    // dropped. Case two: only index 0 is used and already leads, so the table is left whole,
    // unused b included. Case three: a tie of two uses each still swaps the entries.
    const SortCase cases[] = {
        {"most used first, unused dropped", {a, b, c}, {1, 1, 1, 0}, {b, a}, {0, 0, 0, 1}},
        {"already in order keeps the unused entry", {a, b}, {0, 0, 0, 0}, {a, b}, {0, 0, 0, 0}},
        {"equal use swaps", {a, b}, {0, 1, 0, 1}, {b, a}, {1, 0, 1, 0}},
    };
    for (const SortCase& sc : cases) {
        TGIFImage doc;
        TGIFSubImage* frame = test::addFrame(doc, 0, 0, 2, 2, sc.colors, sc.pixels);
        EXPECT_TRUE(frame->LocalColors.SortByUsage()) << sc.name;
        EXPECT_TRUE(frame->LocalColors.UsageSorted()) << sc.name;
        std::vector<TColor> got;
        for (int i = 0; i < frame->LocalColors.EntryCount(); ++i) {
            got.push_back(frame->LocalColors.ColorAt(i));
        }
        EXPECT_EQ(got, sc.sortedColors) << sc.name;
        EXPECT_EQ(frame->PixelIndices(), sc.sortedPixels) << sc.name;
    }
}

// Entry 2 is used three times and goes to 0; entry 1 stays at 1 and entry 0 is dropped. The
// transparent index is remapped with the pixels, so it still reads 1.
TEST(ColorMap, SortingRemapsTheTransparentIndex) {
    TGIFImage doc;
    TGIFSubImage* frame = test::addFrame(doc, 0, 0, 2, 2, test::greyRamp(3), Bytes{2, 2, 2, 1});
    auto* gce = test::addControl(frame, 0);
    gce->SetTransparentIndex(1);
    gce->SetTransparencyOn(true);
    ASSERT_TRUE(frame->LocalColors.SortByUsage());
    EXPECT_EQ(frame->PixelIndices(), (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(gce->TransparentIndex(), 1);
    EXPECT_EQ(frame->LocalColors.EntryCount(), 2);
}

// With no frames there is nothing to count, so the sort reports false.
TEST(ColorMap, GlobalTableServesFramesWithoutLocalEntries) {
    TGIFImage doc;
    EXPECT_FALSE(doc.ScreenHeader.GlobalColors.SortByUsage()) << "no frames";
    for (TColor c : test::greyRamp(3)) {
        doc.ScreenHeader.GlobalColors.AppendColor(c);
    }
    // This frame has no local entries, so the global table serves it: its index 2 becomes 0, and
    // the global table keeps only that one entry.
    TGIFSubImage* served = test::addFrame(doc, 0, 0, 2, 1, {}, Bytes{2, 2});
    TGIFSubImage* own = test::addFrame(doc, 0, 0, 2, 1, test::greyRamp(3), Bytes{0, 0});
    ASSERT_TRUE(doc.ScreenHeader.GlobalColors.SortByUsage());
    EXPECT_EQ(served->PixelIndices(), (Bytes{0, 0}));
    EXPECT_EQ(own->PixelIndices(), (Bytes{0, 0})) << "a frame with its own table is not touched";
    EXPECT_EQ(doc.ScreenHeader.GlobalColors.EntryCount(), 1);
}

// The message helper returns the GIFException text, or "no error" when nothing is thrown.
TEST(ColorMap, Errors) {
    TGIFImage doc;
    std::vector<std::string> warnings;
    doc.WarningHandler = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
    TGIFSubImage frame(&doc);
    TGIFLocalColorMap& map = frame.LocalColors;
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const GIFException& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { map.ColorAt(0); }), "Color table is empty");
    for (int i = 0; i < 256; ++i) {
        map.AppendColor(MakeColor(0, 0, static_cast<std::uint8_t>(i)));
    }
    // Once 256 entries are filled, the 257th append throws.
    EXPECT_EQ(message([&] { map.AppendColor(0); }), "Color table overflow");
    EXPECT_EQ(message([&] { map.RemoveAt(256); }), "Invalid color index");
    // An out-of-range ColorAt on a full table returns entry 0 instead of throwing. The handler
    // receives two "Invalid color index" warnings in all.
    EXPECT_EQ(map.ColorAt(300), MakeColor(0, 0, 0)) << "index 0 is used";
    EXPECT_EQ(warnings, std::vector<std::string>(2, "Invalid color index"));
    // Removing entry 0 shifts the later entries down by one.
    map.RemoveAt(0);
    EXPECT_EQ(map.EntryCount(), 255);
    EXPECT_EQ(map.ColorAt(0), MakeColor(0, 0, 1));
}

TEST(ColorMap, ImportsAndCopies) {
    TGIFImage doc;
    TGIFSubImage frame(&doc);
    // The quads are read as blue, green, red, unused, so 3,2,1 becomes colour 1,2,3 and 6,5,4
    // becomes 4,5,6.
    const std::uint8_t quads[] = {3, 2, 1, 0, 6, 5, 4, 0};
    frame.LocalColors.ImportRGBQuads(quads, 2);
    EXPECT_EQ(frame.LocalColors.ColorAt(1), MakeColor(4, 5, 6));
    const Palette palette = frame.LocalColors.ExportPalette();
    ASSERT_EQ(palette.entries.size(), 2u);
    EXPECT_EQ(palette.entries[0], (PaletteEntry{1, 2, 3, Palette::kNoCollapse}));
    TGIFSubImage other(&doc);
    other.LocalColors.ImportPalette(palette);
    EXPECT_EQ(other.LocalColors.ColorAt(0), MakeColor(1, 2, 3));
    // CopyContents carries the usage-sorted flag along with the entries.
    frame.LocalColors.SetUsageSorted(true);
    other.LocalColors.CopyContents(frame.LocalColors);
    EXPECT_TRUE(other.LocalColors.UsageSorted());
    EXPECT_EQ(other.LocalColors.EntryCount(), 2);
}

} // namespace
} // namespace lumaroll
