// Playing the video in the player: a worker decodes ahead, a timer shows
// each picture when it is due. The decoder belongs to the worker while it
// plays, so everything else that moves the player stops playback first.
#include "app/dialogs/Pictures.h"
#include "app/main/FrmLumaroll.h"
#include "video/DecoderFrameSource.h"
#include "video/FramePlayer.h"
#include "widgets/BitmapButton.h"
#include "widgets/TrackBar.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace lumaroll {

bool TFrmLumaroll::Playing() const {
    return player_ != nullptr;
}

void TFrmLumaroll::TogglePlay() {
    if (Playing()) {
        StopPlayback();
    } else {
        // At the video's end, play again from the clip's start (or the
        // video's), as a player does.
        const std::int64_t frame = std::llround(std::max(FFrameDuration, 1.0) * 1000);
        if (decoder_.IsOpen() && !Busy() && FDuration > 0 &&
            FCurrentTime + frame * 3 / 2 >= FDuration) {
            SeekToTime(FClip.HasStart() ? FClip.Start() : 0, SeekKind::Exact);
            ShowCurrentFrame();
        }
        StartPlayback();
    }
    FocusTrackBar();
}

void TFrmLumaroll::StartPlayback() {
    if (Playing() || Busy() || !decoder_.IsOpen() || !BtnPlay->isEnabled()) {
        return;
    }
    scrubTimer_.stop();
    scrubTarget_.reset();
    // To the clip's end when it lies ahead, else to the end of the video.
    const std::int64_t stopTime =
        FClip.HasEnd() && FCurrentTime < FClip.End() ? FClip.End() : kNoTime;
    const int viewWidth = PanelViewBk->width();
    const int viewHeight = PanelViewBk->height();
    playSource_ = std::make_unique<TDecoderFrameSource>(decoder_, FFrameDuration);
    player_ = std::make_unique<TFramePlayer>(
        *playSource_, TFramePlayer::Options{.startTime = FCurrentTime,
                                            .stopTime = stopTime,
                                            .prepare = [viewWidth, viewHeight](BgraImage& p) {
                                                FitPictureInto(p, viewWidth, viewHeight);
                                            }});
    BtnPlay->setIcon(QIcon(":/icons/pause.svg"));
    BtnPlay->setToolTip("Pause (Space)");
    playTimer_.start();
}

void TFrmLumaroll::PlayTimerTick() {
    if (!Playing()) {
        return;
    }
    if (std::optional<TPlayedFrame> frame = player_->TakeDue()) {
        if (frame->time != kNoTime) {
            FCurrentTime = frame->time;
        }
        ShowPlayerTime();
        PaintFrameToView(frame->picture);
    }
    if (player_->Finished()) {
        StopPlayback();
    }
}

void TFrmLumaroll::StopPlayback(bool syncTrackBar) {
    if (!Playing()) {
        return;
    }
    playTimer_.stop();
    player_->Stop();
    player_.reset();
    playSource_.reset();
    BtnPlay->setIcon(QIcon(":/icons/play.svg"));
    BtnPlay->setToolTip("Play (Space)");
    // The decoder stands on the last picture it decoded, at most a few
    // pictures after the one on show: show that one, so that the player and
    // what it shows agree again.
    const bool wasSyncing = FSyncingTrackBar;
    FSyncingTrackBar = !syncTrackBar;
    ShowCurrentFrame();
    FSyncingTrackBar = wasSyncing;
}

} // namespace lumaroll
