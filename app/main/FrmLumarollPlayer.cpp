// Opening a video, moving through it and marking the clip.
#include "app/main/FrmLumaroll.h"
#include "convert/prepare/SizeRule.h"
#include "video/DecoderPlayerSource.h"
#include "video/MediaTime.h"
#include "video/PlayerMath.h"
#include "video/VideoOpen.h"
#include "widgets/BitmapButton.h"
#include "widgets/Panel.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace lumaroll {

namespace {

// The endings of the video files FFmpeg's demuxers commonly read: phones,
// cameras and camcorders, TV recorders and DVDs, browsers and screen
// recorders, and animated GIFs.
const QString kVideoFilter = [] {
    const QStringList endings = {"3g2",  "3gp", "asf", "avi",  "avm",  "avs", "dat", "divx", "dv",
                                 "f4v",  "flv", "gif", "m2t",  "m2ts", "m4v", "mkv", "mov",  "mp4",
                                 "mpeg", "mpg", "mts", "mxf",  "nsv",  "ogm", "ogv", "rm",   "rmvb",
                                 "tp",   "ts",  "vob", "webm", "wmv",  "y4m"};
    // Capitalised patterns come first, then lower-case ones, so both spellings of every ending are
    // in the one pattern list.
    QStringList patterns;
    for (const QString& ending : endings) {
        patterns << "*." + ending.toUpper();
    }
    for (const QString& ending : endings) {
        patterns << "*." + ending;
    }
    // The filter has two groups separated by ";;": the video patterns under one name, then a group
    // that matches any file.
    return "Video files (" + patterns.join(' ') + ");;All Files (*)";
}();

// Media times become text through FormatMediaTime, so the time label, clip labels and reset text
// all share one format.
QString timeText(std::int64_t t) {
    return QString::fromStdString(FormatMediaTime(t));
}

} // namespace

// Playback stops first, and the decoder libraries are checked before the file dialog, so no file
// is asked for when nothing could decode it.
void TFrmLumaroll::BtnOpenClick() {
    if (Busy()) {
        return;
    }
    StopPlayback();
    if (!TVideoDecoder::LibrariesLoaded()) {
        dialogs_->ShowError(this, messages_["MS_Error"], messages_["MS_ErrorLib"]);
        return;
    }
    // In the folder of the video opened last.
    const QString folder = videoFile_.isEmpty() ? QString() : QFileInfo(videoFile_).absolutePath();
    const QString file = dialogs_->OpenVideoFile(this, kVideoFilter, folder);
    if (file.isEmpty()) {
        return;
    }
    // Events still pending when the dialog closes, such as repaints of the area it covered, are
    // handled before the open starts.
    QApplication::processEvents();
    LoadVideo(file);
}

// Returns the open's result; only an OpenUsable result replaces the player's state, and every
// other result leaves the current video, its clip and its controls as they were.
OpenResult TFrmLumaroll::OpenVideoFile(const QString& fileName) {
    // Opened aside first: a file that is refused leaves the open video open.
    TVideoDecoder candidate;
    const OpenResult result = lumaroll::OpenVideoFile(candidate, fileName.toStdString());
    if (result == OpenUsable) {
        // The reset comes after the candidate has proved usable but before its facts are stored,
        // because ResetPlayer zeroes the time and duration and closes the old source.
        ResetPlayer();
        const TVideoFacts facts = ReadVideoFacts(candidate);
        // A container that reports no duration gives 0 here.
        const std::int64_t duration = candidate.ContainerDuration().value_or(0);
        FFrameDuration = facts.FFrameDuration;
        FVideoWidth = facts.FVideoWidth;
        FVideoHeight = facts.FVideoHeight;
        // The player receives the decoder through a source that also carries the frame duration;
        // FDuration is read back from the player in AfterVideoOpened.
        player_.Open(std::make_unique<TDecoderPlayerSource>(candidate, facts.FFrameDuration),
                     facts.FFrameDuration, duration);
    }
    return result;
}

// Each refusal maps to its own message; any other value, OpenUsable included, falls to the general
// file error text.
QString TFrmLumaroll::refusalText(OpenResult result) const {
    switch (result) {
    case OpenStillImage:
        return messages_["MS_FileStill"];
    case OpenAudio:
        return messages_["MS_FileAudio"];
    case OpenNoDuration:
        return messages_["MS_FileNoLength"];
    case OpenNotAFile:
        return messages_["MS_FileNotRegular"];
    case OpenMissing:
        return messages_["MS_FileMissing"];
    case OpenNoPermission:
        return messages_["MS_FileNoPermission"];
    case OpenDamaged:
        return messages_["MS_FileDamaged"];
    case OpenFailed:
        return messages_["MS_FileNotVideo"];
    default:
        return messages_["MS_InfoFileErr"];
    }
}

// Does nothing while Busy. A refused file shows its reason and leaves everything else alone; an
// opened one becomes the current video before the info, controls, job and preview are brought up
// to date.
void TFrmLumaroll::LoadVideo(const QString& fileName) {
    if (Busy()) {
        return;
    }
    const OpenResult result = OpenVideoFile(fileName);
    if (result != OpenUsable) {
        // What is wrong, then which file it is.
        dialogs_->ShowError(this, messages_["MS_Error"],
                            refusalText(result) + "\n\n" + QDir::toNativeSeparators(fileName));
        return;
    }
    // Set only on success, so the open dialog's folder and the offered GIF name keep following the
    // last video that really opened.
    videoFile_ = fileName;
    ShowVideoInfo(false);
    AfterVideoOpened();
    FocusTrackBar();
    // A new video starts with the whole frame, at the scale chosen.
    job_.size.custom = false;
    ShowJob();
    // Renders only if a preview window is open.
    RenderPreviewNow();
}

void TFrmLumaroll::AfterVideoOpened() {
    EnableVideoControls(true);
    FDuration = player_.Duration();
    // StepNext on the newly opened source brings up its first picture; if the step fails, Move
    // shows nothing and the view panel stays hidden from the reset.
    Move(player_.StepNext());
}

// Takes the success flag of a player step or seek; false leaves the time, the picture and the
// thumb as they were.
void TFrmLumaroll::Move(bool moved) {
    if (moved) {
        ShowCurrentFrame();
    }
}

void TFrmLumaroll::ShowSeekFailed() {
    dialogs_->ShowInfo(this, messages_["MS_Info"], messages_["MS_InfoSeek"]);
}

// Builds the clip-cut text only: the reached time, the share rounded to a whole number, and the
// clip end; SaveFinished shows it with the save message.
void TFrmLumaroll::ShowClipCut(std::int64_t reached, std::int64_t clipEnd) {
    const double share = ClipCutShare(reached, clipEnd);
    clipCut_ = messages_["MS_ClipCut"]
                   .arg(QString::fromStdString(FormatMediaTime(reached)))
                   .arg(std::lround(share))
                   .arg(QString::fromStdString(FormatMediaTime(clipEnd)));
}

// A position of kNoTime or below zero keeps the last FCurrentTime. The preview re-renders only
// when a picture was actually copied. The view panel is shown on the first picture after a reset,
// and showCrop follows because it needs the panel's place.
void TFrmLumaroll::ShowCurrentFrame() {
    if (const std::int64_t t = player_.Position(); t != kNoTime && t >= 0) {
        FCurrentTime = t;
    }
    ShowPlayerTime();
    if (player_.CopyPicture(FFrameBitmap)) {
        PaintFrameToView(FFrameBitmap);
        RenderPreviewNow(); // the preview follows the frame on show
    }
    if (!PanelViewBk->isVisible()) {
        PanelViewBk->show();
        showCrop();
    }
}

// The flag around setValue keeps TrackBarPlayChange from taking this move for the user's.
// FLastTrackPos takes the bar's own value, which may differ from the requested one, so later
// changes are compared with where the thumb really is. With no duration the bar is left alone.
void TFrmLumaroll::ShowPlayerTime() {
    LabelPTS->setText(timeText(FCurrentTime) + " / " + timeText(FDuration));
    if (!FSyncingTrackBar && FDuration > 0) {
        FSyncingTrackBar = true;
        TrackBarPlay->setValue(TimeToTrackPosition(FCurrentTime, FDuration));
        FLastTrackPos = TrackBarPlay->value();
        FSyncingTrackBar = false;
    }
}

// The picture is fitted into the view panel keeping its aspect. Geometry and the crop overlay are
// updated only when the fitted place changes, which happens on a new picture size or a resized
// view.
void TFrmLumaroll::PaintFrameToView(const BgraImage& bitmap) {
    const TRect r = FitRectInto({0, 0, bitmap.width, bitmap.height},
                                {0, 0, PanelViewBk->width(), PanelViewBk->height()});
    const QRect place(r.left, r.top, r.width(), r.height());
    if (PanelPlayBk->geometry() != place || ImagePlay->size() != place.size()) {
        PanelPlayBk->setGeometry(place);
        ImagePlay->setGeometry(0, 0, place.width(), place.height());
        showCrop();
    }
    // The stride of width × 4 means four bytes per pixel with rows packed end to end.
    const QImage frame(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4,
                       QImage::Format_RGB32);
    // The QImage only borrows the bitmap's pixels: the pixmap gets its own
    // copy (scaled() hands back the borrowed pixels when the size is right).
    ImagePlay->setPixmap(QPixmap::fromImage(
        frame.size() == place.size()
            ? frame.copy()
            : frame.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TFrmLumaroll::ShowVideoInfo(bool clear) {
    if (clear || FVideoWidth <= 0) {
        LabelVideoSize->clear();
        return;
    }
    // The time each picture stands, as the GIF's delays come from it:
    // whole milliseconds where it is one, else to a tenth (33.4 ms).
    const double ms = std::round(FFrameDuration * 10) / 10;
    const QString delay = ms == std::floor(ms) ? locale().toString(static_cast<int>(ms))
                                               : locale().toString(ms, 'f', 1);
    const QString gap(6, ' ');
    LabelVideoSize->setText(QString("%1: %2%3%4: %5%6%7: %8 ms")
                                .arg(messages_["MS_VideoWidth"])
                                .arg(FVideoWidth)
                                .arg(gap)
                                .arg(messages_["MS_VideoHeight"])
                                .arg(FVideoHeight)
                                .arg(gap)
                                .arg(messages_["MS_VideoDelay"])
                                .arg(delay));
}

// Playback stops before the player closes. The view then shows a blank filled picture and is
// hidden, and the time, duration, clip, thumb memory and controls all go back to an empty player.
void TFrmLumaroll::ResetPlayer() {
    StopPlayback();
    player_.Close();
    FFrameBitmap = {};
    QPixmap blank(ImagePlay->size());
    blank.fill(QColor(166, 202, 240));
    ImagePlay->setPixmap(blank);
    PanelViewBk->hide();
    FDuration = 0;
    FCurrentTime = 0;
    FClip.Clear();
    FLastTrackPos = 0;
    EnableVideoControls(false);
    LabelPTS->setText(timeText(0) + " / " + timeText(0));
}

// Moves only the thumb; FLastTrackPos is left for the caller to update.
void TFrmLumaroll::SyncTrackBar(std::int64_t t) {
    if (FDuration <= 0) {
        return;
    }
    FSyncingTrackBar = true;
    TrackBarPlay->setValue(TimeToTrackPosition(t, FDuration));
    FSyncingTrackBar = false;
}

// Reacts only to the user's own moves. Compared with FLastTrackPos, a change of exactly one step
// goes one picture forward or back; any larger jump starts a scrub. For example, with
// FLastTrackPos at 10, a value of 11 steps forward, 9 steps back, and 15 fast-seeks.
void TFrmLumaroll::TrackBarPlayChange() {
    if (FLoading || FSyncingTrackBar || player_.Seeking() || !TrackBarPlay->isEnabled() ||
        TrackBarPlay->value() == FLastTrackPos) {
        return;
    }
    // The user moved the thumb: the player stops where it stands, and the
    // move is taken from there.
    StopPlayback(false);
    // While the flag is up, ShowCurrentFrame inside Move leaves the thumb alone; it is placed
    // once, below, at the position the step reached.
    FSyncingTrackBar = true;
    const int p = TrackBarPlay->value();
    const std::int64_t t = TrackPositionToTime(p, FDuration);
    if (p == FLastTrackPos + 1) {
        Move(player_.StepNext());
    } else if (p == FLastTrackPos - 1) {
        Move(player_.StepPrevious());
    } else {
        // While the thumb moves, fast seeks keep the picture moving; the
        // exact picture follows when the scrub ends.
        // The thumb stays where the user put it.
        player_.Seek(t, TPlayerController::SeekKind::Fast);
        ShowCurrentFrame();
        // The time is the thumb's, not the key frame's on show meanwhile.
        LabelPTS->setText(timeText(t) + " / " + timeText(FDuration));
        scrubTarget_ = t;
        // A new move clears the held mark, so each rest of a held thumb gets its one extra wait
        // again.
        scrubHeld_ = false;
        // Every further move restarts the timer, so the exact seek waits until the thumb has been
        // still for kScrubRestMs.
        scrubTimer_.start(kScrubRestMs);
        FSyncingTrackBar = false;
        // The next one-step move is then counted from the thumb's place, not from the key frame on
        // show.
        FLastTrackPos = p;
        return;
    }
    FSyncingTrackBar = false;
    // If the player has no position, the thumb goes to the last known time instead.
    const std::int64_t at = player_.Position();
    SyncTrackBar(at == kNoTime ? FCurrentTime : at);
    FLastTrackPos = TrackBarPlay->value();
}

// Drops the target when there is none, when Busy, or when no video is open. If the scrub timer
// fires while the thumb is still held, the method waits once more for kHeldRestMs; otherwise, or
// on that second firing, it seeks exactly to the thumb's time.
void TFrmLumaroll::FinishScrub() {
    scrubTimer_.stop();
    if (!scrubTarget_ || Busy() || !player_.IsOpen()) {
        scrubTarget_.reset();
        return;
    }
    // A thumb still held has rested once it stays put a little longer: the
    // exact picture then, as at the release.
    if (TrackBarPlay->isSliderDown() && sender() == &scrubTimer_ && !scrubHeld_) {
        scrubHeld_ = true;
        scrubTimer_.start(kHeldRestMs);
        return;
    }
    const std::int64_t target = *scrubTarget_;
    scrubTarget_.reset();
    // The picture, its time, and the thumb on its place.
    Move(player_.Seek(target, TPlayerController::SeekKind::Exact));
}

// Returns true for each key it handles. Space toggles playback only without modifiers. The arrows
// go by key frames, or by single pictures with Shift, and only while the key-frame buttons are
// enabled. Shift+Left steps straight through the player.
bool TFrmLumaroll::TrackBarPlayKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    if (key == Qt::Key_Space && modifiers == Qt::NoModifier) {
        TogglePlay();
        return true;
    }
    if (key == Qt::Key_Right && BtnNextKeyFrame->isEnabled()) {
        shift ? BtnNextFrameClick() : BtnNextKeyFrameClick();
        return true;
    }
    if (key == Qt::Key_Left && BtnPrvKeyFrame->isEnabled()) {
        if (shift) {
            if (!Busy()) {
                Move(player_.StepPrevious());
            }
        } else {
            BtnPrvKeyFrameClick();
        }
        return true;
    }
    return false;
}

// Each step button does nothing while Busy; otherwise it stops playback first, steps, and gives
// focus back to the bar.
void TFrmLumaroll::BtnPrvKeyFrameClick() {
    if (!Busy()) {
        StopPlayback();
        Move(player_.StepPreviousKey());
        FocusTrackBar();
    }
}

void TFrmLumaroll::BtnNextFrameClick() {
    if (!Busy()) {
        StopPlayback();
        Move(player_.StepNext());
        FocusTrackBar();
    }
}

void TFrmLumaroll::BtnNextKeyFrameClick() {
    if (!Busy()) {
        StopPlayback();
        Move(player_.StepNextKey());
        FocusTrackBar();
    }
}

// An unset mark shows the not-set text and disables its Go-to button; the length is shown only
// when the clip is set as a whole.
void TFrmLumaroll::DrawClipLabels() {
    const QString notSet = messages_["MS_NAStr"];
    LabelStart->setText(FClip.HasStart() ? timeText(FClip.Start()) : notSet);
    LabelEnd->setText(FClip.HasEnd() ? timeText(FClip.End()) : notSet);
    LabelLen->setText(FClip.IsSet() ? messages_["MS_Len"] + ": " + timeText(FClip.Length())
                                    : notSet);
    BtnGoToStart->setEnabled(FClip.HasStart());
    BtnGoToEnd->setEnabled(FClip.HasEnd());
    // The marks are part of the GIF: the preview's figures follow them.
    RenderPreviewNow();
}

void TFrmLumaroll::BtnSetStartClick() {
    if (Busy()) {
        return;
    }
    StopPlayback();
    // When SetStart reports true, the selection's end is also put at the thumb, so the selection
    // collapses onto it.
    if (FClip.SetStart(FCurrentTime)) {
        TrackBarPlay->SetSelEnd(TrackBarPlay->value());
    }
    TrackBarPlay->SetSelStart(TrackBarPlay->value());
    DrawClipLabels();
    FocusTrackBar();
}

void TFrmLumaroll::BtnSetEndClick() {
    if (Busy()) {
        return;
    }
    StopPlayback();
    // When SetEnd reports true, the selection's start is also put at the thumb, so the selection
    // collapses onto it.
    if (FClip.SetEnd(FCurrentTime)) {
        TrackBarPlay->SetSelStart(TrackBarPlay->value());
    }
    TrackBarPlay->SetSelEnd(TrackBarPlay->value());
    DrawClipLabels();
    FocusTrackBar();
}

void TFrmLumaroll::BtnGoToStartClick() {
    if (Busy() || !FClip.HasStart()) {
        return;
    }
    StopPlayback();
    // The seek runs in the background; seekDone shows its result.
    player_.SeekInBackground(FClip.Start());
}

void TFrmLumaroll::BtnGoToEndClick() {
    if (Busy() || !FClip.HasEnd()) {
        return;
    }
    StopPlayback();
    player_.SeekInBackground(FClip.End());
}

// The picture is shown even when the target was not reached, so the view matches wherever the
// player ended up.
void TFrmLumaroll::seekDone(bool reached) {
    if (!reached) {
        ShowSeekFailed();
    }
    ShowCurrentFrame();
    FocusTrackBar();
}

void TFrmLumaroll::PanelPlayBkClick() {
    FocusTrackBar();
}

// Focus goes to the bar only while it can take keys, that is, while it is enabled and visible.
void TFrmLumaroll::FocusTrackBar() {
    if (TrackBarPlay->isEnabled() && TrackBarPlay->isVisible()) {
        TrackBarPlay->setFocus();
    }
}

} // namespace lumaroll
