#pragma once

#include <cstdint>

namespace lumaroll {

// The phase captions of long operations; each front end shows its own text
// for them ("Locating......", "Processing......", ...).
enum class ProgressCaption { Locating, Processing, Compressing, Saving };

// Where long operations report progress and learn that the user wants to
// stop. The window and the command-line tool each implement it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // Shows the caption and the bar. position -1 with total -1 means one step
    // more; a total of 0 leaves the bar's total as it was.
    virtual void UpdateProgress(bool showCancel, ProgressCaption caption, std::int64_t position,
                                std::int64_t total) = 0;
    // Read once per pass of a long loop.
    virtual bool CancelRequested() { return false; }
    // An accurate seek that was asked to report its failure has failed.
    virtual void ShowSeekFailed() {}
};

} // namespace lumaroll
