// Playing the video in the player: a worker decodes ahead, a timer shows
// each picture when it is due. The decoder belongs to the worker while it
// plays, so everything else that moves the player stops playback first.
#include "app/dialogs/Pictures.h"
#include "app/main/FrmLumaroll.h"
#include "widgets/BitmapButton.h"
#include "widgets/TrackBar.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace lumaroll {

bool TFrmLumaroll::Playing() const {
    return player_.Playing();
}

void TFrmLumaroll::TogglePlay() {
    if (Playing()) {
        StopPlayback();
    } else {
        // At the video's end, play again from the clip's start (or the
        // video's), as a player does.
        const std::int64_t frame = std::llround(std::max(FFrameDuration, 1.0) * 1000);
        if (player_.IsOpen() && !Busy() && FDuration > 0 &&
            FCurrentTime + frame * 3 / 2 >= FDuration) {
            player_.Seek(FClip.HasStart() ? FClip.Start() : 0, TPlayerController::SeekKind::Exact);
            ShowCurrentFrame();
        }
        StartPlayback();
    }
    FocusTrackBar();
}

void TFrmLumaroll::StartPlayback() {
    if (Playing() || Busy() || !player_.IsOpen() || !BtnPlay->isEnabled()) {
        return;
    }
    scrubTimer_.stop();
    scrubTarget_.reset();
    // To the clip's end when it lies ahead, else to the end of the video.
    const std::int64_t stopTime =
        FClip.HasEnd() && FCurrentTime < FClip.End() ? FClip.End() : kNoTime;
    const int viewWidth = PanelViewBk->width();
    const int viewHeight = PanelViewBk->height();
    if (player_.Play(stopTime, [viewWidth, viewHeight](BgraImage& p) {
            FitPictureInto(p, viewWidth, viewHeight);
        })) {
        BtnPlay->setIcon(QIcon(":/icons/pause.svg"));
        BtnPlay->setToolTip("Pause (Space)");
    }
}

void TFrmLumaroll::ShowPlayed(std::int64_t time, const BgraImage& picture) {
    if (time != kNoTime) {
        FCurrentTime = time;
    }
    ShowPlayerTime();
    PaintFrameToView(picture);
}

void TFrmLumaroll::StopPlayback(bool syncTrackBar) {
    if (!Playing()) {
        return;
    }
    player_.Pause();
    BtnPlay->setIcon(QIcon(":/icons/play.svg"));
    BtnPlay->setToolTip("Play (Space)");
    // The source stands on the last picture it decoded, at most a few
    // pictures after the one on show: show that one, so that the player and
    // what it shows agree again.
    const bool wasSyncing = FSyncingTrackBar;
    FSyncingTrackBar = !syncTrackBar;
    ShowCurrentFrame();
    FSyncingTrackBar = wasSyncing;
}

} // namespace lumaroll
