// Saving: the save request with its checks, the conversion on a job in the
// background with the progress panel, and Cancel.
#include "app/main/FrmLumaroll.h"
#include "convert/jobs/SaveCheck.h"
#include "convert/options/Defaults.h"
#include "convert/output/AtomicFile.h"
#include "convert/output/GifTarget.h"
#include "convert/prepare/SizeRule.h"
#include "convert/prepare/WatermarkOverlay.h"
#include "convert/run/ConversionDriver.h"
#include "convert/size/SizeFit.h"
#include "video/DecoderFrameSource.h"
#include "widgets/BitmapButton.h"
#include "widgets/Panel.h"
#include "widgets/ProgressBar.h"
#include "widgets/SpinEdit.h"
#include "widgets/TrackBar.h"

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

// Checks run in order: not Busy, a video open (judged by the enabled bar), and a set clip. Then
// come the size checks with an optional question, and the file name. Only then does the background
// save start.
void TFrmLumaroll::BtnSaveClick() {
    if (Busy()) {
        return;
    }
    StopPlayback();
    const QString caption = messages_["MS_Info"];
    if (!TrackBarPlay->isEnabled()) {
        dialogs_->ShowInfo(this, caption, messages_["MS_InfoOpenFile"]);
        return;
    }
    if (!FClip.IsSet()) {
        dialogs_->ShowInfo(this, caption, messages_["MS_InfoSetClip"]);
        return;
    }
    const TGifJob job = Job();
    TSaveMessages texts;
    texts.InfoFrame = messages_["MS_InfoFrame"].toStdString();
    texts.InfoWH = messages_["MS_InfoWH"].toStdString();
    texts.Continue = messages_["MS_Continue"].toStdString();
    texts.InfoMemory = messages_["MS_InfoMemory"].toStdString();
    texts.InfoWatermarkOutside = messages_["MS_InfoWMOutside"].toStdString();
    // The frame-count and side limits are the points at which to ask the user; memory is judged
    // against the machine's own.
    const TSaveFindings findings = CheckBeforeSave(
        job, {.maxFrames = FMaxFrameCountAsk, .maxSide = FMaxWHAsk}, MachineMemory());
    // Empty when nothing was found, so the question is skipped.
    const std::string warning = SizeWarning(findings, texts);
    // A warning, not a danger: Enter goes on with the save.
    if (!warning.empty() && !dialogs_->AskYesNo(this, caption, QString::fromStdString(warning),
                                                TUserDialogs::Default::Yes)) {
        return;
    }
    const QString fileName = AskGifName();
    if (fileName.isEmpty()) {
        return;
    }
    StartSave(job, fileName);
}

// For example, the first save from /v/cat.mp4 offers /v/cat.gif. After /out/a.gif is saved from
// it, a newly opened dog.mkv offers /out/dog.gif. Both names are remembered only when the user
// picks a file.
QString TFrmLumaroll::AskGifName() {
    // The name chosen last for this video; for a video not saved from yet,
    // its own name with .gif, in the folder of the last GIF saved (the
    // video's own folder the first time).
    QString offered = lastGifName_;
    if (!videoFile_.isEmpty() && (offered.isEmpty() || lastGifVideo_ != videoFile_)) {
        const QFileInfo video(videoFile_);
        const QString folder =
            lastGifName_.isEmpty() ? video.absolutePath() : QFileInfo(lastGifName_).absolutePath();
        offered = folder + "/" + video.completeBaseName() + ".gif";
    }
    QString fileName = dialogs_->SaveGifFile(this, offered);
    if (!fileName.isEmpty()) {
        lastGifName_ = fileName;
        lastGifVideo_ = videoFile_;
    }
    return fileName;
}

void TFrmLumaroll::ShowSaved(const QString& fileName, const QString& more) {
    QString text = messages_["MS_Success"] + "\r\n" + QDir::toNativeSeparators(fileName);
    if (!more.isEmpty()) {
        text += "\r\n" + more;
    }
    // The user's choice opens the GIF, opens its folder, or just closes the message.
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

// Saves bytes the preview has already made. Empty bytes, or a Busy window, do nothing.
void TFrmLumaroll::SaveGifBytes(const std::vector<std::uint8_t>& bytes) {
    if (Busy() || bytes.empty()) {
        return;
    }
    StopPlayback();
    const QString fileName = AskGifName();
    if (fileName.isEmpty()) {
        return;
    }
    // Over the size limit, the GIF is made again to fit, as Save does.
    const TGifJob job = Job();
    // A maxBytes of 0 or less means no limit. For example, a limit of 2,000,000 with 2,100,000
    // bytes starts a full save instead.
    if (job.maxBytes > 0 && static_cast<std::int64_t>(bytes.size()) > job.maxBytes) {
        StartSave(job, fileName);
        return;
    }
    try {
        // The target is checked against the video before anything is written; an exception from
        // either call ends up in ShowSaveFailure.
        RequireGifTarget(videoFile_.toStdString(), fileName.toStdString());
        WriteFileWhole(fileName.toStdString(), bytes);
    } catch (...) {
        ShowSaveFailure(std::current_exception());
        return;
    }
    ShowSaved(fileName);
}

// Clearing clipCut_ keeps a previous save's cut text out of this one's message. The finish
// callback hands over to SaveFinished, and each progress report updates the bar and the detail
// line.
void TFrmLumaroll::StartSave(const TGifJob& job, const QString& fileName) {
    FConverting = true;
    clipCut_.clear();
    LockControls(true);
    // Cancel is there from the first moment.
    ShowProgressPanel(true, ProgressCaption::Locating, 0, 100);
    saveRunner_.Start(
        TJobRequest{.kind = TJobKind::Save, .job = job, .fileName = fileName.toStdString()},
        [this, fileName, job](TJobResult result) {
            SaveFinished(fileName, job, std::move(result));
        },
        [this](const TProgressReport& report, std::optional<std::int64_t> secondsLeft) {
            UpdateProgress(report.cancellable, report.phase, report.position, report.total);
            ShowProgressDetail(report, secondsLeft);
        });
}

// Serves both a finished and a cancelled save. A close asked for during the save is carried out on
// a later pass of the event loop, after this method has returned.
void TFrmLumaroll::endSave() {
    saveRunner_.Cancel();
    HideProgressPanel();
    FConverting = false;
    LockControls(false);
    if (closeRequested_) {
        closeRequested_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// Does nothing when no save is running.
void TFrmLumaroll::CancelSave() {
    if (!saveRunner_.Running()) {
        return;
    }
    // The job stops at its next report and takes its temporary file with it.
    endSave();
}

void TFrmLumaroll::SaveFinished(const QString& fileName, const TGifJob& saved, TJobResult result) {
    // The save is ended before any message, so the controls are unlocked and the progress panel is
    // gone while the user reads it.
    endSave();
    if (result.clipCutAt) {
        ShowClipCut(*result.clipCutAt, saved.FClipEnd);
    }
    // The size limit in the user's locale, for both the fit message and the no-fit error.
    const QString limitText = InLocale(SizeText(saved.maxBytes), locale());
    switch (result.status) {
    case TJobResult::Status::Done:
        if (result.fit) {
            // The fit's job holds the scale, colour count and sampling step that met the limit;
            // its quality, when present, shows to three decimals.
            const TGifJob& p = result.fit->job;
            QString more = messages_["MS_FitChosen"]
                               .arg(limitText)
                               .arg(p.size.scale)
                               .arg(p.colors)
                               .arg(p.samplingStep);
            if (result.fit->quality) {
                more += " " + messages_["MS_FitQuality"].arg(
                                  locale().toString(*result.fit->quality, 'f', 3));
            }
            if (!clipCut_.isEmpty()) {
                more += "\r\n" + clipCut_;
            }
            ShowSaved(fileName, more);
        } else {
            ShowSaved(fileName, clipCut_);
        }
        break;
    case TJobResult::Status::NoFit:
        dialogs_->ShowError(this, messages_["MS_Error"], messages_["MS_NoFit"].arg(limitText));
        break;
    case TJobResult::Status::StartNotReached:
        ShowSeekFailed();
        break;
    case TJobResult::Status::Failed:
        if (result.failure) {
            ShowSaveFailure(result.failure);
        } else {
            dialogs_->ShowError(this, messages_["MS_Error"], QString::fromStdString(result.error));
        }
        break;
    // A cancel needs no message.
    case TJobResult::Status::Cancelled:
        break;
    }
}

void TFrmLumaroll::ShowSaveFailure(const std::exception_ptr& failure) {
    try {
        // Rethrowing lets each exception type choose its own message.
        std::rethrow_exception(failure);
    } catch (const GifTargetError& e) {
        // Same-as-video and not-a-regular-file problems have their own messages; any other target
        // problem shows the error's own text.
        const TargetProblem problem = e.problem();
        const QString text = problem == TargetProblem::SameAsVideo ? messages_["MS_InfoSameFile"]
                             : problem == TargetProblem::NotRegularFile
                                 ? messages_["MS_InfoNotFile"]
                                 : QString::fromUtf8(e.what());
        dialogs_->ShowError(this, messages_["MS_Error"], text);
    } catch (const std::exception& e) {
        dialogs_->ShowError(this, messages_["MS_Error"], QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs_->ShowError(this, messages_["MS_Error"], messages_["MS_Error"]);
    }
}

// Any caption not listed shows the last process message.
QString TFrmLumaroll::captionText(ProgressCaption caption) const {
    switch (caption) {
    case ProgressCaption::Locating:
        return messages_["MS_Process1"];
    case ProgressCaption::Processing:
        return messages_["MS_Process2"];
    case ProgressCaption::Compressing:
        return messages_["MS_Process3"];
    default:
        return messages_["MS_Process4"];
    }
}

void TFrmLumaroll::ShowProgressPanel(bool showCancel, ProgressCaption caption,
                                     std::int64_t position, std::int64_t total) {
    PanelState->show();
    PanelState->raise();
    UpdateProgress(showCancel, caption, position, total);
}

void TFrmLumaroll::UpdateProgress(bool showCancel, ProgressCaption caption, std::int64_t position,
                                  std::int64_t total) {
    // A total of 0 or less keeps the bar's total.
    if (total > 0) {
        RzProgressBar1->SetTotal(total);
    }
    // A negative position advances the bar by one; for example, from 41 to 42.
    RzProgressBar1->SetPosition(position >= 0 ? position : RzProgressBar1->Position() + 1);
    BtnCancel->setVisible(showCancel);
    LabelWait->setText(captionText(caption));
}

void TFrmLumaroll::ShowProgressDetail(const TProgressReport& report,
                                      std::optional<std::int64_t> secondsLeft) {
    QString detail;
    // The total shown is never below the count done; for example, 105 frames against a total of
    // 100 reads as 105 of 105.
    if (report.framesTotal > 0) {
        detail = messages_["MS_ProgressFrames"]
                     .arg(report.frames)
                     .arg(std::max(report.framesTotal, report.frames));
    }
    if (secondsLeft) {
        // The time left is joined with three spaces when a frame count comes first.
        detail += (detail.isEmpty() ? "" : "   ") + messages_["MS_ProgressLeft"].arg(*secondsLeft);
    }
    LabelProgress->setText(detail);
}

void TFrmLumaroll::HideProgressPanel() {
    PanelState->hide();
    LabelProgress->clear();
}

void TFrmLumaroll::BtnCancelClick() {
    // Only a Yes cancels; otherwise the save keeps running.
    if (dialogs_->AskYesNo(this, messages_["MS_Info"], messages_["MS_InfoCancel"])) {
        CancelSave();
    }
}

} // namespace lumaroll
