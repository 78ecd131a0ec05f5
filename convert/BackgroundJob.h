#pragma once

#include "ConversionDriver.h"
#include "RgbImage.h"
#include "SizeEstimate.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumaroll {

// What a job in the background does with the clip.
enum class TJobKind {
    Estimate, // the size estimate
    Convert,  // the whole GIF, in memory
};

// A clip and its options, complete in itself: the job reads the video
// through a decoder of its own and keeps its own copy of the watermark.
struct TJobRequest {
    TJobKind kind = TJobKind::Estimate;
    std::string videoFile;
    TConversionParams params;
    TClipInfo clip; // its watermark pointer is not used
    RgbaImage watermark;
    bool hasWatermark = false;

    // Whether two requests make the same GIF (the kind aside).
    bool SameGif(const TJobRequest& other) const;
};

struct TJobResult {
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Failed;
    std::optional<TSizeEstimate> estimate; // Estimate
    std::vector<std::uint8_t> bytes;       // Convert: the GIF
    std::string error;                     // Failed: why
};

// Runs one estimate or conversion on a thread of its own, so that a window
// stays free. finished is called once, on the job's thread, unless the job
// was cancelled; destroying the job cancels it and waits for its thread,
// which stops at the conversion's next progress report.
class TBackgroundJob {
public:
    using Finished = std::function<void(TJobResult)>;

    TBackgroundJob(TJobRequest request, Finished finished);
    ~TBackgroundJob();
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;

    void Cancel() { cancelled_ = true; }
    // How far the job is, 0 ... 100.
    int Percent() const { return percent_; }

private:
    void run();
    TJobResult work();

    TJobRequest request_;
    Finished finished_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> percent_{0};
    std::thread thread_; // last: started once everything it uses exists
};

} // namespace lumaroll
