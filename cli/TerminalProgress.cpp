/*
 * Draws a 30-column percentage bar on standard error and turns stop signals into a cancel request.
 * The constructor clears a file-wide flag and installs one handler per signal in kStopSignals,
 * keeping the old handlers; the destructor ends the bar's line and puts them back. Report and
 * Advance move the position, redraw, and return false once a signal has arrived. The warnings call
 * Finish first so they begin on a fresh line.
 */
#include "TerminalProgress.h"

#include "convert/run/ConversionDriver.h"
#include "video/MediaTime.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace lumaroll::cli {

namespace {

// Shared by the handler and Interrupted; a handler may portably write only a volatile
// sig_atomic_t.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

} // namespace

TerminalProgress::TerminalProgress(bool quiet) : show_(!quiet && isatty(STDERR_FILENO) != 0) {
    // Cleared so that a signal caught by an earlier instance does not cancel this conversion.
    interrupted = 0;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        previousHandlers_[i] = std::signal(kStopSignals[i], onInterrupt);
    }
}

TerminalProgress::~TerminalProgress() {
    Finish();
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        std::signal(kStopSignals[i], previousHandlers_[i]);
    }
}

std::string TerminalProgress::CaptionText(ProgressCaption caption) {
    switch (caption) {
    case ProgressCaption::Locating:
        return "Locating......";
    case ProgressCaption::Processing:
        return "Processing......";
    case ProgressCaption::Compressing:
        return "Compressing......";
    default:
        return "Saving......";
    }
}

bool TerminalProgress::Report(const TProgressReport& report) {
    // A report without a total keeps the last known one, so Advance still draws against it.
    if (report.total > 0) {
        total_ = report.total;
    }
    position_ = report.position;
    draw(report.phase);
    return !Interrupted();
}

bool TerminalProgress::Advance() {
    ++position_;
    draw(lastCaption_);
    return !Interrupted();
}

void TerminalProgress::draw(ProgressCaption caption) {
    if (!show_) {
        return;
    }
    // The total is raised to at least 1 to avoid dividing by zero. For example, 45 of 200 gives
    // 22%, and 22*30/100 = 6 '#' cells.
    const int percent = static_cast<int>(
        std::clamp<std::int64_t>(position_ * 100 / std::max<std::int64_t>(total_, 1), 0, 100));
    if (percent == lastDrawn_ && caption == lastCaption_) {
        return;
    }
    lastDrawn_ = percent;
    lastCaption_ = caption;
    const int filled = percent * 30 / 100;
    // The caption is padded to 20 columns so that a shorter caption covers a longer one drawn
    // earlier.
    std::fprintf(stderr, "\r[%s%s] %3d%% %-20s",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(30 - filled), ' ').c_str(), percent,
                 CaptionText(caption).c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void TerminalProgress::Finish() {
    // Checking drawn_ keeps a second call, such as the destructor's, from printing a blank line.
    if (drawn_) {
        std::fputc('\n', stderr);
        drawn_ = false;
    }
}

bool TerminalProgress::Interrupted() const {
    return interrupted != 0;
}

void TerminalProgress::ShowClipCut(std::int64_t reached, std::int64_t clipEnd) {
    // Said even with -q: the file is not what was asked for.
    Finish();
    clipCut_ = true;
    const double share = ClipCutShare(reached, clipEnd);
    std::fprintf(stderr,
                 "Warning: the video could not be read past %s; the GIF holds the clip only up "
                 "to there (%.0f%% of it, which ends at %s).\n",
                 FormatMediaTime(reached).c_str(), share, FormatMediaTime(clipEnd).c_str());
}

void TerminalProgress::ShowSeekFailed() {
    Finish();
    std::fprintf(stderr, "Cannot seek to the point!\n");
}

} // namespace lumaroll::cli
