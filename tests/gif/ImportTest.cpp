// Adding pictures to a document: 8-bit bitmaps taken over exactly, deep
// pictures reduced, masks turned into transparency, and the failures.
#include "DocumentFixtures.h"
#include "gif/codec/GIFException.h"
#include "gif/graphics/Bitmap.h"
#include "gif/graphics/Icon.h"
#include "gif/graphics/Metafile.h"
#include "gif/graphics/Picture.h"

#include <gtest/gtest.h>

namespace lumaroll {
namespace {

// Builds an 8-bit bitmap whose entry i is (i, 255 - i, 7, 0) and whose pixel (x, y) is (x * 3 + y
// * 5) mod min(entries, 200); for example pixel (2, 1) is 11. With 256 entries no pixel reaches
// 200, so the top entries stay unused.
TBitmap eightBit(int w, int h, int entries) {
    TBitmap b(w, h, TPixelFormat::pf8bit);
    for (int i = 0; i < entries; ++i) {
        b.ColorTable.entries.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 0});
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            b.ScanLine(y)[x] = static_cast<std::uint8_t>((x * 3 + y * 5) % std::min(entries, 200));
        }
    }
    return b;
}

// An 8-bit bitmap is copied as is: all 256 table entries are kept even though no pixel uses those
// from 200 up, and each row's indices match the source.
TEST(Import, EightBitBitmapIsTakenOverExactly) {
    TGIFImage doc;
    const TBitmap bitmap = eightBit(30, 20, 256);
    std::vector<int> progress;
    doc.OnProgress = [&](const void*, TProgressStage, int percent, bool, const std::string& m) {
        EXPECT_EQ(m, "Converting...");
        progress.push_back(percent);
    };
    const int index = doc.AddFrame(bitmap);
    TGIFSubImage* frame = doc.Frames.Frame(index);
    ASSERT_EQ(frame->LocalColors.EntryCount(), 256) << "unused entries included";
    // Entry 255 was built as (255, 255 - 255, 7), so this also checks that table order is kept.
    EXPECT_EQ(frame->LocalColors.ColorAt(255), MakeColor(255, 0, 7));
    for (int y = 0; y < 20; ++y) {
        EXPECT_TRUE(std::equal(bitmap.ScanLine(y), bitmap.ScanLine(y) + 30, frame->RowAt(y)));
    }
    EXPECT_EQ(doc.Width(), 30);
    // The converter reports 0 twice and then 100, each time with the message checked above.
    EXPECT_EQ(progress, (std::vector<int>{0, 0, 100}));
}

TEST(Import, FourAndOneBitBitmaps) {
    TGIFImage doc;
    TBitmap four(5, 2, TPixelFormat::pf4bit);
    four.ColorTable.entries.assign(16, PaletteEntry{});
    TBitmap one(9, 1, TPixelFormat::pf1bit);
    one.ColorTable.entries = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    for (int x = 0; x < 5; ++x) {
        four.SetPixelIndex(x, 1, 10 + x);
    }
    // Position 8 is the ninth pixel, the first one past a group of eight.
    one.SetPixelIndex(8, 0, 1);
    one.SetPixelIndex(1, 0, 1);
    TGIFSubImage* f4 = doc.Frames.Frame(doc.AddFrame(four));
    TGIFSubImage* f1 = doc.Frames.Frame(doc.AddFrame(one));
    EXPECT_EQ(std::vector<std::uint8_t>(f4->RowAt(1), f4->RowAt(1) + 5),
              (std::vector<std::uint8_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(f1->PixelIndices(), (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0, 0, 0, 1}));
}

// With ReduceNone, colours get indices in order of first appearance, row by row: row 0 gives
// (5,5,5) 0, (9,0,0) 1, (5,5,5) again 0, (0,0,9) 2; row 1 holds the same colours reversed, giving
// 2, 0, 1, 0.
TEST(Import, TrueColourWithoutReductionKeepsFirstAppearanceOrder) {
    TGIFImage doc;
    doc.ReductionMethod = ReduceNone;
    TBitmap three(4, 2, TPixelFormat::pf32bit);
    const TColor order[] = {MakeColor(5, 5, 5), MakeColor(9, 0, 0), MakeColor(5, 5, 5),
                            MakeColor(0, 0, 9)};
    for (int x = 0; x < 4; ++x) {
        three.SetPixelColor(x, 0, order[x]);
        three.SetPixelColor(x, 1, order[3 - x]);
    }
    TGIFSubImage* f = doc.Frames.Frame(doc.AddFrame(three));
    ASSERT_EQ(f->LocalColors.EntryCount(), 3);
    EXPECT_EQ(f->LocalColors.ColorAt(0), order[0]);
    EXPECT_EQ(f->LocalColors.ColorAt(1), order[1]);
    EXPECT_EQ(f->LocalColors.ColorAt(2), order[3]);
    EXPECT_EQ(f->PixelIndices(), (std::vector<std::uint8_t>{0, 1, 0, 2, 2, 0, 1, 0}));

    // Colours (x % 256, x / 256, 0) are 300 distinct values, more than a 256-entry table holds, so
    // the import must fail and leave the document unchanged.
    TBitmap many(300, 1, TPixelFormat::pf24bit);
    for (int x = 0; x < 300; ++x) {
        many.SetPixelColor(x, 0, MakeColor(x % 256, x / 256, 0));
    }
    std::vector<std::pair<TProgressStage, int>> events;
    doc.OnProgress = [&](const void*, TProgressStage s, int p, bool, const std::string&) {
        events.emplace_back(s, p);
    };
    try {
        doc.AddFrame(many);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table overflow");
    }
    EXPECT_EQ(doc.Frames.Count(), 1) << "the failed frame is left out";
    EXPECT_EQ(doc.Width(), 4) << "and the canvas is as it was";
    // Even on failure the last progress event is psEnding with 0 percent.
    EXPECT_EQ(events.back(), std::make_pair(psEnding, 0));
}

// The default method maps a 24-bit picture onto a 256-entry table whose used indices all lie below
// 216.
TEST(Import, DeepPicturesAreReducedByTheDocumentsMethod) {
    TGIFImage doc;
    TBitmap photo(20, 10, TPixelFormat::pf24bit);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            photo.SetPixelColor(x, y, MakeColor(x * 12, y * 25, 128));
        }
    }
    TGIFSubImage* f = doc.Frames.Frame(doc.AddFrame(photo));
    EXPECT_EQ(f->LocalColors.EntryCount(), 256) << "the web palette in a 256-entry table";
    for (std::uint8_t v : f->PixelIndices()) {
        EXPECT_LT(v, 216);
    }
    // With ReduceCustomPalette and nothing else set on this document, AddFrame is expected to
    // throw the error below.
    doc.ReductionMethod = ReduceCustomPalette;
    try {
        doc.AddFrame(photo);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Scan line index out of range");
    }
}

TEST(Import, MasksBecomeTransparency) {
    TGIFImage doc;
    // In eightBit(6, 4, 8) entry 3 is (3, 252, 7), so the transparent colour matches index 3;
    // every pixel holding 3 must read the transparent index, and at least one such pixel exists.
    TBitmap bitmap = eightBit(6, 4, 8);
    bitmap.Transparent = true;
    bitmap.TransparentColor = MakeColor(3, 252, 7);
    TGIFSubImage* f = doc.Frames.Frame(doc.AddFrame(bitmap));
    ASSERT_TRUE(f->HasTransparency());
    const int t = f->FirstControlBlock()->TransparentIndex();
    EXPECT_EQ(t, f->LocalColors.EntryCount() - 1) << "a black entry appended";
    int transparent = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            if (bitmap.ScanLine(y)[x] == 3) {
                EXPECT_EQ(f->PixelAt(x, y), t);
                ++transparent;
            }
        }
    }
    EXPECT_GT(transparent, 0);

    // Each of the 256 indices appears once and the transparent colour equals entry 0, (0, 255, 7);
    // with every slot taken there is no entry to add, so the frame gets no transparency.
    TBitmap full = eightBit(16, 16, 256);
    for (int i = 0; i < 256; ++i) {
        full.ScanLine(i / 16)[i % 16] = static_cast<std::uint8_t>(i);
    }
    full.Transparent = true;
    full.TransparentColor = MakeColor(0, 255, 7);
    TGIFSubImage* g = doc.Frames.Frame(doc.AddFrame(full));
    EXPECT_FALSE(g->HasTransparency()) << "a full table has no room";
}

// An icon's mask marks (2, 1) as transparent; a drawing leaves the area outside its rectangle
// transparent; importing a subimage copies its pixels with a separate control block; an empty
// bitmap and a null pointer both leave a subimage blank.
TEST(Import, IconsDrawingsFramesAndEmptyPictures) {
    TGIFImage doc;
    TIcon icon;
    icon.Image = TBitmap(3, 2, TPixelFormat::pf24bit);
    icon.Image.SetPixelColor(1, 0, MakeColor(250, 0, 0));
    icon.Mask = TBitmap(3, 2, TPixelFormat::pf8bit);
    icon.Mask.ScanLine(1)[2] = 1;
    doc.ReductionMethod = ReduceNone;
    TGIFSubImage* fi = doc.Frames.Frame(doc.AddFrame(icon));
    ASSERT_TRUE(fi->HasTransparency());
    EXPECT_EQ(fi->PixelAt(2, 1), fi->FirstControlBlock()->TransparentIndex());

    TMetafile drawing(4, 4);
    drawing.AddRectangle(1, 1, 3, 3, MakeColor(0, 0, 255));
    TGIFSubImage* fm =
        doc.Frames.Frame(doc.AddFrame(TPicture(std::make_shared<TMetafile>(drawing))));
    ASSERT_TRUE(fm->HasTransparency());
    const int t = fm->FirstControlBlock()->TransparentIndex();
    // (0, 0) lies outside the rectangle from (1, 1) to (3, 3), while (1, 1) lies on it.
    EXPECT_EQ(fm->PixelAt(0, 0), t);
    EXPECT_NE(fm->PixelAt(1, 1), t);

    TGIFSubImage copy(&doc);
    copy.ImportPicture(*fm);
    EXPECT_EQ(copy.PixelIndices(), fm->PixelIndices());
    ASSERT_NE(copy.FirstControlBlock(), nullptr);
    EXPECT_NE(copy.FirstControlBlock(), fm->FirstControlBlock()) << "extensions are deep copies";
    EXPECT_TRUE(copy.HasTransparency());

    TGIFSubImage empty(&doc);
    const TBitmap nothing;
    empty.ImportPicture(&nothing);
    EXPECT_TRUE(empty.IsBlank());
    empty.ImportPicture(nullptr);
    EXPECT_TRUE(empty.IsBlank());
}

} // namespace
} // namespace lumaroll
