// The window's GIF job: the one table that binds the GIF options' controls
// to it, the size rule's view of it, and the copies the preview, the
// estimate, Play GIF and Save take.
#include "app/dialogs/Pictures.h"
#include "app/main/FrmLumaroll.h"
#include "app/main/JobBindings.h"
#include "convert/prepare/SizeRule.h"
#include "convert/prepare/WatermarkOverlay.h"
#include "widgets/CropOverlay.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace lumaroll {

// Each Bind pairs one control with a getter that reads its value from a TGifJob and a setter that
// writes it back, all as ints: check boxes carry 0 or 1. The callback given to TJobBindings runs
// JobControlsChanged. This must run before JobControlsChanged, ShowJob or CropChanged, because
// they dereference bindings_.
void TFrmLumaroll::bindJob() {
    bindings_ = std::make_unique<TJobBindings>([this] { JobControlsChanged(); }, this);
    TJobBindings& b = *bindings_;
    b.Bind(
        SpinEditScale, [](const TGifJob& j) { return j.size.scale; },
        [](TGifJob& j, int v) { j.size.scale = v; });
    b.Bind(
        CheckBoxCustom, [](const TGifJob& j) { return j.size.custom ? 1 : 0; },
        [](TGifJob& j, int v) { j.size.custom = v != 0; });
    b.Bind(
        CheckBoxStretch, [](const TGifJob& j) { return j.size.stretch ? 1 : 0; },
        [](TGifJob& j, int v) { j.size.stretch = v != 0; });
    b.Bind(
        SpinEditWidth, [](const TGifJob& j) { return j.size.width; },
        [](TGifJob& j, int v) { j.size.width = v; });
    b.Bind(
        SpinEditHeight, [](const TGifJob& j) { return j.size.height; },
        [](TGifJob& j, int v) { j.size.height = v; });
    b.Bind(
        SpinEditX, [](const TGifJob& j) { return j.size.x; },
        [](TGifJob& j, int v) { j.size.x = v; });
    b.Bind(
        SpinEditY, [](const TGifJob& j) { return j.size.y; },
        [](TGifJob& j, int v) { j.size.y = v; });
    b.Bind(
        SpinEditSpeed, [](const TGifJob& j) { return j.speed; },
        [](TGifJob& j, int v) { j.speed = v; });
    // The frame-count list index is one less than the sampling step. Index 0 ("Original video")
    // gives step 1, and index 3 ("1/4") gives step 4. The clamp keeps the step within
    // 1..kSamplingStepMax.
    b.Bind(
        ComboBoxFrameCount, [](const TGifJob& j) { return SamplingIndex(j.samplingStep); },
        [](TGifJob& j, int v) { j.samplingStep = std::clamp(v + 1, 1, kSamplingStepMax); });
    b.Bind(
        ComboBoxColor, [](const TGifJob& j) { return ColorIndex(j.colors); },
        [](TGifJob& j, int v) { j.colors = ColorsOfIndex(v); });
    // LabelGifLoop is built as a check box, so it binds like the other check boxes.
    b.Bind(
        LabelGifLoop, [](const TGifJob& j) { return j.loop ? 1 : 0; },
        [](TGifJob& j, int v) { j.loop = v != 0; });
    b.Bind(
        CheckBoxPingPong, [](const TGifJob& j) { return j.pingPong ? 1 : 0; },
        [](TGifJob& j, int v) { j.pingPong = v != 0; });
    b.Bind(
        CheckBoxReverse, [](const TGifJob& j) { return j.reverse ? 1 : 0; },
        [](TGifJob& j, int v) { j.reverse = v != 0; });
    b.Bind(
        SpinEditEndPause, [](const TGifJob& j) { return j.endPause; },
        [](TGifJob& j, int v) { j.endPause = v; });
}

// ShowJob sets FLoading while it writes the controls, so any change signals those writes raise
// return here instead of re-entering. Otherwise the controls are read into job_, then ShowJob
// re-applies the size rule and bounds before the preview renders.
void TFrmLumaroll::JobControlsChanged() {
    if (FLoading) {
        return;
    }
    bindings_->FromControls(job_);
    ShowJob();
    RenderPreviewNow();
}

// The old FLoading is saved and restored, so a caller that already set it keeps it. SwitchLanguage
// is one such caller. The enabled flags always come from the size rule. The sizes and upper bounds
// are applied only when the video size is known; without one, the job's size and the old bounds
// stay.
void TFrmLumaroll::ShowJob() {
    const bool loading = FLoading;
    FLoading = true;
    const TSizeState s = ApplySizeRule(FVideoWidth, FVideoHeight, job_.size);
    if (FVideoWidth > 0 && FVideoHeight > 0) {
        job_.size = s.options;
        // The bounds first, so that the values are not held by the old ones.
        SpinEditWidth->SetUpperBound(s.widthMax);
        SpinEditX->SetUpperBound(s.xMax);
        SpinEditHeight->SetUpperBound(s.heightMax);
        SpinEditY->SetUpperBound(s.yMax);
    }
    // Because FLoading is set, writing the controls here fires no JobControlsChanged.
    bindings_->ToControls(job_);
    // The job holds what the controls show (a spin box keeps its bounds).
    bindings_->FromControls(job_);
    SpinEditWidth->setEnabled(s.widthEnabled);
    SpinEditHeight->setEnabled(s.heightEnabled);
    CheckBoxStretch->setEnabled(s.stretchEnabled);
    SpinEditX->setEnabled(s.xEnabled);
    SpinEditY->setEnabled(s.yEnabled);
    // The watermark's position is shown here, in the same format that SetWatermark uses.
    LabelPos->setText(QString("X: %1  Y: %2").arg(job_.FWMPosX).arg(job_.FWMPosY));
    FLoading = loading;
    // This runs after FLoading is restored, so the overlay follows the settled job.
    showCrop();
}

// The overlay shows only while a video is open, Custom is on, the video size is known and the view
// panel is visible. The frame is the video scaled by the scale percentage. With Stretch off, the
// window is the draggable cut-out at x, y, width and height. With Stretch on, it covers the whole
// frame, cannot be dragged, and shows a size caption such as "320 × 180".
void TFrmLumaroll::showCrop() {
    const bool shown = player_.IsOpen() && job_.size.custom && FVideoWidth > 0 &&
                       FVideoHeight > 0 && PanelViewBk->isVisible();
    CropPlay->setVisible(shown);
    if (!shown) {
        return;
    }
    const QSize frame(ScaledSize(FVideoWidth, job_.size.scale),
                      ScaledSize(FVideoHeight, job_.size.scale));
    CropPlay->setGeometry(PanelPlayBk->geometry());
    CropPlay->raise();
    CropPlay->SetFrame(frame);
    const bool cut = !job_.size.stretch;
    CropPlay->SetInteractive(cut);
    CropPlay->SetWindow(cut ? QRect(job_.size.x, job_.size.y, job_.size.width, job_.size.height)
                            : QRect(QPoint(0, 0), frame));
    CropPlay->SetSizeText(cut ? QString()
                              : QString("%1 × %2").arg(job_.size.width).arg(job_.size.height));
}

// While loading or busy, a dragged window is ignored. Otherwise ShowJob passes the dragged
// rectangle through the size rule, which may adjust it, before the preview renders.
void TFrmLumaroll::CropChanged(const QRect& window) {
    if (FLoading || Busy()) {
        return;
    }
    job_.size.x = window.x();
    job_.size.y = window.y();
    job_.size.width = window.width();
    job_.size.height = window.height();
    ShowJob();
    RenderPreviewNow();
}

// This returns a copy of the options plus the video file, the clip and the frame duration. An
// unknown (negative) video size becomes 0.
TGifJob TFrmLumaroll::Job() const {
    TGifJob job = job_;
    job.videoFile = videoFile_.toStdString();
    job.videoWidth = std::max(FVideoWidth, 0);
    job.videoHeight = std::max(FVideoHeight, 0);
    job.FClipStart = FClip.Start();
    job.FClipEnd = FClip.End();
    job.FFrameDuration = FFrameDuration;
    return job;
}

// An estimate is requested only when a video is open, a clip is set and the file name is known. In
// any other case the result is nullopt.
std::optional<TJobRequest> TFrmLumaroll::jobRequest() const {
    if (!player_.IsOpen() || !FClip.IsSet() || videoFile_.isEmpty()) {
        return std::nullopt;
    }
    return TJobRequest{.kind = TJobKind::Estimate, .job = Job(), .fileName = {}};
}

// The function-local static gives a reference that stays valid when the job has no watermark.
const RgbaImage& TFrmLumaroll::Watermark() const {
    static const RgbaImage none;
    return job_.watermark ? *job_.watermark : none;
}

void TFrmLumaroll::SetWatermark(const RgbaImage& picture, int x, int y) {
    // (picture may be the job's own: the new one is made before the old goes.)
    auto mark = std::make_shared<const RgbaImage>(picture);
    // The flag below asks the job, so a picture that HasWatermark rejects counts as a removal.
    job_.watermark = std::move(mark);
    watermarkChanged_ = true;
    watermarkRemoved_ = !job_.HasWatermark();
    job_.FWMPosX = x;
    job_.FWMPosY = y;
    LabelPos->setText(QString("X: %1  Y: %2").arg(x).arg(y));
    showWatermark();
}

void TFrmLumaroll::showWatermark() {
    // A picture that is no watermark (see WatermarkPresent): the strip is blank.
    if (!job_.HasWatermark()) {
        ImageWM->clear();
        return;
    }
    // The picture is fitted into the strip's size, keeping its aspect ratio.
    ImageWM->setPixmap(QPixmap::fromImage(
        ToQImage(*job_.watermark)
            .scaled(ImageWM->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace lumaroll
