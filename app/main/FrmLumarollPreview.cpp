// The preview window and the watermark dialog, as the main window opens and
// feeds them.
#include "app/dialogs/FrmPreveiw.h"
#include "app/dialogs/FrmTextWatermark.h"
#include "app/dialogs/FrmWaterMark.h"
#include "app/main/FrmLumaroll.h"
#include "convert/options/Defaults.h"
#include "widgets/BitmapButton.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace lumaroll {

// CurrentPackFile and currentLanguage_ are read each time the editor runs, so a language chosen
// after this setup still applies.
void TFrmLumaroll::useTextWatermarkEditor() {
    TextWatermarkEditor = [this](QWidget* parent, const QString& caption, int width, int height,
                                 QImage& picture) {
        return RunTextWatermarkEditor(parent, *dialogs_, caption, width, height, picture,
                                      paths_.SettingsDir + "Temp/w.tmp", CurrentPackFile(),
                                      currentLanguage_);
    };
}

QString TFrmLumaroll::CurrentPackFile() const {
    // With no language chosen the pack path is empty.
    return currentLanguage_.isEmpty() ? QString() : paths_.LanguagesDir + currentLanguage_ + ".isl";
}

TFrmPreveiw* TFrmLumaroll::Preview() const {
    // A closed window renders nothing more, even before it is deleted.
    return preview_ && preview_->isVisible() ? preview_.data() : nullptr;
}

void TFrmLumaroll::ClosePreview() {
    if (preview_) {
        preview_->close();
        delete preview_.data();
    }
}

void TFrmLumaroll::RenderPreviewNow() {
    // Nothing renders while FLoading is set or while no preview is open.
    if (TFrmPreveiw* preview = Preview(); preview != nullptr && !FLoading) {
        preview->Render(Job());
    }
}

// Does nothing while Busy or with no video open. An open preview is only rendered again, and
// onRefresh calls this method, so a refresh always takes that branch.
void TFrmLumaroll::BtnPreviewClick() {
    if (Busy() || !player_.IsOpen()) {
        return;
    }
    if (TFrmPreveiw* open = Preview()) {
        open->Render(Job());
        return;
    }
    const TPreviewWindowSetup setup{
        .caption = BtnPreview->text(),
        .besideOf = VisibleGeometry(),
        .packFile = CurrentPackFile(),
        .language = currentLanguage_,
        .onRefresh = [this] { BtnPreviewClick(); },
        .watermarkMoved =
            [this](int x, int y) {
                // A drag in the preview is ignored while Busy; the new place is normalised before
                // it is shown in the controls and rendered.
                if (Busy()) {
                    return;
                }
                job_.FWMPosX = x;
                job_.FWMPosY = y;
                job_.Normalize();
                ShowJob();
                RenderPreviewNow();
            },
        .result = {.request = [this] { return jobRequest(); },
                   .saveBytes =
                       [this](const std::vector<std::uint8_t>& bytes) { SaveGifBytes(bytes); },
                   .showFrame = {},
                   .maxBytes = job_.maxBytes,
                   .maxBytesChanged = [this](std::int64_t bytes) { job_.maxBytes = bytes; },
                   .lossy = job_.lossy,
                   .lossyChanged =
                       [this](int level) {
                           job_.lossy = level;
                           RenderPreviewNow();
                       }}};
    // Removes a window that is hidden but not yet deleted, which Preview() no longer reports.
    ClosePreview(); // one being closed
    // The new window starts from the picture now on show.
    preview_ = new TFrmPreveiw(FFrameBitmap, setup, this);
    preview_->Render(Job());
    preview_->show();
}

// Does nothing while Busy or with no video open. The dialog starts from the current watermark and
// its place; an empty choice leaves both unchanged.
void TFrmLumaroll::BtnWMClick() {
    if (Busy() || !player_.IsOpen()) {
        return;
    }
    StopPlayback();
    const TWatermarkDialogSetup setup{.caption = BtnWM->text(),
                                      .frame = &FFrameBitmap,
                                      .size = job_.size,
                                      .packFile = CurrentPackFile(),
                                      .language = currentLanguage_,
                                      .textEditor = TextWatermarkEditor};
    const auto choice = RunWatermarkDialog(this, *dialogs_, messages_, setup,
                                           {Watermark(), job_.FWMPosX, job_.FWMPosY});
    if (!choice) {
        return;
    }
    SetWatermark(choice->picture, choice->x, choice->y);
    RenderPreviewNow();
}

} // namespace lumaroll
