/*
 * Runs the watermark dialog over a layer view whose layer 0 is the GIF frame, or a black picture
 * of the GIF size, and whose layer 1 is the watermark when there is one. A picture comes from the
 * file loader or from the text editor callback. Both keep the unscaled picture in FSourcePicture,
 * pick a start place with StartInside, put it on layer 1 with PlaceWatermark, then copy its size
 * into the size edits with SyncSizeEdits. The size edits rescale from FSourcePicture and the
 * position edits move layer 1. FUpdatingSize keeps SyncSizeEdits's own edits from acting, and
 * RunWatermarkDialog reads layer 1 and the position edits back on OK.
 */
#include "app/dialogs/FrmWaterMark.h"

#include "app/dialogs/Pictures.h"
#include "app/dialogs/UserDialogs.h"
#include "app/frame/ScreenPlace.h"
#include "app/settings/LanguageSection.h"
#include "convert/jobs/PreviewFrame.h"
#include "convert/options/Defaults.h"
#include "convert/prepare/WatermarkOverlay.h"
#include "picture/WatermarkPicture.h"
#include "widgets/Controls.h"
#include "widgets/LayerView.h"

#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QWidget>
#include <algorithm>

namespace lumaroll {

// PNG is always listed first. Each other format joins only when QImageReader reports it, so the
// first filter names only patterns this Qt can read; without a WebP plugin, for example, *.webp is
// simply absent.
QString WatermarkPictureFilter() {
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList patterns = {"*.png"};
    for (const char* format : {"jpg", "jpeg", "bmp", "webp", "gif", "tif", "tiff"}) {
        if (readable.contains(format)) {
            patterns << QString("*.") + format;
        }
    }
    return "Pictures (" + patterns.join(' ') + ");;PNG (*.png);;All Files (*)";
}

TFrmWaterMark::TFrmWaterMark(QWidget* parent, TUserDialogs& dialogs, const TMessages& messages,
                             const TWatermarkDialogSetup& setup)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      dialogs_(dialogs), messages_(messages), textEditor_(setup.textEditor) {
    setObjectName("FrmWaterMark");
    setWindowTitle(setup.caption);
    // The fixed size matches the absolute geometries that buildControls gives every control.
    setFixedSize(640, 440);
    setStyleSheet("QDialog#FrmWaterMark { background: rgb(224, 232, 241); }"
                  "QLabel { color: rgb(19, 119, 189); }");
    buildControls();
    ApplyWindowLanguage(this, setup.packFile, setup.language);
    if (parent != nullptr) {
        ScreenPlace::CentreOn(this, parent);
    }
}

void TFrmWaterMark::buildControls() {
    VectWM = new LayerView(this, "VectWM");
    VectWM->setGeometry(8, 8, 480, 384);

    LabelSize = MakeLabel(this, "LabelSize", "Size", {500, 12, 130, 18});
    LabelWidth = MakeLabel(this, "LabelWidth", "Width", {500, 38, 50, 22});
    SpinEditWidth = MakeSpinBox(this, "SpinEditWidth", 1, 500, 10, 100, {552, 38, 78, 22});
    LabelHeight = MakeLabel(this, "LabelHeight", "Height", {500, 66, 50, 22});
    SpinEditHeight = MakeSpinBox(this, "SpinEditHeight", 1, 500, 10, 100, {552, 66, 78, 22});
    LabelPos = MakeLabel(this, "LabelPos", "Position", {500, 104, 130, 18});
    Label1 = MakeLabel(this, "Label1", "X", {500, 130, 50, 22});
    // The position range runs below zero, so a watermark may hang partly off the frame's left or
    // top edge.
    SpinWMx =
        MakeSpinBox(this, "SpinWMx", -kWatermarkPosMax, kWatermarkPosMax, 5, 0, {552, 130, 78, 22});
    Label2 = MakeLabel(this, "Label2", "Y", {500, 158, 50, 22});
    SpinWMy =
        MakeSpinBox(this, "SpinWMy", -kWatermarkPosMax, kWatermarkPosMax, 5, 0, {552, 158, 78, 22});

    BtnLoadImage = MakeButton(this, "BtnLoadImage", "Load image", {8, 402, 110, 28});
    BtnText = MakeButton(this, "BtnText", "Text watermark", {124, 402, 150, 28});
    BtnClear = MakeButton(this, "BtnClear", "Remove", {280, 402, 90, 28});
    BtnOk = MakeButton(this, "BtnOk", "OK", {452, 402, 86, 28});
    BtnCancel = MakeButton(this, "BtnCancel", "Cancel", {544, 402, 86, 28});
    BtnOk->setDefault(true);

    connect(BtnLoadImage, &QPushButton::clicked, this, &TFrmWaterMark::BtnLoadImageClick);
    connect(BtnText, &QPushButton::clicked, this, &TFrmWaterMark::BtnTextClick);
    connect(BtnClear, &QPushButton::clicked, this, &TFrmWaterMark::BtnClearClick);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both size edits share one handler, because SizeChange reads both values whichever one
    // changed.
    for (QSpinBox* size : {SpinEditWidth, SpinEditHeight}) {
        connect(size, &QSpinBox::valueChanged, this, &TFrmWaterMark::SizeChange);
    }
    for (QSpinBox* place : {SpinWMx, SpinWMy}) {
        connect(place, &QSpinBox::valueChanged, this, &TFrmWaterMark::PositionChange);
    }
}

// Layer 0 is the frame, so a second layer is what marks a watermark as present.
bool TFrmWaterMark::HasWatermark() const {
    return VectWM->LayerCount() > 1;
}

QImage TFrmWaterMark::Result() const {
    return HasWatermark() ? VectWM->LayerPicture(1) : QImage();
}

void TFrmWaterMark::PlaceWatermark(const QImage& picture) {
    // With no layers yet, a 1x1 placeholder fills layer 0 so the watermark lands on index 1 and
    // HasWatermark sees it.
    if (VectWM->LayerCount() == 0) {
        VectWM->SetLayerPicture(0, QImage(1, 1, QImage::Format_RGB32));
    }
    VectWM->SetLayerPicture(1, picture);
    // The display size is set to the picture's own size, so the watermark is shown unscaled.
    VectWM->SetLayerDisplaySize(1, picture.size());
    VectWM->SetLayerPosition(1, QPoint(SpinWMx->value(), SpinWMy->value()));
}

// Without a frame there is nothing to measure against, so the edits are left as they are.
void TFrmWaterMark::StartInside(QSize picture) {
    if (VectWM->LayerCount() == 0) {
        return;
    }
    const QRect frame(QPoint(0, 0), VectWM->LayerPicture(0).size());
    const QRect here(QPoint(SpinWMx->value(), SpinWMy->value()), picture);
    // Worked example: on a 480x270 frame, a 100x50 picture at (400, 10) reaches x 499 and is not
    // contained. It is moved to ((480-100)/2, (270-50)/2) = (190, 110). A picture 600 wide gives
    // -60, which max turns into 0.
    if (frame.contains(here)) {
        return; // where the last one was, and whole on the frame
    }
    // Centred, its top-left corner never off the frame.
    SpinWMx->setValue(std::max((frame.width() - picture.width()) / 2, 0));
    SpinWMy->setValue(std::max((frame.height() - picture.height()) / 2, 0));
}

void TFrmWaterMark::SyncSizeEdits() {
    if (!HasWatermark()) {
        return;
    }
    // The flag stops SizeChange and PositionChange while the width is set before the height, so
    // nothing is rescaled to a half-updated size.
    FUpdatingSize = true;
    const QSize size = VectWM->LayerPicture(1).size();
    const bool clipped =
        size.width() > SpinEditWidth->maximum() || size.height() > SpinEditHeight->maximum();
    SpinEditWidth->setValue(std::min(size.width(), SpinEditWidth->maximum()));
    SpinEditHeight->setValue(std::min(size.height(), SpinEditHeight->maximum()));
    FUpdatingSize = false;
    // Layer 1 already has the picture's size unless an edit was clipped. Example: with a width
    // maximum of 500, an 800x300 picture shows 500 and is rescaled here to 500x300, so the layer
    // matches the edits.
    if (clipped) {
        SizeChange();
    }
}

void TFrmWaterMark::SizeChange() {
    // Without FSourcePicture there is nothing to scale from; this is the state after removal.
    if (FUpdatingSize || !HasWatermark() || FSourcePicture.isNull()) {
        return;
    }
    // Always from the picture as loaded, so repeated resizes stay sharp.
    const QImage resized = FSourcePicture
                               .scaled(SpinEditWidth->value(), SpinEditHeight->value(),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGBA8888);
    VectWM->SetLayerPicture(1, resized);
    VectWM->SetLayerDisplaySize(1, resized.size());
}

void TFrmWaterMark::PositionChange() {
    if (FUpdatingSize || !HasWatermark()) {
        return;
    }
    VectWM->SetLayerPosition(1, QPoint(SpinWMx->value(), SpinWMy->value()));
}

void TFrmWaterMark::BtnLoadImageClick() {
    const QString file =
        dialogs_.OpenPictureFile(this, BtnLoadImage->text(), WatermarkPictureFilter());
    // An empty name means the open dialog was cancelled.
    if (file.isEmpty()) {
        return;
    }
    FileProblem problem = FileProblem::None;
    const QImage picture = ReadWatermarkPicture(file, &problem);
    if (picture.isNull()) {
        // A failure not named here, or a null picture with no problem reported, falls back to the
        // general file error message.
        const char* key = problem == FileProblem::NotRegular   ? "MS_FileNotRegular"
                          : problem == FileProblem::Missing    ? "MS_FileMissing"
                          : problem == FileProblem::Unreadable ? "MS_FileNoPermission"
                                                               : "MS_InfoFileErr";
        dialogs_.ShowError(this, messages_["MS_Error"], messages_[key] + "\n" + file);
        return;
    }
    FSourcePicture = picture;
    StartInside(FSourcePicture.size());
    PlaceWatermark(FSourcePicture);
    SyncSizeEdits();
}

void TFrmWaterMark::BtnTextClick() {
    // With no text editor supplied, or no frame layer to size it by, the button does nothing.
    if (!textEditor_ || VectWM->LayerCount() == 0) {
        return;
    }
    const QSize frame = VectWM->LayerPicture(0).size();
    // FSourcePicture is handed over by reference and is used only when the editor returns true.
    // The frame size passed is the GIF's size, taken from layer 0.
    if (textEditor_(this, BtnText->text(), frame.width(), frame.height(), FSourcePicture)) {
        StartInside(FSourcePicture.size());
        PlaceWatermark(FSourcePicture);
        SyncSizeEdits();
    }
}

void TFrmWaterMark::BtnClearClick() {
    if (!HasWatermark()) {
        return;
    }
    if (dialogs_.AskYesNo(this, messages_["MS_Info"], messages_["MS_InfoDelete"])) {
        // Every layer from 1 up is removed. Clearing FSourcePicture keeps later size edits from
        // bringing the old picture back.
        VectWM->RemoveLayersFrom(1);
        FSourcePicture = QImage();
    }
}

std::optional<TWatermarkChoice> RunWatermarkDialog(QWidget* parent, TUserDialogs& dialogs,
                                                   const TMessages& messages,
                                                   const TWatermarkDialogSetup& setup,
                                                   const TWatermarkChoice& current) {
    TFrmWaterMark dialog(parent, dialogs, messages, setup);
    // Layer 0: the frame as the GIF sizes and cuts it, before its colours are reduced.
    if (setup.frame != nullptr && setup.frame->width > 0 && setup.frame->height > 0) {
        dialog.VectWM->SetLayerPicture(0, ToQImage(SizedFrame(*setup.frame, setup.size)));
    } else {
        QImage blank(setup.size.width, setup.size.height, QImage::Format_RGB32);
        blank.fill(Qt::black);
        dialog.VectWM->SetLayerPicture(0, blank);
    }
    // StartInside is not called here, so a saved place is kept even when the watermark lies partly
    // off the frame.
    if (WatermarkPresent(current.picture)) {
        dialog.FSourcePicture = ToQImage(current.picture);
        dialog.PlaceWatermark(dialog.FSourcePicture);
        dialog.SyncSizeEdits();
    }
    // These are set after PlaceWatermark, so their valueChanged moves layer 1 from the edits'
    // initial values to the saved place.
    dialog.SpinWMx->setValue(current.x);
    dialog.SpinWMy->setValue(current.y);
    if (dialogs.RunModal(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    // A removed watermark comes back as an empty RgbaImage, while the position edits are returned
    // either way.
    return TWatermarkChoice{.picture =
                                dialog.HasWatermark() ? ToRgbaImage(dialog.Result()) : RgbaImage{},
                            .x = dialog.SpinWMx->value(),
                            .y = dialog.SpinWMy->value()};
}

} // namespace lumaroll
