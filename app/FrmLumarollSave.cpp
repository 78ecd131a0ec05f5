// The GIF options and saving: the size rule, the save request with its
// checks, the conversion with its progress panel, and Cancel.
#include "FrmLumaroll.h"
#include "convert/AtomicFile.h"
#include "convert/ConversionDriver.h"
#include "convert/Defaults.h"
#include "convert/GifTarget.h"
#include "convert/SaveCheck.h"
#include "convert/SizeFit.h"
#include "convert/SizeRule.h"
#include "convert/WatermarkOverlay.h"
#include "video/DecoderFrameSource.h"
#include "widgets/BitmapButton.h"
#include "widgets/Panel.h"
#include "widgets/ProgressBar.h"
#include "widgets/SpinEdit.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>

namespace lumaroll {

void TFrmLumaroll::SpinEditScaleChange() {
    // Setting the spin edits below raises change signals that come back here; FLoading makes those
    // calls return at once.
    if (FLoading) {
        return;
    }
    FLoading = true;
    const TSizeState s = ApplySizeRule(FVideoWidth, FVideoHeight, sizeOptions());
    // Without a known video size, the values and bounds are left as they are and only the enabled
    // states follow the rule.
    if (FVideoWidth > 0 && FVideoHeight > 0) {
        SpinEditScale->setValue(s.options.scale);
        SpinEditWidth->SetUpperBound(s.widthMax);
        SpinEditX->SetUpperBound(s.xMax);
        SpinEditHeight->SetUpperBound(s.heightMax);
        SpinEditY->SetUpperBound(s.yMax);
        SpinEditWidth->setValue(s.options.width);
        SpinEditHeight->setValue(s.options.height);
        SpinEditX->setValue(s.options.x);
        SpinEditY->setValue(s.options.y);
        CheckBoxStretch->setChecked(s.options.stretch);
    }
    SpinEditWidth->setEnabled(s.widthEnabled);
    SpinEditHeight->setEnabled(s.heightEnabled);
    CheckBoxStretch->setEnabled(s.stretchEnabled);
    SpinEditX->setEnabled(s.xEnabled);
    SpinEditY->setEnabled(s.yEnabled);
    // Cleared before rendering, or RenderPreviewNow would skip the render.
    FLoading = false;
    RenderPreviewNow();
}

void TFrmLumaroll::ComboBoxColorChange() {
    RenderPreviewNow();
}

int TFrmLumaroll::colorCount() const {
    return ColorsOfIndex(ComboBoxColor->currentIndex());
}

int TFrmLumaroll::samplingStep() const {
    // Index 0 keeps every frame (step 1), index 2 every third; no selection (-1) gives 0, which
    // the clamp raises to 1.
    return std::clamp(ComboBoxFrameCount->currentIndex() + 1, 1, kSamplingStepMax);
}

TSizeOptions TFrmLumaroll::sizeOptions() const {
    return {.scale = SpinEditScale->value(),
            .custom = CheckBoxCustom->isChecked(),
            .stretch = CheckBoxStretch->isChecked(),
            .width = SpinEditWidth->value(),
            .height = SpinEditHeight->value(),
            .x = SpinEditX->value(),
            .y = SpinEditY->value()};
}

void TFrmLumaroll::BtnSaveClick() {
    if (FConverting) {
        return;
    }
    StopPlayback();
    const QString caption = messages_["MS_Info"];
    // A disabled play bar stands for no video being open.
    if (!TrackBarPlay->isEnabled()) {
        dialogs_->ShowInfo(this, caption, messages_["MS_InfoOpenFile"]);
        return;
    }
    if (!FClip.IsSet()) {
        dialogs_->ShowInfo(this, caption, messages_["MS_InfoSetClip"]);
        return;
    }
    const int n = samplingStep();
    // The frame count comes from the clip length, the frame duration and the sampling step;
    // together with the width and height it drives both warnings.
    const std::int64_t estimate = EstimateGifFrames(FClip.Start(), FClip.End(), FFrameDuration, n);
    TSaveMessages texts;
    texts.InfoFrame = messages_["MS_InfoFrame"].toStdString();
    texts.InfoWH = messages_["MS_InfoWH"].toStdString();
    texts.Continue = messages_["MS_Continue"].toStdString();
    texts.InfoMemory = messages_["MS_InfoMemory"].toStdString();
    const int width = SpinEditWidth->value();
    const int height = SpinEditHeight->value();
    const TMemoryCheck memory{EstimateConversionMemory(estimate, width, height), MachineMemory()};
    // An empty warning means no limit is passed; otherwise the user must confirm with Yes.
    const std::string warning =
        SizeWarning(estimate, width, height, FMaxFrameCountAsk, FMaxWHAsk, texts, memory);
    if (!warning.empty() && !dialogs_->AskYesNo(this, caption, QString::fromStdString(warning))) {
        return;
    }
    const QString fileName = AskGifName();
    if (fileName.isEmpty()) {
        return;
    }
    // With a size limit the GIF is made through FitClipToSize, which shows its own outcome.
    // Without one, the success dialog only follows a GIF that was written.
    if (FMaxSizeKB > 0) {
        FitClipToSize(fileName);
    } else if (ConvertClipToGif(fileName) == TConversionOutcome::Written) {
        ShowSaved(fileName, clipCut_);
    }
}

QString TFrmLumaroll::AskGifName() {
    // The name chosen last for this video; for a video not saved from yet,
    // its own name with .gif, in the folder of the last GIF saved (the
    // video's own folder the first time).
    QString offered = lastGifName_;
    // For example, the first save of /v/a.mp4 offers /v/a.gif. After /out/x.gif has been saved, a
    // new video b.mp4 is offered /out/b.gif, while the same video again is offered /out/x.gif.
    if (!videoFile_.isEmpty() && (offered.isEmpty() || lastGifVideo_ != videoFile_)) {
        const QFileInfo video(videoFile_);
        const QString folder =
            lastGifName_.isEmpty() ? video.absolutePath() : QFileInfo(lastGifName_).absolutePath();
        offered = folder + "/" + video.completeBaseName() + ".gif";
    }
    QString fileName = dialogs_->SaveGifFile(this, offered);
    // A cancelled dialog gives an empty name and leaves the remembered name as it was.
    if (!fileName.isEmpty()) {
        lastGifName_ = fileName;
        lastGifVideo_ = videoFile_;
    }
    return fileName;
}

void TFrmLumaroll::ShowSaved(const QString& fileName, const QString& more) {
    // Lines are joined with CR LF, and the path is shown with the platform's separators.
    QString text = messages_["MS_Success"] + "\r\n" + QDir::toNativeSeparators(fileName);
    if (!more.isEmpty()) {
        text += "\r\n" + more;
    }
    switch (dialogs_->ShowSaved(this, messages_["MS_Info"], text, messages_["MS_OpenGif"],
                                messages_["MS_OpenFolder"])) {
    case TAfterSave::OpenGif:
        dialogs_->OpenDocument(QUrl::fromLocalFile(fileName).toString());
        break;
    case TAfterSave::OpenFolder:
        dialogs_->OpenDocument(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath()).toString());
        break;
    case TAfterSave::Close:
        break;
    }
}

TConversionParams TFrmLumaroll::conversionParams(const QString& fileName) const {
    TConversionParams params;
    params.fileName = fileName.toStdString();
    params.videoFile = videoFile_.toStdString();
    params.size = sizeOptions();
    params.samplingStep = samplingStep();
    params.colors = colorCount();
    params.loop = LabelGifLoop->isChecked();
    // Speed is a percentage: 200 gives a factor of 0.5, and 50 gives 2.0.
    params.speedFactor = 100.0 / SpinEditSpeed->value();
    params.lossy = FLossy;
    return params;
}

TClipInfo TFrmLumaroll::clipInfo() const {
    TClipInfo clip;
    clip.FClipStart = FClip.Start();
    clip.FClipEnd = FClip.End();
    clip.FFrameDuration = FFrameDuration;
    // The pointer points into watermark_, so the clip is valid only while the watermark stays
    // unchanged; with no watermark present it is null.
    clip.watermark = WatermarkPresent(watermark_) ? &watermark_ : nullptr;
    clip.FWMPosX = FWMPosX;
    clip.FWMPosY = FWMPosY;
    return clip;
}

std::optional<TJobRequest> TFrmLumaroll::jobRequest() const {
    // No request without an open video, a set clip and a video file name.
    if (!decoder_.IsOpen() || !FClip.IsSet() || videoFile_.isEmpty()) {
        return std::nullopt;
    }
    TJobRequest request;
    request.videoFile = videoFile_.toStdString();
    // An empty file name is passed, since a request names no target file.
    request.params = conversionParams({});
    request.clip = clipInfo();
    request.hasWatermark = request.clip.watermark != nullptr;
    if (request.hasWatermark) {
        request.watermark = watermark_;
    }
    // The request carries the watermark in its own field and the pointer is cleared, so it does
    // not point into this window.
    request.clip.watermark = nullptr;
    return request;
}

TConversionOutcome TFrmLumaroll::ConvertClipToGif(const QString& fileName) {
    const TConversionParams params = conversionParams(fileName);
    const TClipInfo clip = clipInfo();
    // The lambda captures by reference and runs inside RunConversion, while params and clip are
    // still alive.
    return RunConversion([&](TFrameSource& source) {
        return lumaroll::ConvertClipToGif(source, params, clip, *this);
    });
}

TConversionOutcome TFrmLumaroll::FitClipToSize(const QString& fileName) {
    const TConversionParams params = conversionParams(fileName);
    const TClipInfo clip = clipInfo();
    // Kilobytes to bytes, in 64 bits so the product cannot overflow an int.
    const std::int64_t limit = static_cast<std::int64_t>(FMaxSizeKB) * 1000;
    std::optional<TSizeFit> fit;
    bool noFit = false;
    const QString limitText = QString::fromStdString(SizeText(limit));
    const TConversionOutcome outcome = RunConversion([&](TFrameSource& source) {
        // Target checks come first, as for a plain save.
        RequireGifTarget(params.videoFile, params.fileName);
        fit = FitGifToSize(
            source, params, clip,
            {.maxBytes = limit, .videoWidth = FVideoWidth, .videoHeight = FVideoHeight}, *this,
            noFit);
        // No result counts as Cancelled. noFit, set by FitGifToSize, tells a limit that cannot be
        // met apart from a cancel.
        return fit ? TConversionOutcome::Written : TConversionOutcome::Cancelled;
    });
    if (noFit) {
        dialogs_->ShowError(this, messages_["MS_Error"], messages_["MS_NoFit"].arg(limitText));
    } else if (outcome == TConversionOutcome::Written && fit) {
        const TConversionParams& p = fit->params;
        // The placeholders are filled in order: the limit, then the scale, colour count and
        // sampling step of the settings chosen.
        QString more = messages_["MS_FitChosen"]
                           .arg(limitText)
                           .arg(p.size.scale)
                           .arg(p.colors)
                           .arg(p.samplingStep);
        if (!clipCut_.isEmpty()) {
            more += "\r\n" + clipCut_;
        }
        ShowSaved(fileName, more);
    }
    return outcome;
}

void TFrmLumaroll::SaveGifBytes(const std::vector<std::uint8_t>& bytes) {
    // Bytes come from the preview's GIF; an empty buffer or a running conversion does nothing.
    if (FConverting || bytes.empty()) {
        return;
    }
    StopPlayback();
    const QString fileName = AskGifName();
    if (fileName.isEmpty()) {
        return;
    }
    // Over the size limit, the GIF is made again to fit, as Save does.
    if (FMaxSizeKB > 0 &&
        static_cast<std::int64_t>(bytes.size()) > static_cast<std::int64_t>(FMaxSizeKB) * 1000) {
        FitClipToSize(fileName);
        return;
    }
    try {
        // The target is checked before any byte is written. Any exception, from the check or from
        // the write, is shown as a save failure.
        RequireGifTarget(videoFile_.toStdString(), fileName.toStdString());
        WriteFileWhole(fileName.toStdString(), bytes);
    } catch (...) {
        ShowSaveFailure(std::current_exception());
        return;
    }
    ShowSaved(fileName);
}

TConversionOutcome
TFrmLumaroll::RunConversion(const std::function<TConversionOutcome(TFrameSource&)>& run) {
    // Guard first, so that nothing the pending events start can slip in.
    FConverting = true;
    FCancelRequested = false;
    clipCut_.clear();
    LockControls(true);
    // Lets the locked controls repaint before the long run starts.
    QApplication::processEvents();
    // The player's time is remembered so it can return there afterwards.
    const std::int64_t before = FCurrentTime;
    // Failed and cancelled runs leave no file; StartNotReached was already reported.
    TConversionOutcome outcome = TConversionOutcome::Cancelled;
    std::exception_ptr failure;
    // The run starts on the Locating caption, with no Cancel button and a total of 100.
    ShowProgressPanel(false, ProgressCaption::Locating, 0, 100);
    try {
        // The source is built inside the try, so a failure to build it is reported like any other.
        TDecoderFrameSource source(decoder_, FFrameDuration);
        outcome = run(source);
    } catch (...) {
        failure = std::current_exception();
    }
    // The panel is hidden and the player restored whatever the outcome, before any error is shown.
    HideProgressPanel();
    // Back to the picture the player stood on before the save.
    SeekToTime(true, false, before, false);
    ShowCurrentFrame();
    FConverting = false;
    LockControls(false);
    // A close asked for during the run waits until now; singleShot(0) closes once control is back
    // in the event loop.
    if (closeRequested_) {
        closeRequested_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    if (failure) {
        ShowSaveFailure(failure);
    }
    return outcome;
}

void TFrmLumaroll::ShowSaveFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const GifTargetError& e) {
        const TargetProblem problem = e.problem();
        // SameAsVideo and NotRegularFile have their own messages; any other target problem shows
        // the exception's text.
        const QString text = problem == TargetProblem::SameAsVideo ? messages_["MS_InfoSameFile"]
                             : problem == TargetProblem::NotRegularFile
                                 ? messages_["MS_InfoNotFile"]
                                 : QString::fromUtf8(e.what());
        dialogs_->ShowError(this, messages_["MS_Error"], text);
    } catch (const std::exception& e) {
        dialogs_->ShowError(this, messages_["MS_Error"], QString::fromUtf8(e.what()));
    } catch (...) {
        // An exception of unknown type gets the general error text.
        dialogs_->ShowError(this, messages_["MS_Error"], messages_["MS_Error"]);
    }
}

QString TFrmLumaroll::captionText(ProgressCaption caption) const {
    switch (caption) {
    case ProgressCaption::Locating:
        return messages_["MS_Process1"];
    case ProgressCaption::Processing:
        return messages_["MS_Process2"];
    case ProgressCaption::Compressing:
        return messages_["MS_Process3"];
    default:
        // Any caption not listed above uses the fourth text.
        return messages_["MS_Process4"];
    }
}

void TFrmLumaroll::ShowProgressPanel(bool showCancel, ProgressCaption caption,
                                     std::int64_t position, std::int64_t total) {
    PanelState->show();
    PanelState->raise();
    UpdateProgress(showCancel, caption, position, total);
}

bool TFrmLumaroll::Report(const TProgressReport& report) {
    UpdateProgress(report.cancellable, report.phase, report.position, report.total);
    // Returns false once Cancel is confirmed, which tells the conversion to stop.
    return !FCancelRequested;
}

bool TFrmLumaroll::Advance() {
    // One step on the bar, keeping the Cancel button's state and the caption of the last report.
    UpdateProgress(BtnCancel->isVisible(), FPhase, -1, -1);
    return !FCancelRequested;
}

void TFrmLumaroll::UpdateProgress(bool showCancel, ProgressCaption caption, std::int64_t position,
                                  std::int64_t total) {
    // A total of 0 or less keeps the bar's present total.
    if (total > 0) {
        RzProgressBar1->SetTotal(total);
    }
    // A negative position means one step past the bar's present position.
    RzProgressBar1->SetPosition(position >= 0 ? position : RzProgressBar1->Position() + 1);
    BtnCancel->setVisible(showCancel);
    FPhase = caption;
    LabelWait->setText(captionText(caption));
    // Events are handled here, so a Cancel click can set FCancelRequested during this call.
    QApplication::processEvents();
}

void TFrmLumaroll::HideProgressPanel() {
    PanelState->hide();
    QApplication::processEvents();
}

void TFrmLumaroll::BtnCancelClick() {
    // The flag is set only after Yes; the next Report or Advance returns false.
    if (dialogs_->AskYesNo(this, messages_["MS_Info"], messages_["MS_InfoCancel"])) {
        FCancelRequested = true;
    }
}

} // namespace lumaroll
