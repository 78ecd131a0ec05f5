#pragma once

#include "video/ProgressSink.h"

#include <csignal>
#include <string>

namespace lumaroll::cli {

// Progress of a conversion on a terminal: a bar on standard error (only when
// it is a terminal and not quiet), Ctrl+C (SIGINT) and SIGTERM as the
// Cancel button: the conversion stops at its next report in any phase.
class TerminalProgress : public ProgressSink {
public:
    explicit TerminalProgress(bool quiet);
    ~TerminalProgress() override;

    bool Report(const TProgressReport& report) override;
    bool Advance() override;
    void ShowSeekFailed() override;
    void ShowClipCut(std::int64_t reached, std::int64_t clipEnd) override;
    // Whether Ctrl+C was pressed or SIGTERM arrived.
    bool Interrupted() const;
    // Whether the last conversion's GIF holds only part of its clip.
    bool ClipCut() const { return clipCut_; }

    // Ends the bar's line.
    void Finish();

    static std::string CaptionText(ProgressCaption caption);

private:
    void draw(ProgressCaption caption);

    bool show_;
    std::int64_t position_ = 0;
    std::int64_t total_ = 1;
    int lastDrawn_ = -1;
    ProgressCaption lastCaption_ = ProgressCaption::Locating;
    bool drawn_ = false;
    bool clipCut_ = false;
    void (*previousInterrupt_)(int) = SIG_DFL;
    void (*previousTerminate_)(int) = SIG_DFL;
};

} // namespace lumaroll::cli
