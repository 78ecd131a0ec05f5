// The video source on real and made clips: classification, stream facts,
// stepping through every picture, seeking, stepping back, the RGB picture,
// and damaged input.
#include "video/VideoDecoder.h"

#include "VideoFixtures.h"
#include "support/ProbeFrames.h"
#include "video/ProgressSink.h"
#include "video/VideoOpen.h"
#include "video/VideoSeek.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace lumaroll {
namespace {

// One row of the classification table. `real` rows are looked up in the shared media folder and
// skipped when it is absent; the other rows come from the made clips, and an empty path for one of
// those fails the test.
struct ClassCase {
    const char* file;
    bool real; // from the shared media folder, else made by the tests
    OpenResult expected;
};

// One frame of the stream's average rate as ffprobe reports it, when that
// is a plausible rate (1 ... 240 a second); 0 otherwise.
double probedFrameMs(const std::string& path) {
    // The command prints `key=num/den` lines with no section wrappers (`nw=1`), and `rate` below
    // searches those lines. Only the first video stream is asked for.
    std::string out;
    test::runCommand("ffprobe -v error -select_streams v:0 -show_entries "
                     "stream=avg_frame_rate,r_frame_rate -of default=nw=1 '" +
                         path + "'",
                     &out);
    // Finds `key=` and reads the fraction after it, giving one frame in milliseconds as 1000 × den
    // / num. For example, 30000/1001 gives 33.3667. A missing key, an unparsable value or any part
    // not above zero gives 0, so no division by zero can happen.
    auto rate = [&out](const std::string& key) {
        const std::size_t at = out.find(key + "=");
        int num = 0;
        int den = 0;
        if (at != std::string::npos &&
            std::sscanf(out.c_str() + at + key.size() + 1, "%d/%d", &num, &den) == 2 && num > 0 &&
            den > 0) {
            return 1000.0 * den / num;
        }
        return 0.0;
    };
    const double average = rate("avg_frame_rate");
    // The window runs from 1000/240 ≈ 4.17 ms (240 pictures a second) to 1000 ms (one a second).
    // Anything outside it, including the 0 of a failed parse, gives 0, and the caller then falls
    // back to its own range check.
    return average >= 1000.0 / 240 && average <= 1000.0 ? average : 0.0;
}

// One decoder opens every file in turn, so each result must hold whatever the decoder held before.
TEST(VideoOpen, ClassifiesFiles) {
    const ClassCase cases[] = {
        {"still_451x300.png", true, OpenStillImage},
        {"still_451x300.jpg", true, OpenStillImage},
        {"audio_mp3_with_cover_art.mp3", true, OpenAudio},
        {"audio_only_aac.m4a", true, OpenAudio},
        {"audio_only_vorbis.ogg", true, OpenAudio},
        {"vp9_720p_opus_no_duration.webm", true, OpenUsable}, // its length is read from its packets
        {"h264_960x540_2997fps_bframes_aac.mp4", true, OpenUsable},
        {"mpeg1_320x240_2997fps.mpg", true, OpenUsable},
        {"wmv2_640x356_1frame.wmv", true, OpenUsable},
        {"still.png", false, OpenStillImage},
        {"still.jpg", false, OpenStillImage},
        {"audio.m4a", false, OpenAudio},
        {"raw.h264", false, OpenUsable}, // its length is counted from its pictures
        {"no_streams.txt", false, OpenFailed},
        {"empty.mp4", false, OpenFailed},
        {"noise.mp4", false, OpenFailed},
        {"h264_bframes.mp4", false, OpenUsable},
    };
    const std::string media = test::mediaDir();
    TVideoDecoder decoder;
    for (const ClassCase& c : cases) {
        std::string path;
        if (c.real) {
            // Without the shared folder the real rows are left out rather than failed, so the test
            // still runs on the made clips alone.
            if (media.empty()) {
                continue;
            }
            path = media + "/" + c.file;
        } else {
            path = test::MadeClips::Get()[c.file];
            ASSERT_FALSE(path.empty()) << c.file;
        }
        EXPECT_EQ(OpenVideoFile(decoder, path), c.expected) << c.file;
    }
    // A path that does not exist is OpenMissing, not OpenFailed. OpenFailed is kept for files that
    // exist but hold no usable video.
    EXPECT_EQ(OpenVideoFile(decoder, "/nonexistent/file.mp4"), OpenMissing);
    // The case just before was a usable clip, so this checks that a failed open closes a decoder
    // that was open.
    EXPECT_FALSE(decoder.IsOpen()) << "a file that cannot be opened leaves the decoder closed";
}

TEST(VideoOpen, AFileWithoutAStoredDurationGetsOneFromItsPictures) {
    // What browsers' and screen recorders' MediaRecorder writes: WebM with
    // no duration in its header. Its length is where its last picture ends.
    const std::string media = test::mediaDir();
    if (media.empty()) {
        GTEST_SKIP() << "the shared media folder is not there";
    }
    const std::string path = media + "/vp9_720p_opus_no_duration.webm";
    // The list is sorted by time, so `back()` is the latest picture and the one before it gives
    // the last frame's spacing, whatever order the probe lists them in.
    auto probed = test::probeFrames(path);
    ASSERT_GT(probed.size(), 2u);
    std::sort(probed.begin(), probed.end(),
              [](const auto& a, const auto& b) { return a.time < b.time; });
    const std::int64_t last = probed.back().time;
    TVideoDecoder decoder;
    ASSERT_EQ(OpenVideoFile(decoder, path), OpenUsable);
    const TVideoFacts facts = ReadVideoFacts(decoder);
    EXPECT_GE(facts.FDuration, last);
    // The duration may reach up to two spacings past the last start. For example, last at 10.000 s
    // and the one before at 9.960 s allow 10.000 to 10.080 s.
    EXPECT_LE(facts.FDuration, last + 2 * (last - probed[probed.size() - 2].time));
    // Working out the duration from the packets must not leave the reader at the end of the file.
    // The first decoded picture must be the earliest probed one.
    ASSERT_TRUE(decoder.DecodeNextFrame()) << "the reader is back at the start";
    EXPECT_EQ(decoder.FrameTime(), probed.front().time);
}

TEST(VideoOpen, OnlyLocalRegularFilesAreRead) {
    // A pipe would block the reader for ever; a folder or a device is no
    // video. Names are file names, never FFmpeg protocols.
    test::TempDir dir;
    const std::string clip = test::MadeClips::Get()["h264_bframes.mp4"];
    // `mkfifo` makes a named pipe. Opening it for reading would wait for a writer, so the test
    // would hang if the pipe were read instead of being refused as OpenNotAFile.
    ASSERT_EQ(test::runCommand("mkfifo '" + dir.file("pipe.mp4") + "'"), 0);
    TVideoDecoder decoder;
    EXPECT_EQ(OpenVideoFile(decoder, dir.file("pipe.mp4")), OpenNotAFile);
    EXPECT_EQ(OpenVideoFile(decoder, dir.path()), OpenNotAFile);
    EXPECT_EQ(OpenVideoFile(decoder, "/dev/zero"), OpenNotAFile);
    // Protocol names are names of files that are not there.
    EXPECT_EQ(OpenVideoFile(decoder, "concat:" + clip + "|" + clip), OpenMissing);
    EXPECT_EQ(OpenVideoFile(decoder, "subfile,,start,0,end,0,,:" + clip), OpenMissing);
    // This is the reverse case: real files whose names begin like protocols open as plain files.
    // `create_directory` returns false without error when the folder is already there, so calling
    // it on each pass is harmless.
    for (const char* name : {"file:x.mp4", "concat:y.mp4", "http:z.mp4"}) {
        std::filesystem::create_directory(dir.file("in"));
        std::filesystem::copy_file(clip, dir.file("in/") + name);
        EXPECT_EQ(OpenVideoFile(decoder, dir.file("in/") + name), OpenUsable) << name;
    }
}

// Each real video must open, decode a first picture with a time of at least 0, and copy it at the
// width ReadVideoFacts reports.
TEST(VideoOpen, AllRealVideosOpen) {
    REAL_CLIP(dir, "");
    const char* videos[] = {"h264_960x540_2997fps_bframes_aac.mp4",
                            "h264_720p_20fps_bframes_noaudio.mp4",
                            "h264_yuv444_720p_20fps_silent_mp3.mp4",
                            "h264_720p_25fps_aac.mp4",
                            "h264_720p_vfr_rotated180_aac.mp4",
                            "h264_640x360_fps179over6_40s.mp4",
                            "vp8_720p_24fps_vorbis_30s.webm",
                            "vp8_1080x608_2997fps.webm",
                            "vp9_512x288_25fps.webm",
                            "h264_640x480_30fps.mkv",
                            "mpeg4_xvid_320x240_25fps_mp3.avi",
                            "mjpeg_640x480_10fps_pcm.mov",
                            "mjpeg_176x144_2997fps_fragmented.mov",
                            "vp6_112x80_10fps.flv",
                            "h264_400x170_24fps_aac_nonzero_start.ts",
                            "h264_1080i_2997fps_ac3_camcorder.mts",
                            "h263_352x288_30fps_amrnb.3gp",
                            "theora_400x300_30fps.ogv",
                            "mpeg1_320x240_2997fps.mpg",
                            "msmpeg4v3_160x120_wmav2.asf",
                            "wmv2_640x356_1frame.wmv"};
    TVideoDecoder decoder;
    for (const char* name : videos) {
        // ASSERT ends the test at the first file that fails, so later failures cannot pile up
        // behind a decoder left in a bad state.
        ASSERT_EQ(OpenVideoFile(decoder, dir + name), OpenUsable) << name;
        ASSERT_TRUE(decoder.DecodeNextFrame()) << name;
        EXPECT_GE(decoder.FrameTime(), 0) << name;
        BgraImage image;
        EXPECT_TRUE(decoder.CopyFrameTo(image)) << name;
        const TVideoFacts facts = ReadVideoFacts(decoder);
        EXPECT_EQ(image.width, facts.FVideoWidth) << name;
        // The stream's own average rate where it gives a plausible one;
        // else (variable-rate containers give a clock rate) one measured
        // from the pictures, which must be plausible too.
        if (const double probed = probedFrameMs(dir + name); probed > 0) {
            EXPECT_NEAR(facts.FFrameDuration, probed, 1e-6) << name;
        } else {
            EXPECT_GE(facts.FFrameDuration, 1000.0 / 240) << name;
            EXPECT_LE(facts.FFrameDuration, 1000.0) << name;
        }
    }
}

TEST(VideoOpen, FrameDurationOfNtscRate) {
    MADE_CLIP(path, "ntsc.mp4");
    TVideoDecoder decoder;
    ASSERT_EQ(OpenVideoFile(decoder, path), OpenUsable);
    const TVideoFacts facts = ReadVideoFacts(decoder);
    // 1001/30 ≈ 33.3667 ms, that is, 30000/1001 pictures a second. The 1e-9 tolerance asks for the
    // exact ratio rather than a rounded 29.97.
    EXPECT_NEAR(facts.FFrameDuration, 1001.0 / 30.0, 1e-9);
    EXPECT_EQ(facts.FVideoWidth, 160);
    EXPECT_EQ(facts.FVideoHeight, 120);
    // Opening decodes nothing, so the time stays kNoTime until the first DecodeNextFrame.
    EXPECT_EQ(decoder.FrameTime(), kNoTime) << "no picture yet";
}

// Steps through the whole file and compares every picture time with ffprobe's.
void expectStepsMatchProbe(const std::string& path, const std::string& name) {
    // ASSERT inside this void helper returns only from the helper, so the caller goes on to its
    // next clip.
    const auto probed = test::probeFrames(path);
    ASSERT_FALSE(probed.empty()) << name;
    TVideoDecoder decoder;
    // OpenFile is used directly here, without OpenVideoFile's classification.
    ASSERT_TRUE(decoder.OpenFile(path)) << name;
    std::vector<std::int64_t> times;
    while (decoder.DecodeNextFrame()) {
        times.push_back(decoder.FrameTime());
    }
    // The loop stops when DecodeNextFrame returns false. That false must mean the end of the
    // stream, not an error partway through.
    EXPECT_TRUE(decoder.EndOfStream());
    ASSERT_EQ(times.size(), probed.size()) << name;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Times may differ by 1 for rounding between time bases. They must also rise strictly, so
        // B-frame streams come out in display order even though they are decoded out of order.
        ASSERT_NEAR(times[i], probed[i].time, 1) << name << " picture " << i;
        if (i > 0) {
            ASSERT_GT(times[i], times[i - 1]) << name << " picture " << i;
        }
    }
}

// Stepping is checked against ffprobe, so the test is skipped when ffprobe is not installed.
TEST(VideoDecoder, SteppingVisitsEveryPictureOnceInOrder) {
    if (!test::haveProgram("ffprobe")) {
        GTEST_SKIP() << "ffprobe is not installed";
    }
    for (const char* name : {"h264_bframes.mp4", "mpeg4.avi", "vp9.webm", "mjpeg.mov", "vfr.mkv"}) {
        expectStepsMatchProbe(test::MadeClips::Get()[name], name);
    }
    const std::string media = test::mediaDir();
    if (!media.empty()) {
        for (const char* name :
             {"h264_960x540_2997fps_bframes_aac.mp4", "h264_400x170_24fps_aac_nonzero_start.ts",
              "h264_720p_vfr_rotated180_aac.mp4", "msmpeg4v3_160x120_wmav2.asf",
              "vp8_1080x608_2997fps.webm"}) {
            expectStepsMatchProbe(media + "/" + name, name);
        }
    }
}

// Keeps each report's total and counts Advance and ShowSeekFailed calls. It always returns true,
// so it never stops a seek, and any report outside the Locating phase fails the test.
class RecordingSink : public ProgressSink {
public:
    bool Report(const TProgressReport& report) override {
        EXPECT_EQ(report.phase, ProgressCaption::Locating);
        totals.push_back(report.total);
        return true;
    }
    bool Advance() override {
        ++steps;
        return true;
    }
    void ShowSeekFailed() override { ++failures; }

    int steps = 0;
    int failures = 0;
    std::vector<std::int64_t> totals;
};

TEST(VideoSeek, AccurateSeekEndsOnTheFirstPictureAtOrAfterTheTarget) {
    MADE_CLIP(path, "h264_long_gop.mp4");
    const auto probed = test::probeFrames(path);
    ASSERT_GT(probed.size(), 250u);
    TVideoDecoder decoder;
    ASSERT_EQ(OpenVideoFile(decoder, path), OpenUsable);
    const double frameMs = ReadVideoFacts(decoder).FFrameDuration;
    // For each k, one seek lands exactly on picture k and a second seek 1 µs later must land on
    // picture k + 1. The same sink serves both seeks, and neither may report a failure.
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{57}, std::size_t{249},
                          std::size_t{250}, std::size_t{287}, probed.size() - 1}) {
        RecordingSink sink;
        ASSERT_TRUE(SeekToTime(
            decoder, probed[k].time,
            {.accurate = true, .showError = true, .showProgress = true, .frameDurationMs = frameMs},
            &sink))
            << k;
        // A target equal to a picture's time ends on that picture itself, not on the next one.
        EXPECT_EQ(decoder.FrameTime(), probed[k].time) << k;
        if (k + 1 < probed.size()) {
            // Between two pictures: the later one.
            ASSERT_TRUE(SeekToTime(decoder, probed[k].time + 1,
                                   {.accurate = true,
                                    .showError = true,
                                    .showProgress = true,
                                    .frameDurationMs = frameMs},
                                   &sink));
            EXPECT_EQ(decoder.FrameTime(), probed[k + 1].time) << k;
        }
        EXPECT_EQ(sink.failures, 0);
    }
    // From the key frame at 0 to the picture at 11.48 s: 11 whole seconds of
    // progress (275 frames), one step per picture decoded.
    RecordingSink sink;
    ASSERT_TRUE(SeekToTime(decoder, probed[287].time,
                           {.accurate = true, .showProgress = true, .frameDurationMs = frameMs},
                           &sink));
    ASSERT_FALSE(sink.totals.empty());
    // Times are in microseconds and frames are 40 ms here. So 11 whole seconds are 11 × 25 = 275
    // frames of progress, and picture 287 sits at 287 × 40 ms = 11.48 s.
    EXPECT_EQ(sink.totals.front(), 275);
    // There is one Advance per picture decoded on the way, so the count equals the target's index,
    // 287.
    EXPECT_EQ(sink.steps, 287);

    // Past the last picture: the last picture.
    RecordingSink past;
    // A target 0.1 s past the end is not a failure. The seek returns true on the last picture and
    // never calls ShowSeekFailed.
    EXPECT_TRUE(SeekToTime(
        decoder, probed.back().time + 100000,
        {.accurate = true, .showError = true, .showProgress = true, .frameDurationMs = frameMs},
        &past));
    EXPECT_EQ(decoder.FrameTime(), probed.back().time);
    EXPECT_EQ(past.failures, 0);
}

TEST(VideoSeek, AnAccurateSeekStopsWhenTheSinkSaysStop) {
    // Decoding forward through a long key-frame interval: the stop is heard
    // at the picture it is said, not at the target 11 s on.
    MADE_CLIP(path, "h264_long_gop.mp4");
    TVideoDecoder decoder;
    ASSERT_EQ(OpenVideoFile(decoder, path), OpenUsable);
    const double frameMs = ReadVideoFacts(decoder).FFrameDuration;
    // Returns false from the 20th Advance on and notes the time of the 20th call. SeekToTime must
    // then throw StopRequested rather than return.
    class StoppingSink : public RecordingSink {
    public:
        bool Advance() override {
            RecordingSink::Advance();
            if (steps == 20) {
                stoppedAt = std::chrono::steady_clock::now();
            }
            return steps < 20;
        }
        std::chrono::steady_clock::time_point stoppedAt;
    } sink;
    // 11'480'000 µs is the time of picture 287 used above, far enough away that the stop comes
    // long before the target.
    EXPECT_THROW(SeekToTime(decoder, 11'480'000,
                            {.accurate = true, .showProgress = true, .frameDurationMs = frameMs},
                            &sink),
                 StopRequested);
    const auto late = std::chrono::steady_clock::now() - sink.stoppedAt;
    // Exactly 20 steps means Advance was not called again after it returned false. The 500 ms
    // bound shows the throw came soon after the stop rather than after decoding on to the target.
    EXPECT_EQ(sink.steps, 20) << "nothing decoded after the stop";
    EXPECT_LT(late, std::chrono::milliseconds(500));
    // The decoder is still usable.
    EXPECT_TRUE(SeekToTime(decoder, 0, {.accurate = true, .frameDurationMs = frameMs}));
    // With 40 ms frames, a time below 40000 µs means the seek back to 0 landed on the first
    // picture.
    EXPECT_LT(decoder.FrameTime(), 40000);
}

TEST(VideoSeek, SeeksLandOnTheRightPictureInStreamsWithoutAnIndex) {
    // Transport and program streams land near a packet, not on a key frame:
    // every accurate seek must still end on the picture ffprobe lists at or
    // after the target, and every fast seek on a picture at or before it.
    std::vector<std::string> files;
    for (const char* made : {"h264_long_gop.ts", "mpeg2_long_gop.vob", "raw25.y4m"}) {
        files.push_back(test::MadeClips::Get()[made]);
    }
    if (const std::string media = test::mediaDir(); !media.empty()) {
        for (const char* real :
             {"h264_1080i_2997fps_ac3_camcorder.mts", "h264_400x170_24fps_aac_nonzero_start.ts",
              "mpeg1_320x240_2997fps.mpg"}) {
            files.push_back(media + "/" + real);
        }
    }
    for (const std::string& path : files) {
        ASSERT_FALSE(path.empty());
        auto probed = test::probeFrames(path);
        ASSERT_GT(probed.size(), 10u) << path;
        std::sort(probed.begin(), probed.end(),
                  [](const auto& a, const auto& b) { return a.time < b.time; });
        TVideoDecoder decoder;
        ASSERT_EQ(OpenVideoFile(decoder, path), OpenUsable) << path;
        const double frameMs = ReadVideoFacts(decoder).FFrameDuration;
        // About a dozen pictures, spread evenly, are tried per file. For example, 300 pictures
        // give a stride of 25, and fewer than 12 pictures give a stride of 1.
        const std::size_t stride = std::max<std::size_t>(probed.size() / 12, 1);
        for (std::size_t k = 0; k < probed.size(); k += stride) {
            // Options without `.accurate` are expected to land exactly, so the default is an
            // accurate seek.
            ASSERT_TRUE(SeekToTime(decoder, probed[k].time, {.frameDurationMs = frameMs}))
                << path << " picture " << k;
            EXPECT_EQ(decoder.FrameTime(), probed[k].time) << path << " picture " << k;
            if (k + 1 < probed.size()) {
                ASSERT_TRUE(SeekToTime(decoder, probed[k].time + 1, {.frameDurationMs = frameMs}));
                EXPECT_EQ(decoder.FrameTime(), probed[k + 1].time) << path << " after " << k;
            }
            // A fast seek may stop short, but it must land on a picture at or before the target
            // and must not run to the end of the stream.
            ASSERT_TRUE(SeekToTime(decoder, probed[k].time,
                                   {.accurate = false, .frameDurationMs = frameMs}))
                << path << " fast " << k;
            EXPECT_FALSE(decoder.EndOfStream()) << path << " fast " << k;
            EXPECT_LE(decoder.FrameTime(), probed[k].time) << path << " fast " << k;
        }
    }
}

TEST(VideoSeek, FastSeekLandsOnAKeyFrame) {
    MADE_CLIP(path, "h264_bframes.mp4");
    const auto probed = test::probeFrames(path);
    TVideoDecoder decoder;
    ASSERT_EQ(OpenVideoFile(decoder, path), OpenUsable);
    // A fast seek to picture 45 lands on a key frame at or before it. A fast seek to 0 lands on
    // the first picture, whose time is 0.
    ASSERT_TRUE(SeekToTime(decoder, probed[45].time, {.accurate = false, .frameDurationMs = 40.0}));
    EXPECT_TRUE(decoder.FrameIsKey());
    EXPECT_LE(decoder.FrameTime(), probed[45].time);
    ASSERT_TRUE(SeekToTime(decoder, 0, {.accurate = false, .frameDurationMs = 40.0}));
    EXPECT_EQ(decoder.FrameTime(), 0);
}

// Linear search for a picture with exactly this time. It returns `frames.size()` when none
// matches, and the ASSERT_LT(key, k) that follows then fails.
std::size_t indexOf(const std::vector<test::ProbedFrame>& frames, std::int64_t time) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].time == time) {
            return i;
        }
    }
    return frames.size();
}

// After each move the test goes back to picture k, so the next move starts from a known picture.
TEST(VideoDecoder, StepsBackAndToKeyFrames) {
    for (const char* name : {"h264_bframes.mp4", "mpeg4.avi", "vp9.webm"}) {
        const std::string path = test::MadeClips::Get()[name];
        const auto probed = test::probeFrames(path);
        ASSERT_GT(probed.size(), 40u) << name;
        TVideoDecoder decoder;
        ASSERT_EQ(OpenVideoFile(decoder, path), OpenUsable) << name;
        for (std::size_t k : {std::size_t{1}, std::size_t{13}, std::size_t{30}, std::size_t{31}}) {
            ASSERT_TRUE(
                SeekToTime(decoder, probed[k].time, {.accurate = true, .frameDurationMs = 40.0}));
            ASSERT_TRUE(decoder.PreviousFrame()) << name << " " << k;
            EXPECT_EQ(decoder.FrameTime(), probed[k - 1].time) << name << " " << k;
            ASSERT_TRUE(decoder.DecodeNextFrame());
            EXPECT_EQ(decoder.FrameTime(), probed[k].time) << name << " then forward again";

            // PreviousKeyFrame must land on a picture the probe lists, strictly before k, and
            // marked as key.
            ASSERT_TRUE(decoder.PreviousKeyFrame()) << name << " " << k;
            const std::size_t key = indexOf(probed, decoder.FrameTime());
            ASSERT_LT(key, k) << name;
            EXPECT_TRUE(probed[key].key) << name << " " << k;

            ASSERT_TRUE(
                SeekToTime(decoder, probed[k].time, {.accurate = true, .frameDurationMs = 40.0}));
            std::size_t next = k + 1;
            while (next < probed.size() && !probed[next].key) {
                ++next;
            }
            // NextKeyFrame is checked only when a key frame follows k. The clip's last key frame
            // has no next one to find.
            if (next < probed.size()) {
                ASSERT_TRUE(decoder.NextKeyFrame()) << name << " " << k;
                EXPECT_EQ(decoder.FrameTime(), probed[next].time) << name << " " << k;
            }
        }
        ASSERT_TRUE(SeekToTime(decoder, 0, {.accurate = true, .frameDurationMs = 40.0}));
        // Before the first picture PreviousFrame returns false and leaves the decoder on the
        // picture at 0.
        EXPECT_FALSE(decoder.PreviousFrame()) << "nothing before the first picture";
        EXPECT_EQ(decoder.FrameTime(), 0);
    }
}

TEST(VideoDecoder, RgbPictureMatchesFfmpeg) {
    std::vector<std::string> paths = {test::MadeClips::Get()["h264_bframes.mp4"],
                                      test::MadeClips::Get()["mjpeg.mov"]};
    const std::string media = test::mediaDir();
    if (!media.empty()) {
        paths.push_back(media + "/h264_yuv444_720p_20fps_silent_mp3.mp4");
        paths.push_back(media + "/h264_640x480_30fps.mkv");
    }
    for (const std::string& path : paths) {
        TVideoDecoder decoder;
        BgraImage image;
        ASSERT_TRUE(decoder.OpenFile(path));
        // Copying before any picture is decoded fails and leaves the image empty, with width 0.
        EXPECT_FALSE(decoder.CopyFrameTo(image)) << "no picture decoded yet";
        EXPECT_EQ(image.width, 0);
        ASSERT_TRUE(decoder.DecodeNextFrame());
        ASSERT_TRUE(decoder.CopyFrameTo(image));
        // The reference is made at the decoder's own size, so pixel i in both images is the same
        // place. Each reference value holds red in its low byte, then green, then blue.
        const auto reference = test::ffmpegFrames(path, image.width, image.height, nullptr, 1);
        ASSERT_FALSE(reference.empty()) << path;
        double total = 0;
        int worst = 0;
        for (std::size_t i = 0; i < reference[0].size(); ++i) {
            const std::uint32_t rgb = reference[0][i];
            const std::uint8_t* bgra = image.pixels.data() + 4 * i;
            for (int c = 0; c < 3; ++c) {
                // Channel c of the reference (0 red, 1 green, 2 blue) lines up with BGRA byte 2 −
                // c.
                const int diff = std::abs(static_cast<int>((rgb >> (8 * c)) & 0xFF) - bgra[2 - c]);
                total += diff;
                worst = std::max(worst, diff);
            }
        }
        // The mean error must stay below one level over all three channels, and no single channel
        // may be off by more than 16.
        EXPECT_LT(total / (3.0 * reference[0].size()), 1.0) << path;
        EXPECT_LE(worst, 16) << path;
    }
}

TEST(VideoDecoder, ColoursAsRecorded) {
    // A flat orange-red encoded with each colour matrix and range the stream
    // is tagged with comes back within 3 levels a channel; untagged HD is
    // read as BT.709 and untagged SD as BT.601, as players do.
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    struct Case {
        const char* name;
        const char* size;
        const char* matrix; // the scale filter's name for it
        const char* tag;    // the stream's tag; "" for none
        const char* range;  // tv or pc
        const char* format = "yuv420p";
    };
    const Case cases[] = {
        {"BT.601", "320x240", "bt601", "smpte170m", "tv"},
        {"BT.709", "1280x720", "bt709", "bt709", "tv"},
        {"BT.709 full range", "1280x720", "bt709", "bt709", "pc"},
        {"BT.2020", "1280x720", "bt2020", "bt2020nc", "tv"},
        {"untagged HD", "1280x720", "bt709", "", "tv"},
        {"untagged SD", "640x480", "bt601", "", "tv"},
        {"BT.709 10-bit", "1280x720", "bt709", "bt709", "tv", "yuv420p10le"},
        {"BT.709 4:4:4", "1280x720", "bt709", "bt709", "tv", "yuv444p"},
    };
    // These are the red, green and blue levels of the colour 0xE04010 that the command below
    // paints. They are compared with BGRA bytes 2, 1 and 0.
    const int in[3] = {0xE0, 0x40, 0x10};
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file("flat.mkv");
        // Untagged cases add neither the colorspace nor the range tag, so the decoder must choose
        // both by itself.
        const std::string tags =
            *c.tag == 0 ? std::string()
                        : std::string(" -colorspace ") + c.tag + " -color_range " + c.range;
        // The lavfi colour source gives one RGB frame, scale converts it with the case's matrix
        // and range, and `-qp 0` makes libx264 lossless. The only error measured is therefore the
        // colour conversion. `-y` lets every case overwrite the same file.
        ASSERT_EQ(test::runCommand(
                      std::string("ffmpeg -nostdin -v error -y -f lavfi -i "
                                  "color=c=0xE04010:size=") +
                      c.size + ",format=rgb24 -frames:v 1 -vf scale=out_color_matrix=" + c.matrix +
                      ":out_range=" + c.range + ",format=" + c.format + tags +
                      " -c:v libx264 -qp 0 '" + path + "'"),
                  0)
            << c.name;
        TVideoDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(path)) << c.name;
        ASSERT_TRUE(decoder.DecodeNextFrame()) << c.name;
        BgraImage image;
        ASSERT_TRUE(decoder.CopyFrameTo(image)) << c.name;
        // This is the middle pixel. For 1280x720 it is row 360, column 640, at byte 4 × (360 ×
        // 1280 + 640) = 1,845,760.
        const std::uint8_t* centre =
            image.pixels.data() + 4 * (static_cast<std::size_t>(image.height / 2) * image.width +
                                       static_cast<std::size_t>(image.width / 2));
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(centre[2 - ch], in[ch], 3) << c.name << " channel " << ch;
        }
    }
}

// A copy of an MP4 file whose first track's display matrix turns it by
// degrees clockwise (0, 90, 270), written into the track header.
std::string turnedCopy(const std::string& path, int degrees, const std::string& out) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search finds the first "tkhd" bytes, the type of the MP4 track header box. The byte
    // after the type is the box version, and only version 0, with its 32-bit time fields, is
    // handled; any other version gives an empty path.
    const std::size_t tkhd = bytes.find("tkhd");
    if (tkhd == std::string::npos || bytes[tkhd + 4] != 0) {
        return "";
    }
    const std::int32_t one = 65536;
    // The matrix is {a, b, u, c, d, v, x, y, w}, with 16.16 fixed-point entries except u, v and w,
    // which are 2.30, so 0x40000000 is 1.0. For 90, b = +1 and c = −1; for 270, b = −1 and c = +1.
    const std::int32_t matrix[9] = {
        0, degrees == 90 ? one : -one, 0, degrees == 90 ? -one : one, 0, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i) {
        // In a version-0 header the matrix starts 44 bytes after the type: version and flags, five
        // 4-byte fields, 8 reserved bytes, then four 2-byte fields. Each entry is written
        // big-endian, most significant byte first.
        for (int b = 0; b < 4; ++b) {
            bytes[tkhd + 44 + 4 * i + b] =
                static_cast<char>(static_cast<std::uint32_t>(matrix[i]) >> (24 - 8 * b));
        }
    }
    std::ofstream(out, std::ios::binary) << bytes;
    return out;
}

TEST(VideoDecoder, PicturesStandUprightAsTheDisplayMatrixSays) {
    // Compared with ffmpeg's own turned pictures: the size swaps for a
    // quarter turn, and every pixel sits where ffmpeg puts it.
    if (!test::haveProgram("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TempDir dir;
    const std::string plain = test::MadeClips::Get()["h264_bframes.mp4"];
    struct Case {
        std::string path;
        int degrees;
    };
    std::vector<Case> cases = {{turnedCopy(plain, 90, dir.file("r90.mp4")), 90},
                               {turnedCopy(plain, 270, dir.file("r270.mp4")), 270}};
    if (const std::string media = test::mediaDir(); !media.empty()) {
        cases.push_back({media + "/h264_720p_vfr_rotated180_aac.mp4", 180});
    }
    for (const Case& c : cases) {
        ASSERT_FALSE(c.path.empty());
        TVideoDecoder decoder;
        ASSERT_EQ(OpenVideoFile(decoder, c.path), OpenUsable) << c.path;
        // The turn read from the display matrix must match the case.
        EXPECT_EQ(decoder.Orientation().Degrees(), c.degrees) << c.path;
        const TVideoFacts facts = ReadVideoFacts(decoder);
        ASSERT_TRUE(decoder.DecodeNextFrame());
        BgraImage image;
        ASSERT_TRUE(decoder.CopyFrameTo(image));
        // The width and height from ReadVideoFacts are the upright size, swapped for a quarter
        // turn, and the copied picture must have that size.
        EXPECT_EQ(image.width, facts.FVideoWidth) << c.path;
        EXPECT_EQ(image.height, facts.FVideoHeight) << c.path;
        const auto reference = test::ffmpegFrames(c.path, image.width, image.height, nullptr, 1);
        ASSERT_FALSE(reference.empty()) << c.path;
        double total = 0;
        for (std::size_t i = 0; i < reference[0].size(); ++i) {
            for (int ch = 0; ch < 3; ++ch) {
                total += std::abs(static_cast<int>((reference[0][i] >> (8 * ch)) & 0xFF) -
                                  image.pixels[4 * i + 2 - static_cast<std::size_t>(ch)]);
            }
        }
        // A mean below two levels a channel against ffmpeg's turned frame shows that every pixel
        // was moved to where ffmpeg puts it.
        EXPECT_LT(total / (3.0 * reference[0].size()), 2.0) << c.path;
    }
}

TEST(VideoDecoder, OddSizesAndDamagedFilesNeverHang) {
    struct Case {
        const char* file;
        // When `opens` is true the file must be OpenUsable. A false entry may open or not, and it
        // is stepped through only if it does.
        bool opens;
    };
    const Case cases[] = {{"tiny.mp4", true},         {"uhd.mp4", true},
                          {"truncated.mp4", false},   {"corrupt_middle.mp4", true},
                          {"no_pictures.mkv", false}, {"noise.mp4", false},
                          {"empty.mp4", false}};
    TVideoDecoder decoder;
    for (const Case& c : cases) {
        const std::string path = test::MadeClips::Get()[c.file];
        ASSERT_FALSE(path.empty()) << c.file;
        const auto start = std::chrono::steady_clock::now();
        const OpenResult result = OpenVideoFile(decoder, path);
        if (c.opens) {
            EXPECT_EQ(result, OpenUsable) << c.file;
        }
        if (result == OpenUsable) {
            int pictures = 0;
            // The 10000 cap keeps a damaged file from looping for ever. If the cap ends the loop,
            // EndOfStream is false and the next check fails.
            while (decoder.DecodeNextFrame() && pictures < 10000) {
                ++pictures;
            }
            EXPECT_TRUE(decoder.EndOfStream()) << c.file;
            // These calls are made at the end of the stream only to show they return. Their
            // results are not checked.
            decoder.PreviousFrame();
            decoder.PreviousKeyFrame();
            decoder.NextKeyFrame();
            BgraImage image;
            decoder.CopyFrameTo(image);
        }
        // The 60-second bound covers opening, stepping and the calls above, so a hang shows up as
        // a failure rather than a stuck run.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << c.file;
        // A failure never leaves the decoder half-open: a good file opens next.
        ASSERT_EQ(OpenVideoFile(decoder, test::MadeClips::Get()["mpeg4.avi"]), OpenUsable);
        ASSERT_TRUE(decoder.DecodeNextFrame()) << "after " << c.file;
    }
}

} // namespace
} // namespace lumaroll
