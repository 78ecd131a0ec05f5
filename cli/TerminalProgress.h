#pragma once

#include "video/ProgressSink.h"

#include <array>
#include <csignal>
#include <string>

namespace lumaroll::cli {

// Progress of a conversion on a terminal: a bar on standard error (only when
// it is a terminal and not quiet), Ctrl+C (SIGINT), SIGTERM, SIGHUP (the
// terminal closed), SIGQUIT and SIGPIPE (the reader of the output gone) as
// the Cancel button: the conversion stops at its next report in any phase
// and leaves nothing behind.
class TerminalProgress : public ProgressSink {
public:
    explicit TerminalProgress(bool quiet);
    ~TerminalProgress() override;

    bool Report(const TProgressReport& report) override;
    bool Advance() override;
    void ShowSeekFailed() override;
    void ShowClipCut(std::int64_t reached, std::int64_t clipEnd) override;
    // Whether Ctrl+C was pressed or another stop signal arrived.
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
    static constexpr std::array<int, 5> kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
    std::array<void (*)(int), kStopSignals.size()> previousHandlers_{};
};

} // namespace lumaroll::cli
