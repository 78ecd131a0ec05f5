// Jobs in the background: a finished conversion hands over the very bytes
// of a conversion on the caller's thread, and a cancel at any moment stops
// the job's thread (and every worker of its pipeline) with nothing left
// behind: no thread, no call of finished, no memory (AddressSanitizer and
// ThreadSanitizer run these too).
#include "convert/jobs/BackgroundJob.h"

#include "gif/codec/MemoryStream.h"
#include "support/FfmpegTools.h"
#include "support/Process.h"
#include "video/DecoderFrameSource.h"
#include "video/VideoDecoder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace lumaroll {
namespace {

// The threads of this process.
int threadCount() {
    // On Linux, /proc/self/task has one entry per thread plus "." and "..". The result is 0 when
    // it cannot be opened.
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.';
        }
        closedir(dir);
    }
    return count;
}

class BackgroundJob : public ::testing::Test {
protected:
    // The clip is made once for the whole suite. Without ffmpeg, dir_ stays null and SetUp skips
    // every test.
    static void SetUpTestSuite() {
        if (!test::haveProgram("ffmpeg")) {
            return;
        }
        dir_ = new test::TempDir;
        test::makeTestClip(dir_->file("clip.mp4"), "320x240", 25, 4);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (dir_ == nullptr) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
    }

    // A request for the suite's 320 x 240 clip. A flat 8 x 8 watermark with every byte 200 is
    // shared through a pointer.
    static TJobRequest request(TJobKind kind) {
        TJobRequest r;
        r.kind = kind;
        TGifJob& job = r.job;
        job.videoFile = dir_->file("clip.mp4");
        job.videoWidth = 320;
        job.videoHeight = 240;
        job.size = {.scale = 100, .custom = false, .stretch = true, .width = 320, .height = 240};
        job.samplingStep = 1;
        job.colors = 64;
        job.threads = 2;
        job.FClipEnd = 3960000;
        job.FFrameDuration = 40.0;
        RgbaImage mark;
        mark.resize(8, 8);
        std::fill(mark.pixels.begin(), mark.pixels.end(), std::uint8_t{200});
        job.watermark = std::make_shared<const RgbaImage>(std::move(mark));
        return r;
    }

    static test::TempDir* dir_;
};

test::TempDir* BackgroundJob::dir_ = nullptr;

// Collects what the finished callback hands over from the job's thread. The mutex guards results
// and lets wait sleep on arrived. wait gives false after 60 s without a result, so a hung job
// fails an ASSERT instead of blocking the run.
struct Results {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<TJobResult> results;

    TBackgroundJob::Finished sink() {
        // Captures this, so a Results must outlive its job. Each test declares it before the job's
        // scope.
        return [this](TJobResult result) {
            const std::lock_guard lock(mutex);
            results.push_back(std::move(result));
            arrived.notify_all();
        };
    }
    bool wait() {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(60),
                                [this] { return !results.empty(); });
    }
};

// Converts on the calling thread with a sink that never stops, then runs the same request as a
// background job; the two byte streams must match exactly.
TEST_F(BackgroundJob, AConversionHandsOverTheBytesOfTheCallersConversion) {
    TJobRequest r = request(TJobKind::Convert);
    MemoryStream expected;
    {
        TVideoDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(r.job.videoFile));
        TDecoderFrameSource source(decoder, 40.0);
        struct : ProgressSink {
            bool Report(const TProgressReport&) override { return true; }
            bool Advance() override { return true; }
        } sink;
        ASSERT_EQ(ConvertClipToStream(source, r.job, sink, expected), TConversionOutcome::Written);
    }
    Results results;
    {
        TBackgroundJob job(r, results.sink());
        ASSERT_TRUE(results.wait());
        // Percent is read only after the finished callback has delivered its result.
        EXPECT_EQ(job.Percent(), 100);
    }
    ASSERT_EQ(results.results.size(), 1u);
    EXPECT_EQ(results.results[0].status, TJobResult::Status::Done);
    EXPECT_TRUE(results.results[0].bytes == expected.bytes());

    Results estimate;
    {
        TBackgroundJob job(request(TJobKind::Estimate), estimate.sink());
        ASSERT_TRUE(estimate.wait());
    }
    ASSERT_TRUE(estimate.results[0].estimate);
    EXPECT_GT(estimate.results[0].estimate->bytes, 0);
}

TEST_F(BackgroundJob, ACancelAtAnyMomentLeavesNothingBehind) {
    // One job first: threads that live for the whole process (a
    // sanitizer's, say) start with the first one.
    {
        Results warmUp;
        TBackgroundJob job(request(TJobKind::Estimate), warmUp.sink());
        ASSERT_TRUE(warmUp.wait());
    }
    const int before = threadCount();
    // The delays from 0 to 400 ms aim the cancel at different phases, from before the start to
    // after an early finish.
    for (const int afterMs : {0, 5, 30, 120, 400}) {
        for (const TJobKind kind : {TJobKind::Convert, TJobKind::Estimate}) {
            Results results;
            {
                TBackgroundJob job(request(kind), results.sink());
                std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
                // Each job is destroyed right after its cancel. Results and the thread count are
                // checked only after that destruction.
                job.Cancel();
            }
            // A job that was done before the cancel has said so, once;
            // a cancelled one says nothing.
            ASSERT_LE(results.results.size(), 1u);
            if (!results.results.empty()) {
                EXPECT_EQ(results.results[0].status, TJobResult::Status::Done) << afterMs << " ms";
            }
            // Compared with the count after the warm-up job, so process-wide threads started by
            // the first job don't count.
            EXPECT_EQ(threadCount(), before)
                << "threads left after a cancel at " << afterMs << " ms";
        }
    }
    // Destroyed without a cancel: the same.
    Results results;
    { TBackgroundJob job(request(TJobKind::Convert), results.sink()); }
    EXPECT_LE(results.results.size(), 1u);
    EXPECT_EQ(threadCount(), before);
}

TEST_F(BackgroundJob, ASaveWritesTheConversionsBytesOrNothing) {
    Results converted;
    {
        TBackgroundJob job(request(TJobKind::Convert), converted.sink());
        ASSERT_TRUE(converted.wait());
    }
    ASSERT_EQ(converted.results[0].status, TJobResult::Status::Done);
    // Every file of a folder, hidden temporary files too.
    const auto filesIn = [](const std::string& folder) {
        // directory_iterator skips "." and "..", but hidden files count.
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                      std::filesystem::directory_iterator()));
    };
    test::TempDir out;
    TJobRequest save = request(TJobKind::Save);
    save.fileName = out.file("saved.gif");
    Results saved;
    {
        TBackgroundJob job(save, saved.sink());
        ASSERT_TRUE(saved.wait());
        // The phase still reads Saving after the finished callback.
        EXPECT_EQ(job.Progress().phase, ProgressCaption::Saving);
    }
    ASSERT_EQ(saved.results[0].status, TJobResult::Status::Done);
    EXPECT_EQ(test::readFile(save.fileName),
              std::string(converted.results[0].bytes.begin(), converted.results[0].bytes.end()));

    // With a size limit the save fits the GIF and says what it chose.
    save.job.maxBytes = static_cast<std::int64_t>(converted.results[0].bytes.size()) / 2;
    save.fileName = out.file("fitted.gif");
    Results fitted;
    {
        TBackgroundJob job(save, fitted.sink());
        ASSERT_TRUE(fitted.wait());
    }
    ASSERT_EQ(fitted.results[0].status, TJobResult::Status::Done) << fitted.results[0].error;
    ASSERT_TRUE(fitted.results[0].fit);
    EXPECT_LE(fitted.results[0].fit->bytes, save.job.maxBytes);
    EXPECT_FALSE(fitted.results[0].fit->job.SameGif(save.job)) << fitted.results[0].fit->chosen;

    // Cancelled at any moment: no file, no temporary file.
    save.job.maxBytes = 0;
    save.fileName = out.file("cancelled.gif");
    for (const int afterMs : {0, 20, 150}) {
        Results cancelled;
        {
            TBackgroundJob job(save, cancelled.sink());
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            job.Cancel();
        }
        if (cancelled.results.empty()) {
            EXPECT_FALSE(std::filesystem::exists(save.fileName)) << afterMs << " ms";
        }
        // Any completed save is removed, so the expected count is 2: saved.gif and fitted.gif.
        std::remove(save.fileName.c_str());
        EXPECT_EQ(filesIn(out.path()), 2u) << "only the two GIFs saved before, at " << afterMs;
    }
}

TEST_F(BackgroundJob, AVideoThatCannotBeOpenedFails) {
    TJobRequest r = request(TJobKind::Convert);
    // This name is never created in the suite's folder.
    r.job.videoFile = dir_->file("missing.mp4");
    Results results;
    {
        TBackgroundJob job(r, results.sink());
        ASSERT_TRUE(results.wait());
    }
    EXPECT_EQ(results.results[0].status, TJobResult::Status::Failed);
    EXPECT_EQ(results.results[0].error, "Cannot open the file!");
}

} // namespace
} // namespace lumaroll
