// The document model and the writer: exact bytes, versions, packed flags,
// ownership, placement, progress and the model's errors and warnings.
#include "DocumentFixtures.h"
#include "gif/codec/FileStream.h"
#include "gif/codec/GIFException.h"
#include "gif/document/GIFCommentExtension.h"
#include "support/GiflibDecoder.h"
#include "support/Process.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace lumaroll {
namespace {

using test::Bytes;

// Returns n bytes starting at from; the caller keeps from + n within b.
Bytes slice(const Bytes& b, std::size_t from, std::size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

TEST(GIFDocument, TenByTenFrameWithControlAndLoopingBlocks) {
    TGIFImage doc;
    const std::vector<TColor> colors = {MakeColor(1, 2, 3), MakeColor(4, 5, 6), MakeColor(7, 8, 9),
                                        MakeColor(10, 11, 12)};
    TGIFSubImage* frame =
        test::addFrame(doc, 0, 0, 10, 10, colors, test::noisePixels(10, 10, 4, 1));
    test::addControl(frame, 7);
    auto* loop = &frame->FrameExtensions.Emplace<TGIFAppExtNSLoop>();
    loop->RepeatCount = 0;

    const Bytes b = test::saveToBytes(doc);
    std::size_t at = 0;
    // Compares the next part at the running position and then advances it, so the blocks are
    // checked in file order.
    auto expect = [&](const Bytes& part, const char* what) {
        EXPECT_EQ(slice(b, at, part.size()), part) << what;
        at += part.size();
    };
    expect({'G', 'I', 'F', '8', '9', 'a'}, "signature");
    // Width 10 and height 10 little-endian, then flags 0x11: no global table, colour resolution
    // field 1, size field 1 for the four-colour local depth, then background and aspect bytes.
    expect({0x0A, 0x00, 0x0A, 0x00, 0x11, 0x00, 0x00}, "screen descriptor");
    // Label 0xF9, block size 4, flags 0, delay 7 little-endian, transparent index 0, then the
    // block terminator.
    expect({0x21, 0xF9, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00}, "graphic control");
    // An 11-byte identifier, then a 3-byte sub-block holding 1 and the repeat count 0 as 16 bits,
    // then the terminator.
    expect({0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01,
            0x00, 0x00, 0x00},
           "looping block");
    // The frame sits at (0, 0) and is 10 by 10. Flags 0x81 mean a local table follows with size
    // field 1, which is four entries.
    expect({0x2C, 0, 0, 0, 0, 0x0A, 0, 0x0A, 0, 0x81}, "image descriptor");
    expect({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "colour table");
    // Four colours take 2 bits, so the LZW minimum code size is 2.
    EXPECT_EQ(b[at], 2) << "code size";
    EXPECT_EQ(b.back(), 0x3B);

    // giflib, decoding independently, must return exactly the frame's pixel indices.
    const auto decoded = test::decodeWithGiflib(b);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.frames[0].pixels, frame->PixelIndices());
}

TEST(GIFDocument, OnlyLocalTablesLeaveTheGlobalFlagClear) {
    TGIFImage doc;
    test::addFrame(doc, 0, 0, 4, 4, test::greyRamp(3), Bytes(16, 1));
    test::addFrame(doc, 0, 0, 4, 4, test::greyRamp(20), Bytes(16, 19));
    const Bytes b = test::saveToBytes(doc);
    // No block here needs 89a, so the older signature is written.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF87a");
    const std::uint8_t flags = b[10];
    EXPECT_EQ(flags & 0x80, 0);
    // 20 colours need depth 5 (32 entries), so the size field is 4 even with no global table
    // present.
    EXPECT_EQ(flags & 0x07, 4) << "largest local depth (5) - 1";
    EXPECT_EQ((flags >> 4) & 0x07, 4) << "colour resolution";
    // Byte 13 follows the 6-byte signature and the 7-byte screen descriptor.
    EXPECT_EQ(b[13], 0x2C) << "no global table before the first descriptor";
}

TEST(GIFDocument, GlobalTableSizeFieldDescribesTheGlobalTable) {
    TGIFImage doc;
    for (TColor c : test::greyRamp(4)) {
        doc.ScreenHeader.GlobalColors.AppendColor(c);
    }
    test::addFrame(doc, 0, 0, 4, 4, test::greyRamp(100), Bytes(16, 99));
    const Bytes b = test::saveToBytes(doc);
    // Mask 0x87 keeps the global flag and the size field; 0x81 means a table is present with 2^(1
    // + 1) = 4 entries.
    EXPECT_EQ(b[10] & 0x87, 0x81) << "global table of 4 entries (size field 1)";
    // Four entries of 3 bytes each.
    EXPECT_EQ(b[13 + 12], 0x2C) << "12 bytes of global table";
    ASSERT_TRUE(test::decodeWithGiflib(b).ok);
}

// A blank frame has no size or pixels, so it writes its comment but no image descriptor; the tail
// shows the comment directly before the trailer.
TEST(GIFDocument, BlankFrameWritesOnlyItsExtensions) {
    TGIFImage doc;
    test::addFrame(doc, 0, 0, 2, 2, test::greyRamp(2), Bytes(4, 1));
    auto* blank = &doc.EmplaceFrame();
    auto* comment = &blank->FrameExtensions.Emplace<TGIFCommentExtension>();
    comment->Lines = {"hello"};
    const Bytes b = test::saveToBytes(doc);
    // Comment label 0xFE, a 5-byte sub-block holding "hello", the terminator 0, then the trailer
    // 0x3B.
    const Bytes tail = {0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 0x00, 0x3B};
    EXPECT_EQ(slice(b, b.size() - tail.size(), tail.size()), tail);
}

// With no frames RequiredVersion is 0, and saving throws before writing a single byte.
TEST(GIFDocument, SavingWithoutFramesWritesNothing) {
    TGIFImage doc;
    MemoryStream out;
    try {
        doc.SaveToStream(out);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported GIF version");
    }
    EXPECT_TRUE(out.bytes().empty());

    test::TempDir dir;
    const std::string path = dir.file("empty.gif");
    EXPECT_THROW(doc.SaveToFile(path), GIFException);
    // SaveToFile still leaves a file at path, but it is empty.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(GIFDocument, SaveProgress) {
    TGIFImage doc;
    for (int i = 0; i < 3; ++i) {
        test::addFrame(doc, 0, 0, 2, 2, test::greyRamp(2), Bytes(4, 0));
    }
    std::vector<std::pair<TProgressStage, int>> events;
    doc.OnProgress = [&](const void*, TProgressStage stage, int percent, bool,
                         const std::string& message) {
        EXPECT_EQ(message, "Saving...");
        events.emplace_back(stage, percent);
    };
    test::saveToBytes(doc);
    const std::vector<std::pair<TProgressStage, int>> expected = {
        {psStarting, 0}, {psRunning, 33}, {psRunning, 67}, {psRunning, 100}, {psEnding, 100}};
    EXPECT_EQ(events, expected);

    // A failing save still ends, at 0 %.
    events.clear();
    // Index 5 lies outside frame 1's two-colour table, so the save fails partway through.
    doc.Frames.Frame(1)->PixelAt(0, 0) = 5;
    EXPECT_THROW(test::saveToBytes(doc), GIFException);
    ASSERT_FALSE(events.empty());
    // The progress sequence is closed with psEnding even on failure, and at 0 %.
    EXPECT_EQ(events.back(), std::make_pair(psEnding, 0));
}

TEST(GIFDocument, FramesLeaveTheirListWhenDestroyed) {
    TGIFImage doc;
    auto owned = std::make_unique<TGIFSubImage>(&doc);
    TGIFSubImage* frame = owned.get();
    // AddFrame returns the index the frame was given.
    EXPECT_EQ(doc.AddFrame(std::move(owned)), 0);
    EXPECT_EQ(doc.Frames.Frame(0), frame) << "the very object is appended";
    // Deleting a frame directly removes it from doc.Frames, so the list keeps no pointer to a
    // destroyed frame.
    delete frame;
    EXPECT_EQ(doc.Frames.Count(), 0);
}

TEST(GIFDocument, DestroyingControlBlocksUpdatesTheFrame) {
    TGIFImage doc;
    TGIFSubImage* frame = test::addFrame(doc, 0, 0, 2, 2, test::greyRamp(4), Bytes(4, 0));
    auto* first = test::addControl(frame, 1);
    auto* second = test::addControl(frame, 2);
    // The frame's control block is the first graphic control extension in its list; Disposal and
    // HasTransparency read only that block.
    EXPECT_EQ(frame->FirstControlBlock(), first);
    first->SetTransparencyOn(true);
    EXPECT_TRUE(frame->HasTransparency());
    delete second;
    EXPECT_EQ(frame->FrameExtensions.Count(), 1);
    EXPECT_TRUE(frame->HasTransparency());
    delete first;
    // Deleting a block also takes it out of the extension list.
    EXPECT_EQ(frame->FrameExtensions.Count(), 0);
    EXPECT_FALSE(frame->HasTransparency());
    EXPECT_EQ(frame->FirstControlBlock(), nullptr);
}

TEST(GIFDocument, TheFirstControlBlockDescribesTheFrame) {
    TGIFImage doc;
    TGIFSubImage* frame = test::addFrame(doc, 0, 0, 2, 2, test::greyRamp(4), Bytes(4, 0));
    auto* first = test::addControl(frame, 1);
    auto* second = test::addControl(frame, 2);
    first->SetDisposalMode(DisposeKeep);
    second->SetDisposalMode(DisposeBackground);
    second->SetTransparencyOn(true);
    EXPECT_EQ(frame->FirstControlBlock(), first);
    EXPECT_EQ(frame->Disposal(), DisposeKeep);
    EXPECT_FALSE(frame->HasTransparency()) << "the second block does not describe the frame";
    first->SetTransparencyOn(true);
    EXPECT_TRUE(frame->HasTransparency());

    // Taking the first block away makes the second the frame's own.
    delete first;
    EXPECT_EQ(frame->FrameExtensions.Count(), 1);
    EXPECT_EQ(frame->FirstControlBlock(), second);
    EXPECT_EQ(frame->Disposal(), DisposeBackground);
    EXPECT_TRUE(frame->HasTransparency());

    // Detach takes the block out of the list without destroying it. With no block left, the frame
    // reports no transparency and unspecified disposal.
    std::unique_ptr<TGIFItem> detached = frame->FrameExtensions.Detach(second);
    EXPECT_EQ(detached.get(), second) << "the caller owns a detached block";
    EXPECT_EQ(frame->FirstControlBlock(), nullptr);
    EXPECT_FALSE(frame->HasTransparency());
    EXPECT_EQ(frame->Disposal(), DisposeUnspecified);
}

TEST(GIFDocument, PlacingFramesGrowsTheCanvas) {
    TGIFImage doc;
    std::vector<std::string> warnings;
    doc.WarningHandler = [&](const void*, int severity, const std::string& m) {
        EXPECT_EQ(severity, 1);
        warnings.push_back(m);
    };
    auto* frame = &doc.EmplaceFrame();
    frame->PlaceFrame(0, 0, 10, 8);
    // With nothing placed yet, the canvas simply takes the first frame's size, with no warning.
    EXPECT_TRUE(warnings.empty()) << "a fresh canvas takes the frame's size";
    EXPECT_EQ(doc.Width(), 10);
    EXPECT_EQ(doc.Height(), 8);

    frame->PixelAt(9, 7) = 3;
    // A new width reallocates a zeroed buffer, losing the 3 at (9, 7). It also widens the canvas,
    // with two warnings of severity 1 in this order.
    frame->SetFrameWidth(12);
    EXPECT_EQ(frame->PixelBufferSize(), 12 * 8);
    EXPECT_EQ(std::count(frame->PixelIndices().begin(), frame->PixelIndices().end(), 0), 96)
        << "a new width reallocates a zeroed buffer";
    const std::vector<std::string> expected = {"Image width too small for contained frames",
                                               "Image exceeds Logical Screen size"};
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(doc.Width(), 12);

    frame->SetFrameLeft(0);
    // Moving the frame does not shrink the canvas, and the canvas cannot be set narrower than its
    // frames reach (12).
    EXPECT_EQ(doc.Width(), 12) << "the canvas never shrinks";
    EXPECT_THROW(doc.SetWidth(11), GIFException);
    EXPECT_NO_THROW(doc.SetWidth(20));
}

TEST(GIFDocument, SidesOver65535AreRefusedNotCut) {
    // 65535 is the largest side a GIF can describe; one more must never be
    // written as a header that disagrees with its pixel data.
    TGIFImage wide;
    test::addFrame(wide, 0, 0, 65535, 1, test::greyRamp(2), Bytes(65535, 1));
    const auto decoded = test::decodeWithGiflib(test::saveToBytes(wide));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.canvasWidth, 65535);
    EXPECT_EQ(decoded.frames[0].pixels, Bytes(65535, 1));

    for (const auto& [w, h] : {std::pair{65536, 1}, std::pair{1, 65536}}) {
        TGIFImage doc;
        test::addFrame(doc, 0, 0, w, h, test::greyRamp(2),
                       Bytes(static_cast<std::size_t>(w) * h, 1));
        // The canvas side is clamped at 65535 while the frame keeps 65536, so saving has to throw
        // rather than write the frame.
        EXPECT_EQ(doc.ScreenHeader.CanvasWidth, std::min(w, 65535)) << "the canvas is not cut";
        EXPECT_EQ(doc.ScreenHeader.CanvasHeight, std::min(h, 65535));
        EXPECT_THROW(test::saveToBytes(doc), GIFException) << w << "x" << h;
    }
}

TEST(GIFDocument, PixelAccessErrors) {
    TGIFImage doc;
    auto* frame = &doc.EmplaceFrame();
    EXPECT_TRUE(frame->IsBlank());
    try {
        frame->RequirePixels();
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Image is empty");
    }
    frame->PlaceFrame(0, 0, 3, 2);
    // -1 and the width or height itself are rejected on each axis; (2, 1) is the last valid pixel.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        try {
            frame->PixelAt(x, y);
            FAIL() << x << "," << y;
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Invalid pixel coordinates");
        }
    }
    EXPECT_NO_THROW(frame->PixelAt(2, 1));
}

TEST(GIFDocument, TransparentIndexBeyondTheTableIsReplaced) {
    TGIFImage doc;
    std::vector<std::string> warnings;
    doc.WarningHandler = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
    TGIFSubImage* frame = test::addFrame(doc, 0, 0, 1, 1, test::greyRamp(4), Bytes(1, 0));
    auto* gce = test::addControl(frame, 0);
    gce->SetTransparentIndex(3);
    EXPECT_EQ(gce->TransparentIndex(), 3);
    // 4 is past the four-entry table (0 to 3), so the index is replaced by 0 and "Invalid color
    // index" is warned.
    gce->SetTransparentIndex(4);
    EXPECT_EQ(gce->TransparentIndex(), 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"Invalid color index"});
    // Disposal and transparency set afterwards keep their values, so the packed fields do not
    // overwrite each other.
    gce->SetDisposalMode(DisposePrevious);
    gce->SetTransparencyOn(true);
    EXPECT_EQ(gce->DisposalMode(), DisposePrevious);
    EXPECT_TRUE(gce->TransparencyOn());
}

TEST(GIFDocument, VersionFollowsTheFirstFrameThatNeeds89a) {
    TGIFImage doc;
    // 0 means there is nothing to save, 1 the 87a format and 2 the 89a format.
    EXPECT_EQ(doc.RequiredVersion(), 0);
    test::addFrame(doc, 0, 0, 1, 1, test::greyRamp(2), Bytes(1, 0));
    EXPECT_EQ(doc.RequiredVersion(), 1);
    TGIFSubImage* second = test::addFrame(doc, 0, 0, 1, 1, test::greyRamp(2), Bytes(1, 0));
    // A sorted local table is an 89a feature, so marking the second frame's table raises the whole
    // document to 89a.
    second->LocalColors.SetUsageSorted(true);
    EXPECT_EQ(doc.RequiredVersion(), 2);
}

TEST(GIFDocument, RunLengthDocumentsDecode) {
    TGIFImage doc;
    // With run-length compression the output must still be a stream that giflib decodes to the
    // same pixels.
    doc.CompressionMethod = cmRunLength;
    test::addFrame(doc, 0, 0, 64, 48, test::greyRamp(16), test::noisePixels(64, 48, 3, 9));
    const auto decoded = test::decodeWithGiflib(test::saveToBytes(doc));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.frames[0].pixels, doc.Frames.Frame(0)->PixelIndices());
}

} // namespace
} // namespace lumaroll
