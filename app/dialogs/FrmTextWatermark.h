#pragma once

#include "app/dialogs/TextObject.h"

#include <QColor>
#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace lumaroll {

class LayerView;
class TUserDialogs;

// The text watermark editor: a background of its own size, colour and
// transparency, and any number of text objects placed, typed and styled on
// it. OK renders them into a picture with alpha; the workspace is kept in a
// file and comes back the next time.
class TFrmTextWatermark : public QDialog {
    Q_OBJECT
public:
    TFrmTextWatermark(QWidget* parent, TUserDialogs& dialogs, QString workspaceFile);
    ~TFrmTextWatermark() override;

    void NewWorkspace(int width, int height);
    // Moves a caption too wide for its place to the left edge.
    void FitLabels();
    // False when the file is missing, unreadable, broken or of another version.
    bool LoadWorkspace();
    void SyncControls();
    void PrepareNewText();
    void ApplyToolbarSetting(TextObject& object, int tag);
    // Renders background and texts; false when there is nothing to render.
    bool RenderTextPicture(QImage& picture);

    // Handlers.
    void BtnAddClick();
    void ImageEnVect1SelectObject();
    void FontComboBoxNameChange(int tag);
    // A size or transparency edit changed: the workspace at size, with the
    // transparency the edit shows.
    void SpinEditWidthChange(QSize size);
    void PanelColorClick();
    void BtnFitClick();
    void BtnRealClick();
    void BtnZoomInClick();
    void BtnZoomOutClick();
    void BtnOkClick();
    // Places a new text object at a picture point (a click in add mode).
    TextObject* PlaceText(QPointF at);

    QList<TextObject*> Texts() const;
    QList<TextObject*> SelectedTexts() const;
    QColor BackColor() const { return backColor_; }

    QLabel* LabelInfo1 = nullptr;
    QLabel* LabelInfo2 = nullptr;
    QLabel* LabelInfo3 = nullptr;
    QPushButton* BtnAdd = nullptr;
    QLabel* LabelWidth = nullptr;
    QSpinBox* SpinEditWidth = nullptr;
    QLabel* LabelHeight = nullptr;
    QSpinBox* SpinEditHeight = nullptr;
    QLabel* LabelTransp = nullptr;
    QSpinBox* SpinEditTran = nullptr;
    QLabel* LabelBkColor = nullptr;
    QPushButton* PanelColor = nullptr;
    QFontComboBox* FontComboBoxName = nullptr;
    QSpinBox* SpinEditFontSize = nullptr;
    QComboBox* ColorComboBoxFont = nullptr;
    QPushButton* BtnBold = nullptr;
    QPushButton* BtnItalic = nullptr;
    QPushButton* BtnfsUnderline = nullptr;
    QSpinBox* SpinEditAngle = nullptr;
    QCheckBox* CheckBoxShadow = nullptr;
    LayerView* ImageEnVect1 = nullptr;
    QPushButton* BtnFit = nullptr;
    QPushButton* BtnReal = nullptr;
    QPushButton* BtnZoomIn = nullptr;
    QPushButton* BtnZoomOut = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void FormCreate();
    // Layer 0: a picture of the size in the back colour, at the transparency.
    void setBackground(QSize size, int transparency);
    // The back colour again at size, with the transparency the edit shows.
    void fillBackground(QSize size);
    int infoExtra_ = 0; // how far the wrapped instructions moved the rest down
    // The workspace's present size (it may be larger than the edits show).
    QSize workspaceSize() const;
    void setFontColor(const QColor& color);
    QColor fontColor() const;
    TextObject::Style toolbarStyle() const;
    bool ImageEnVect1KeyDown(int key);

    TUserDialogs& dialogs_;
    QString workspaceFile_;
    QColor backColor_ = Qt::white;
    bool FUpdating = false;
    TextObject::Style next_; // what PrepareNewText gives the next object
};

// Runs the editor (a new workspace of width x height unless the workspace
// file holds one); on OK with something to render, picture receives it and
// the result is true. packFile/language: the interface language.
bool RunTextWatermarkEditor(QWidget* parent, TUserDialogs& dialogs, const QString& caption,
                            int width, int height, QImage& picture, const QString& workspaceFile,
                            const QString& packFile, const QString& language);

} // namespace lumaroll
