// The bytes of whole conversions, pinned: tiny made clips converted with a
// few sets of options each (default, a stretched and a cut-out custom size,
// every class of colour count, the smaller-file mode, ping-pong with a pause
// at the end, a watermark) must give the very files they gave when pinned.
// A change meant to keep behaviour keeps these; one that changes the bytes
// on purpose pins them anew and says why.
#include "convert/prepare/SizeRule.h"
#include "convert/run/ConversionDriver.h"
#include "support/Process.h"
#include "video/DecoderFrameSource.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace lumaroll {
namespace {

class QuietSink : public ProgressSink {
public:
    bool Report(const TProgressReport&) override { return true; }
    bool Advance() override { return true; }
};

class GoldenBytes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!test::haveProgram("ffmpeg") || !test::haveProgram("md5sum")) {
            return;
        }
        dir_ = new test::TempDir;
        // Raw pictures: no encoder between the made clip and the conversion.
        const auto make = [](const std::string& name, const std::string& source) {
            test::runCommand("ffmpeg -nostdin -v error -f lavfi -i " + source +
                             " -pix_fmt yuv420p -c:v rawvideo '" + dir_->file(name) + "'");
        };
        make("moving.nut", "testsrc2=s=96x64:r=10:d=1.5");
        make("still.nut", "testsrc=s=80x60:r=25:d=0.6");
    }
    static void TearDownTestSuite() { delete dir_; }
    void SetUp() override {
        if (dir_ == nullptr) {
            GTEST_SKIP() << "ffmpeg or md5sum is not installed";
        }
    }

    // The MD5 of the GIF of the whole clip with the options as set.
    static std::string md5Of(const std::string& clip, const std::function<void(TGifJob&)>& set) {
        const std::string video = dir_->file(clip);
        TVideoDecoder decoder;
        EXPECT_EQ(OpenVideoFile(decoder, video), OpenUsable);
        const TVideoFacts facts = ReadVideoFacts(decoder);
        std::int64_t last = 0;
        while (decoder.DecodeNextFrame()) {
            last = decoder.FrameTime();
        }
        TGifJob job;
        job.videoFile = video;
        job.videoWidth = facts.FVideoWidth;
        job.videoHeight = facts.FVideoHeight;
        job.FFrameDuration = facts.FFrameDuration;
        job.FClipEnd = last;
        job.threads = 2;
        set(job);
        job.size = ApplySizeRule(facts.FVideoWidth, facts.FVideoHeight, job.size).options;
        const std::string gif = dir_->file("golden.gif");
        TDecoderFrameSource source(decoder, facts.FFrameDuration);
        QuietSink sink;
        EXPECT_EQ(ConvertClipToGif(source, job, gif, sink), TConversionOutcome::Written);
        std::string sum;
        test::runCommand("md5sum '" + gif + "'", &sum);
        return sum.substr(0, 32);
    }

    static test::TempDir* dir_;
};

test::TempDir* GoldenBytes::dir_ = nullptr;

RgbaImage watermark() {
    // A half-transparent red square with an opaque white border.
    RgbaImage mark;
    mark.resize(12, 10);
    for (int y = 0; y < mark.height; ++y) {
        for (int x = 0; x < mark.width; ++x) {
            std::uint8_t* p = mark.row(y) + static_cast<std::size_t>(x) * 4;
            const bool border = x == 0 || y == 0 || x == mark.width - 1 || y == mark.height - 1;
            p[0] = 255;
            p[1] = border ? 255 : 0;
            p[2] = border ? 255 : 0;
            p[3] = border ? 255 : 128;
        }
    }
    return mark;
}

TEST_F(GoldenBytes, ConversionsKeepTheirBytes) {
    struct Case {
        const char* name;
        const char* clip;
        std::function<void(TGifJob&)> set;
        const char* md5;
    };
    const auto colors = [](int n) { return [n](TGifJob& job) { job.colors = n; }; };
    const Case cases[] = {
        {"default", "moving.nut", [](TGifJob&) {}, "294f3bb4f65dd00b989b53ebc6dbb45a"},
        {"default, still", "still.nut", [](TGifJob&) {}, "c52eda07373568ab2c3d98bc471d0b98"},
        {"every picture at full size", "moving.nut",
         [](TGifJob& job) {
             job.samplingStep = 1;
             job.size.scale = 100;
         },
         "379dcea0205466578ad68ea41702bd56"},
        {"custom, stretched", "moving.nut",
         [](TGifJob& job) {
             job.samplingStep = 1;
             job.size = {.scale = 100, .custom = true, .stretch = true, .width = 50, .height = 40};
         },
         "ef39a274d8f5699a140572930e60640e"},
        {"custom, cut out", "moving.nut",
         [](TGifJob& job) {
             job.samplingStep = 2;
             job.size = {.scale = 100,
                         .custom = true,
                         .stretch = false,
                         .width = 40,
                         .height = 30,
                         .x = 20,
                         .y = 10};
         },
         "e1e967b8c6cd6749290414310c551fe8"},
        {"4 colours", "moving.nut", colors(4), "a82c059a41ee6348019e0322741b2341"},
        {"16 colours", "moving.nut", colors(16), "b6aed46fa377bd411a9091a8d22d4f49"},
        {"128 colours", "moving.nut", colors(128), "8fbbb1853110d24be4d641738eabfc8e"},
        {"256 colours", "moving.nut", colors(256), "11ae7d27658c51c4022c25aa15fb5e37"},
        {"256 colours, still", "still.nut", colors(256), "d2d9e5f9882b9278b1cd825cb5755365"},
        {"smaller file", "moving.nut",
         [](TGifJob& job) {
             job.samplingStep = 1;
             job.size.scale = 100;
             job.lossy = 15;
         },
         "af1d1d0a854367576bbe8ec83cfda83a"},
        {"smaller file, 32 colours, still", "still.nut",
         [](TGifJob& job) {
             job.lossy = 30;
             job.colors = 32;
         },
         "dd203c9b018b55341d9977c0b447eba1"},
        {"ping-pong and a pause", "moving.nut",
         [](TGifJob& job) {
             job.samplingStep = 1;
             job.size.scale = 50;
             job.pingPong = true;
             job.endPause = 120;
         },
         "6503f23752b82668d5cc1f6e2c9939cc"},
        {"ping-pong, once, faster", "moving.nut",
         [](TGifJob& job) {
             job.pingPong = true;
             job.loop = false;
             job.speed = 200;
         },
         "991f0aeebef04505521242af0f69776f"},
        {"watermark", "moving.nut",
         [](TGifJob& job) {
             job.samplingStep = 1;
             job.size.scale = 100;
             job.watermark = std::make_shared<const RgbaImage>(watermark());
             job.FWMPosX = 30;
             job.FWMPosY = 20;
         },
         // (Changed on purpose once: the watermark's own colours are no
         // longer dithered into the rest of the picture.)
         "aba8f5f981ae9fdae504b68b16a7ab3d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(md5Of(c.clip, c.set), c.md5) << c.name;
    }
}

} // namespace
} // namespace lumaroll
