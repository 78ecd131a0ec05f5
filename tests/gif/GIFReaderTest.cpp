// Writing checked by independent decoders (giflib, ffmpeg), and reading:
// our own files back, files by other encoders, and hostile input.
#include "DocumentFixtures.h"
#include "gif/codec/FileStream.h"
#include "gif/codec/GIFException.h"
#include "gif/codec/LZWEncoder.h"
#include "gif/document/GIFCommentExtension.h"
#include "gif/document/GIFTextExtension.h"
#include "gif/document/GIFUnknownAppExtension.h"
#include "support/FfmpegTools.h"
#include "support/GiflibDecoder.h"
#include "support/Process.h"

#include <functional>
#include <gif_lib.h>
#include <gtest/gtest.h>

namespace lumaroll {
namespace {

using test::Bytes;

// Creates or overwrites path; close flushes the bytes before an outside program reads them.
void writeFile(const std::string& path, const Bytes& bytes) {
    FileStream file(path, FileStream::Mode::Create);
    file.write(bytes.data(), bytes.size());
    file.close();
}

// Named builders shared by the writer and reader tests; kDocuments[0] and kDocuments[3] are also
// used by index below.
struct DocumentCase {
    const char* name;
    std::function<void(TGIFImage&)> build;
};

const DocumentCase kDocuments[] = {
    {"one frame",
     [](TGIFImage& d) {
         test::addFrame(d, 0, 0, 10, 10, test::greyRamp(4), test::noisePixels(10, 10, 4, 1));
     }},
    {"many frames with delays and looping",
     [](TGIFImage& d) {
         for (int i = 0; i < 5; ++i) {
             // 2 << i gives 2, 4, 8, 16 and 32 colours, so each frame has a different table depth.
             const int colors = 2 << i;
             TGIFSubImage* f = test::addFrame(d, 0, 0, 32, 24, test::greyRamp(colors),
                                              test::noisePixels(32, 24, colors, 10 + i));
             test::addControl(f, static_cast<std::uint16_t>(3 + i));
             if (i == 0) {
                 auto* loop = &f->FrameExtensions.Emplace<TGIFAppExtNSLoop>();
                 // Only the first frame carries the looping block, so every other frame should
                 // report no loop count.
                 loop->RepeatCount = 2;
             }
         }
     }},
    {"global table, interlaced",
     [](TGIFImage& d) {
         for (TColor c : test::greyRamp(16)) {
             d.ScreenHeader.GlobalColors.AppendColor(c);
         }
         for (int i = 0; i < 2; ++i) {
             TGIFSubImage* f =
                 test::addFrame(d, 0, 0, 31, 17, {}, test::noisePixels(31, 17, 16, 20 + i));
             f->SetInterlaced(true);
             test::addControl(f, 10);
         }
     }},
    {"transparency and a placed sub-frame",
     [](TGIFImage& d) {
         TGIFSubImage* first =
             test::addFrame(d, 0, 0, 40, 30, test::greyRamp(8), test::noisePixels(40, 30, 8, 30));
         test::addControl(first, 5);
         Bytes pixels = test::noisePixels(10, 8, 4, 31);
         // Every third pixel is set to 3, the index made transparent below.
         for (std::size_t i = 0; i < pixels.size(); i += 3) {
             pixels[i] = 3;
         }
         // A 10 by 8 sub-frame at (5, 3) inside the 40 by 30 first frame.
         TGIFSubImage* second = test::addFrame(d, 5, 3, 10, 8, test::greyRamp(4), pixels);
         auto* gce = test::addControl(second, 5);
         gce->SetTransparentIndex(3);
         gce->SetTransparencyOn(true);
         gce->SetDisposalMode(DisposeKeep);
     }},
};

TEST(GIFWriter, FilesDecodeInGiflibAndFfmpeg) {
    const bool haveFfmpeg = test::haveProgram("ffmpeg");
    test::TempDir dir;
    for (const DocumentCase& c : kDocuments) {
        TGIFImage doc;
        c.build(doc);
        const Bytes bytes = test::saveToBytes(doc);
        const auto gif = test::decodeWithGiflib(bytes);
        ASSERT_TRUE(gif.ok) << c.name << ": " << gif.error;
        ASSERT_EQ(static_cast<int>(gif.frames.size()), doc.Frames.Count()) << c.name;
        for (int i = 0; i < doc.Frames.Count(); ++i) {
            const TGIFSubImage* f = doc.Frames.Frame(i);
            const test::GiflibFrame& g = gif.frames[static_cast<std::size_t>(i)];
            EXPECT_EQ(g.pixels, f->PixelIndices()) << c.name << " frame " << i;
            EXPECT_EQ(g.left, f->FrameLeft()) << c.name;
            EXPECT_EQ(g.top, f->FrameTop()) << c.name;
            EXPECT_EQ(g.interlaced, f->Interlaced()) << c.name;
            // Delay is compared only for frames that have a control block.
            if (f->FirstControlBlock() != nullptr) {
                EXPECT_EQ(g.delay, f->FirstControlBlock()->FrameDelay()) << c.name;
            }
            // -1 stands for no looping block, which is compared with the loop count giflib reports
            // for that frame.
            int loops = -1;
            for (int e = 0; e < f->FrameExtensions.Count(); ++e) {
                if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(f->FrameExtensions.Extension(e))) {
                    loops = loop->RepeatCount;
                }
            }
            EXPECT_EQ(g.loopCount, loops) << c.name << " frame " << i;
        }
        // Without ffmpeg only the giflib checks run for this case.
        if (!haveFfmpeg) {
            continue;
        }
        const std::string path = dir.file("doc.gif");
        writeFile(path, bytes);
        std::string error;
        // ffmpeg renders whole canvases, and composeFrames builds the expected canvases from
        // giflib's frames; the two must agree picture by picture.
        const auto shown = test::ffmpegFrames(path, doc.Width(), doc.Height(), &error);
        const auto expected = test::composeFrames(gif);
        ASSERT_EQ(shown.size(), expected.size()) << c.name << ": " << error;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i] == expected[i]) << c.name << " picture " << i;
        }
    }
}

TEST(GIFReader, ReadsBackWhatItWrote) {
    TGIFImage doc;
    kDocuments[3].build(doc);
    TGIFSubImage* first = doc.Frames.Frame(0);
    auto* comment = &first->FrameExtensions.Emplace<TGIFCommentExtension>();
    // 300 characters exceed one 255-byte sub-block, so this comment line spans more than one
    // sub-block.
    comment->Lines = {std::string(300, 'c'), "second"};
    auto* text = &first->FrameExtensions.Emplace<TGIFTextExtension>();
    text->Record[1] = 7;
    text->Lines = {"plain"};
    auto* app = &first->FrameExtensions.Emplace<TGIFUnknownAppExtension>();
    // 11 characters, the size of an application block's identifier and authentication code
    // together.
    app->SetFullIdentifier("LUMAROLL1.0");
    app->Blocks = {{{1, 2, 3}}};
    auto* loop = &first->FrameExtensions.Emplace<TGIFAppExtNSLoop>();
    loop->RepeatCount = 7;
    loop->BufferHint = 0x01020304;

    const Bytes written = test::saveToBytes(doc);
    TGIFImage back;
    MemoryStream in(written);
    back.LoadFromStream(in);
    ASSERT_EQ(back.Frames.Count(), 2);
    // Writing the read document must give identical bytes, so every block is kept, including the
    // unknown application block and the loop's buffer hint.
    EXPECT_EQ(test::saveToBytes(back), written) << "reading and writing again changes nothing";

    TGIFSubImage* second = back.Frames.Frame(1);
    EXPECT_TRUE(second->HasTransparency());
    ASSERT_NE(second->FirstControlBlock(), nullptr);
    EXPECT_EQ(second->FirstControlBlock()->TransparentIndex(), 3);
    EXPECT_EQ(second->FrameLeft(), 5);
    EXPECT_EQ(second->PixelIndices(), doc.Frames.Frame(1)->PixelIndices());
    const auto& ext = back.Frames.Frame(0)->FrameExtensions;
    // The control block from kDocuments[3] comes first, then comment, text, unknown application
    // and loop in the order they were added.
    ASSERT_EQ(ext.Count(), 5);
    auto* readLoop = dynamic_cast<TGIFAppExtNSLoop*>(ext.Extension(4));
    ASSERT_NE(readLoop, nullptr);
    EXPECT_EQ(readLoop->RepeatCount, 7);
    EXPECT_EQ(readLoop->BufferHint, 0x01020304u);
    EXPECT_NE(dynamic_cast<TGIFUnknownAppExtension*>(ext.Extension(3)), nullptr);
    EXPECT_EQ(back.Width(), 40);
}

// Writes an interlaced GIF with a comment and a transparent frame with giflib.
Bytes giflibFile(const std::string& path) {
    int error = 0;
    // giflib writes the file itself to path, and the file is read back afterwards.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ColorMapObject* map = GifMakeMapObject(8, nullptr);
    for (int i = 0; i < 8; ++i) {
        map->Colors[i] = {static_cast<GifByteType>(i * 30), static_cast<GifByteType>(200 - i * 20),
                          static_cast<GifByteType>(i * 7)};
    }
    EGifSetGifVersion(gif, true);
    // A 33 by 21 screen, colour resolution 8, background 0 and the 8-colour global map.
    EGifPutScreenDesc(gif, 33, 21, 8, 0, map);
    EGifPutComment(gif, "made by giflib");
    const Bytes first = test::noisePixels(33, 21, 8, 5);
    EGifPutImageDesc(gif, 0, 0, 33, 21, true, nullptr);
    // An interlaced image takes its rows in the four GIF passes: every 8th row from 0, every 8th
    // from 4, every 4th from 2, then every 2nd from 1.
    for (int pass = 0, start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2}; pass < 4; ++pass) {
        for (int y = start[pass]; y < 21; y += step[pass]) {
            EGifPutLine(gif, const_cast<GifPixelType*>(first.data() + y * 33), 33);
        }
    }
    // Disposal do-not-dispose, no user input, delay 12 and transparent colour 2.
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 12, 2};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    const Bytes second = test::noisePixels(9, 6, 8, 6);
    EGifPutImageDesc(gif, 4, 5, 9, 6, false, nullptr);
    // The 9 by 6 second frame is written as one run of 54 pixels.
    EGifPutLine(gif, const_cast<GifPixelType*>(second.data()), 54);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    std::string bytes;
    // The shell's cat reads the finished file back into bytes.
    test::runCommand("cat '" + path + "'", &bytes);
    return Bytes(bytes.begin(), bytes.end());
}

// Loads the bytes with our reader and compares each frame that has pixels with giflib's decoding.
// Blank frames, which hold only extensions, are left out because giflib reports images only.
void expectAgreesWithGiflib(const Bytes& bytes, const char* what) {
    const auto reference = test::decodeWithGiflib(bytes);
    ASSERT_TRUE(reference.ok) << what << ": " << reference.error;
    TGIFImage doc;
    MemoryStream in(bytes);
    doc.LoadFromStream(in);
    std::vector<const TGIFSubImage*> images;
    for (int i = 0; i < doc.Frames.Count(); ++i) {
        if (!doc.Frames.Frame(i)->IsBlank()) {
            images.push_back(doc.Frames.Frame(i));
        }
    }
    ASSERT_EQ(images.size(), reference.frames.size()) << what;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const test::GiflibFrame& g = reference.frames[i];
        EXPECT_EQ(images[i]->FrameLeft(), g.left) << what << " frame " << i;
        EXPECT_EQ(images[i]->FrameTop(), g.top) << what << " frame " << i;
        EXPECT_EQ(images[i]->FrameWidth(), g.width) << what << " frame " << i;
        EXPECT_TRUE(images[i]->PixelIndices() == g.pixels) << what << " frame " << i;
    }
}

TEST(GIFReader, ReadsFilesOfOtherEncoders) {
    test::TempDir dir;
    expectAgreesWithGiflib(giflibFile(dir.file("giflib.gif")), "giflib");
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    // Each lavfi source makes a 1.5-second animated GIF written by ffmpeg.
    for (const char* filter : {"testsrc=size=64x48:rate=10", "mandelbrot=size=96x64:rate=5"}) {
        const std::string path = dir.file("ffmpeg.gif");
        ASSERT_EQ(test::runCommand(std::string("ffmpeg -nostdin -v error -f lavfi -i ") + filter +
                                   " -t 1.5 -y '" + path + "'"),
                  0);
        std::string bytes;
        test::runCommand("cat '" + path + "'", &bytes);
        expectAgreesWithGiflib(Bytes(bytes.begin(), bytes.end()), filter);
    }
}

TEST(GIFReader, SignatureRetryAndWarnings) {
    TGIFImage source;
    kDocuments[0].build(source);
    Bytes bytes = test::saveToBytes(source);

    // Four other bytes before the signature; the reader must find it 4 bytes further on.
    Bytes prefixed = {'x', 'y', 'z', 'w'};
    prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
    TGIFImage doc;
    MemoryStream in(prefixed);
    doc.LoadFromStream(in);
    EXPECT_EQ(doc.Frames.Count(), 1) << "signature found 4 bytes further on";

    Bytes lower = bytes;
    // A lower-case signature is accepted too.
    lower[0] = 'g';
    lower[1] = 'i';
    MemoryStream lowerIn(lower);
    EXPECT_NO_THROW(doc.LoadFromStream(lowerIn));

    std::vector<std::string> warnings;
    doc.WarningHandler = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
    Bytes badTrailer = bytes;
    // With the trailer replaced, the reader keeps the frame and reports two warnings instead of
    // failing.
    badTrailer.back() = 0x99;
    MemoryStream badIn(badTrailer);
    doc.LoadFromStream(badIn);
    EXPECT_EQ(doc.Frames.Count(), 1);
    const std::vector<std::string> expected = {"Unknown GIF block type", "Invalid Image trailer"};
    EXPECT_EQ(warnings, expected);
}

TEST(GIFReader, HostileInputFailsCleanly) {
    TGIFImage source;
    kDocuments[3].build(source);
    const Bytes valid = test::saveToBytes(source);

    std::vector<std::pair<std::string, Bytes>> inputs = {
        {"empty", {}},
        {"not a GIF", {'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8}},
        {"header only", {'G', 'I', 'F', '8', '9', 'a'}},
        {"unknown extension label",
         {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0x55, 0, 0x3B}},
        {"application block of size 3",
         {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0xFF, 3, 1, 2, 3, 0, 0x3B}},
        {"first code not a colour",
         {'G', 'I', 'F',  '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0,    0, 9,
          9,   9,   0x2C, 0,   0,   0,   0, 1, 0, 1, 0,    0, 2, 1, 0x07, 0, 0x3B}},
    };
    // A 65535 x 65535 frame in a file of about 100 bytes.
    // Its data are valid and end after 50 pixels.
    Bytes huge = {'G', 'I', 'F', '8', '9',  'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0,    0,    0, 0,
                  0,   255, 255, 255, 0x2C, 0,   0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0};
    MemoryStream data;
    const Bytes fifty = test::noisePixels(50, 1, 2, 4);
    // LZW data for only 50 pixels, far fewer than the descriptor's 65535 by 65535 claims.
    TLZWEncoder().EncodeFrame(data, 1, 2, fifty.data(), false, 1, 50);
    huge.insert(huge.end(), data.bytes().begin(), data.bytes().end());
    huge.push_back(0x3B);
    inputs.emplace_back("huge frame", huge);
    std::mt19937 rng(3);
    for (int i = 0; i < 20; ++i) {
        Bytes noise = valid;
        for (int k = 0; k < 8; ++k) {
            // Eight random bytes after the 13-byte header and screen descriptor are overwritten;
            // the seed makes every run repeat the same corruption.
            noise[13 + rng() % (noise.size() - 13)] = static_cast<std::uint8_t>(rng());
        }
        inputs.emplace_back("corrupted " + std::to_string(i), noise);
    }
    // Every prefix at a step of 7 bytes, starting with the empty one.
    for (std::size_t cut = 0; cut < valid.size(); cut += 7) {
        inputs.emplace_back("cut at " + std::to_string(cut),
                            Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)));
    }

    for (const auto& [name, bytes] : inputs) {
        TGIFImage doc;
        MemoryStream in(bytes);
        // Finds the length by seeking to the end, then rewinds to 0 before loading.
        in.seek(0, SeekOrigin::End);
        const std::int64_t end = in.position();
        in.setPosition(0);
        try {
            doc.LoadFromStream(in);
            // A load that succeeds must never have read past the end of the data.
            EXPECT_LE(in.position(), end) << name;
        } catch (const GIFException&) {
            // On failure the reader puts the stream back at its starting position and leaves no
            // frames in the document.
            EXPECT_EQ(in.position(), 0) << name << ": the stream goes back";
            EXPECT_EQ(doc.Frames.Count(), 0) << name << ": the document is left empty";
        }
        // The document stays usable either way (saving may refuse pixels
        // that corrupt data put beyond the colour table, but only so).
        try {
            // RequiredVersion 0 means no frames, for which saving would throw "Unsupported GIF
            // version", so the save is skipped.
            if (doc.RequiredVersion() > 0) {
                test::saveToBytes(doc);
            }
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Color not in color table") << name;
        }
    }

    // The huge frame is refused before its 4 GiB are allocated.
    TGIFImage doc;
    MemoryStream in(huge);
    try {
        doc.LoadFromStream(in);
        FAIL() << "a 65535 x 65535 frame from 60 bytes of data was accepted";
    } catch (const GIFException& e) {
        // The frame is refused for lack of data, not allocated first and then found short.
        EXPECT_STREQ(e.what(), "Premature end of data");
    }
}

} // namespace
} // namespace lumaroll
