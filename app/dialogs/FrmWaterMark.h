#pragma once

#include "app/settings/Messages.h"
#include "convert/prepare/RgbImage.h"
#include "convert/prepare/SizeRule.h"
#include "video/BgraImage.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace lumaroll {

class LayerView;
class TUserDialogs;

// Makes a text watermark: caption, the GIF frame's width and height, and the
// picture, replaced on true.
using TTextWatermarkEditor = std::function<bool(QWidget* parent, const QString& caption, int width,
                                                int height, QImage& picture)>;

// What the watermark dialog needs besides the watermark itself.
struct TWatermarkDialogSetup {
    QString caption;
    const BgraImage* frame = nullptr; // the frame on show
    TSizeOptions size;                // the GIF size options (after the size rule)
    QString packFile;                 // the language pack in force; "" for the built-in texts
    QString language;
    TTextWatermarkEditor textEditor; // none: the Text watermark button does nothing
};

// The watermark dialog: the GIF frame with the watermark over it; the user
// loads a picture (or makes one from text), sizes and places it with the
// edits, or removes it.
class TFrmWaterMark : public QDialog {
    Q_OBJECT
public:
    TFrmWaterMark(QWidget* parent, TUserDialogs& dialogs, const TMessages& messages,
                  const TWatermarkDialogSetup& setup);

    // Puts the picture on layer 1 (adding it) at the position edits' place.
    void PlaceWatermark(const QImage& picture);
    // The size edits from layer 1's size, each clipped to its maximum.
    void SyncSizeEdits();
    // A new picture keeps the last place where it lies whole on the frame
    // there, else it starts centred on it.
    void StartInside(QSize picture);
    void BtnLoadImageClick();
    void BtnTextClick();
    void BtnClearClick();

    // The watermark the dialog hands back: layer 1's picture, or none.
    QImage Result() const;
    bool HasWatermark() const;

    LayerView* VectWM = nullptr;
    QPushButton* BtnLoadImage = nullptr;
    QPushButton* BtnText = nullptr;
    QPushButton* BtnClear = nullptr;
    QLabel* LabelSize = nullptr;
    QLabel* LabelWidth = nullptr;
    QSpinBox* SpinEditWidth = nullptr;
    QLabel* LabelHeight = nullptr;
    QSpinBox* SpinEditHeight = nullptr;
    QLabel* LabelPos = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* SpinWMx = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* SpinWMy = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

    QImage FSourcePicture; // the watermark as loaded or made; every resize starts from it

private:
    void buildControls();
    void SizeChange();
    void PositionChange();

    TUserDialogs& dialogs_;
    const TMessages& messages_;
    TTextWatermarkEditor textEditor_;
    bool FUpdatingSize = false;
};

// A watermark and its place: the top-left corner in GIF pixels.
struct TWatermarkChoice {
    RgbaImage picture; // empty: no watermark
    int x = 0;
    int y = 0;
};

// Runs the dialog over the current watermark and its place; on OK the new
// ones (an empty picture when removed), nothing when cancelled.
std::optional<TWatermarkChoice> RunWatermarkDialog(QWidget* parent, TUserDialogs& dialogs,
                                                   const TMessages& messages,
                                                   const TWatermarkDialogSetup& setup,
                                                   const TWatermarkChoice& current);

// The open-picture dialog's filter: PNG first, then the other formats this
// machine's Qt reads.
QString WatermarkPictureFilter();

} // namespace lumaroll
