// The preview window and the watermark dialog, as the main window opens and
// feeds them.
#include "FrmLumaroll.h"
#include "FrmPreveiw.h"
#include "FrmTextWatermark.h"
#include "FrmWaterMark.h"
#include "widgets/BitmapButton.h"

#include <QComboBox>
#include <QLabel>
#include <cmath>

namespace lumaroll {

// The editor the watermark dialog calls for a text watermark. It reads the language and the pack
// when it runs, not when it is installed, and it keeps its work file as Temp/w.tmp under the
// settings folder.
void TFrmLumaroll::useTextWatermarkEditor() {
    TextWatermarkEditor = [this](QWidget* parent, const QString& caption, int width, int height,
                                 QImage& picture) {
        return RunTextWatermarkEditor(parent, *dialogs_, caption, width, height, picture,
                                      paths_.SettingsDir + "Temp/w.tmp", CurrentPackFile(),
                                      currentLanguage_);
    };
}

QString TFrmLumaroll::CurrentPackFile() const {
    // No language chosen gives an empty path, which the windows take as their built-in texts.
    return currentLanguage_.isEmpty() ? QString() : paths_.LanguagesDir + currentLanguage_ + ".isl";
}

TPreviewOptions TFrmLumaroll::previewOptions() const {
    return {.size = sizeOptions(), .wmX = FWMPosX, .wmY = FWMPosY, .colors = colorCount()};
}

void TFrmLumaroll::RenderPreviewNow() {
    // FLoading is set while controls are filled in a batch; SpinEditScaleChange renders once after
    // clearing it.
    if (!FLoading) {
        RenderPreview(previewOptions());
    }
}

void TFrmLumaroll::BtnPreviewClick() {
    // There is no preview while a conversion runs or when no video is open.
    if (FConverting || !decoder_.IsOpen()) {
        return;
    }
    const QRect frame = frameGeometry();
    // The window opens 6 pixels to the right of the main window's frame and 36 pixels below its
    // top; for a frame at left 100, width 800, it starts at x 906.
    ShowPreview(
        {.caption = BtnPreview->text(),
         .topLeft = QPoint(frame.left() + frame.width() + 6, frame.top() + 36),
         .packFile = CurrentPackFile(),
         .language = currentLanguage_,
         .onRefresh = [this] { BtnPreviewClick(); },
         .result = {
             .request = [this] { return jobRequest(); },
             .saveBytes = [this](const std::vector<std::uint8_t>& bytes) { SaveGifBytes(bytes); },
             .showFrame = {},
             .maxSizeMB = FMaxSizeKB / 1000.0,
             .maxSizeChanged =
                 [this](double megabytes) {
                     // The limit is kept in kilobytes of 1000 bytes, rounded to the nearest: 1.5
                     // MB gives 1500.
                     FMaxSizeKB = static_cast<int>(std::lround(megabytes * 1000));
                 },
             .lossy = FLossy,
             .lossyChanged =
                 [this](int level) {
                     FLossy = level;
                     // A new lossy level changes the GIF frame, so the preview is rendered again.
                     RenderPreviewNow();
                 }}},
        FFrameBitmap, watermark_, previewOptions());
}

void TFrmLumaroll::BtnWMClick() {
    if (FConverting || !decoder_.IsOpen()) {
        return;
    }
    // Playback stops so the frame handed to the dialog stays put while it is open.
    StopPlayback();
    // The dialog edits copies. The watermark and its place change only when it returns true.
    RgbaImage picture = watermark_;
    int x = FWMPosX;
    int y = FWMPosY;
    const TWatermarkDialogSetup setup{.caption = BtnWM->text(),
                                      .frame = &FFrameBitmap,
                                      .size = sizeOptions(),
                                      .packFile = CurrentPackFile(),
                                      .language = currentLanguage_,
                                      .textEditor = TextWatermarkEditor};
    if (!RunWatermarkDialog(this, *dialogs_, messages_, setup, picture, x, y)) {
        return;
    }
    SetWatermark(picture, x, y);
    RenderPreviewNow();
}

} // namespace lumaroll
