#pragma once

#include <cstdint>

namespace lumaroll {

// The phase captions of long operations; each front end shows its own text
// for them ("Locating......", "Processing......", ...).
enum class ProgressCaption { Locating, Processing, Compressing, Saving };

// One report of a long operation: its phase, where the bar stands and
// whether the user may cancel now.
struct TProgressReport {
    ProgressCaption phase = ProgressCaption::Locating;
    std::int64_t position = 0;
    std::int64_t total = 0;   // > 0 sets the bar's total; 0 keeps it
    bool cancellable = false; // the Cancel button is offered
    // GIF frames made so far and about how many the clip makes (0: not
    // known), for the window to show.
    std::int64_t frames = 0;
    std::int64_t framesTotal = 0;
};

// Thrown out of a long operation (a seek, a run, through the pipeline's
// waits too) when the sink says stop; caught where the operation ends.
struct StopRequested {};

// Where long operations report progress and learn whether to go on. The
// window and the command-line tool each implement it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // Shows the phase and the bar. False when the user asked to stop.
    virtual bool Report(const TProgressReport& report) = 0;
    // Moves the bar of the phase on show one step on (a decoded frame while
    // locating). False when the user asked to stop.
    virtual bool Advance() = 0;
    // An accurate seek that was asked to report its failure has failed.
    virtual void ShowSeekFailed() {}
    // A conversion was written, but the video could not be read past
    // `reached` (microseconds), well before the clip's end at `clipEnd`:
    // the GIF holds the clip only that far.
    virtual void ShowClipCut(std::int64_t reached, std::int64_t clipEnd) {
        (void)reached;
        (void)clipEnd;
    }
};

} // namespace lumaroll
