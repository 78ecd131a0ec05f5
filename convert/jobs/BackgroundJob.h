#pragma once

#include "convert/run/GifJob.h"
#include "convert/size/SizeEstimate.h"
#include "convert/size/SizeFit.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumaroll {

// What a job in the background does with the clip.
enum class TJobKind {
    Estimate, // the size estimate
    Convert,  // the whole GIF, in memory
    Save,     // the GIF written to a file (fitted to the job's size limit when it has one)
};

// A job and what to do with it, complete in itself: the work reads the
// video through a decoder of its own; the watermark is shared and never
// changes.
struct TJobRequest {
    TJobKind kind = TJobKind::Estimate;
    TGifJob job;
    std::string fileName; // Save: the GIF to write
};

struct TJobResult {
    enum class Status {
        Done,
        Cancelled,
        Failed,          // error and failure say why
        StartNotReached, // the clip start could not be reached
        NoFit,           // Save: nothing fits the size limit; no file written
    };
    Status status = Status::Failed;
    std::optional<TSizeEstimate> estimate; // Estimate
    std::vector<std::uint8_t> bytes;       // Convert: the GIF
    std::optional<TSizeFit> fit;           // Save with a size limit: what it chose
    // The video ended this far (microseconds) before the clip's end; the GIF
    // holds that much of it.
    std::optional<std::int64_t> clipCutAt;
    std::string error;          // Failed: why
    std::exception_ptr failure; // Failed: the exception, for front ends that word it their way
};

// Runs one estimate, conversion or save on a thread of its own, so that a
// window stays free. finished is called once, on the job's thread, unless
// the job was cancelled; destroying the job cancels it and waits for its
// thread, which stops at the conversion's next progress report. A cancelled
// save leaves no file.
class TBackgroundJob {
public:
    using Finished = std::function<void(TJobResult)>;

    TBackgroundJob(TJobRequest request, Finished finished);
    ~TBackgroundJob();
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;

    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    // How far the job is, 0 ... 100.
    int Percent() const { return percent_; }
    // The last report of the work: its phase, the bar, whether it may be
    // cancelled now.
    TProgressReport Progress() const;

private:
    class Sink;
    void run();
    TJobResult work();

    TJobRequest request_;
    Finished finished_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> percent_{0};
    mutable std::mutex progressMutex_;
    TProgressReport progress_{.cancellable = true}; // a job may be cancelled from its start
    std::thread thread_;                            // last: started once everything it uses exists
};

} // namespace lumaroll
