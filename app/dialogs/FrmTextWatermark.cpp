/*
 * Runs a modal editor in which texts are laid over a plain background to make a text watermark,
 * and turns the result into an RGBA picture. The background is layer 0 of the LayerView: a solid
 * colour at a size and transparency set by the spin edits. Texts are TextObject items in that
 * view's scene, placed by pressing "Add text" and then clicking. The toolbar changes the selected
 * texts and also sets the style of the next new one. FUpdating is raised whenever the code itself
 * sets controls, so the change handlers ignore those changes. RunTextWatermarkEditor calls the
 * steps in their required order: language and FitLabels, then load or new workspace, run, and on
 * OK save the workspace as JSON and render.
 */
#include "app/dialogs/FrmTextWatermark.h"

#include "app/dialogs/UserDialogs.h"
#include "app/frame/ScreenPlace.h"
#include "app/settings/LanguageSection.h"
#include "convert/input/RegularFile.h"
#include "convert/output/AtomicFile.h"
#include "widgets/Controls.h"
#include "widgets/LayerView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <memory>

namespace lumaroll {

namespace {

// The colour list's colours (the standard sixteen).
const std::pair<const char*, QColor> kFontColors[] = {
    {"Black", QColor(0, 0, 0)},        {"Maroon", QColor(128, 0, 0)},
    {"Green", QColor(0, 128, 0)},      {"Olive", QColor(128, 128, 0)},
    {"Navy", QColor(0, 0, 128)},       {"Purple", QColor(128, 0, 128)},
    {"Teal", QColor(0, 128, 128)},     {"Gray", QColor(128, 128, 128)},
    {"Silver", QColor(192, 192, 192)}, {"Red", QColor(255, 0, 0)},
    {"Lime", QColor(0, 255, 0)},       {"Yellow", QColor(255, 255, 0)},
    {"Blue", QColor(0, 0, 255)},       {"Fuchsia", QColor(255, 0, 255)},
    {"Aqua", QColor(0, 255, 255)},     {"White", QColor(255, 255, 255)},
};

// The swatch is a button whose style-sheet background shows the colour; it is repainted wherever
// backColor_ changes.
void paintSwatch(QPushButton* swatch, const QColor& color) {
    swatch->setStyleSheet(
        QString("QPushButton { background: %1; border: 1px solid #9fbfdc; }").arg(color.name()));
}

} // namespace

// A tool window with only a title and a close button; the controls must exist before FormCreate
// sets their values.
TFrmTextWatermark::TFrmTextWatermark(QWidget* parent, TUserDialogs& dialogs, QString workspaceFile)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      dialogs_(dialogs), workspaceFile_(std::move(workspaceFile)) {
    setObjectName("FrmTextWatermark");
    // Fixed at first; FitLabels can make it taller later by as much as the wrapped instruction
    // lines need.
    setFixedSize(652, 410);
    // Toggles (Add text, B, I, U) show plainly when they are on.
    setStyleSheet("QDialog#FrmTextWatermark { background: rgb(224, 232, 241); }"
                  "QLabel { color: rgb(19, 119, 189); }"
                  "QPushButton:checked { background: rgb(19, 119, 189); color: white;"
                  " border: 1px solid rgb(10, 80, 140); border-radius: 3px; }");
    buildControls();
    FormCreate();
}

void TFrmTextWatermark::buildControls() {
    LabelInfo1 =
        MakeLabel(this, "LabelInfo1",
                  "Click 'Add Text', and then click on the workspace to add a text object. "
                  "You can add multiple text objects.",
                  {8, 4, 636, 16});
    LabelInfo2 = MakeLabel(this, "LabelInfo2",
                           "Double click a text object in the workspace to edit the text.",
                           {8, 20, 636, 16});
    LabelInfo3 = MakeLabel(this, "LabelInfo3", "Select a text object and set its parameters.",
                           {8, 36, 636, 16});

    BtnAdd = MakeButton(this, "BtnAdd", "Add text", {8, 60, 140, 28}, true);
    LabelWidth = MakeLabel(this, "LabelWidth", "Width", {8, 98, 70, 22});
    SpinEditWidth = MakeSpinBox(this, "SpinEditWidth", 10, 500, 1, 100, {80, 98, 68, 22});
    LabelHeight = MakeLabel(this, "LabelHeight", "Height", {8, 124, 70, 22});
    SpinEditHeight = MakeSpinBox(this, "SpinEditHeight", 10, 500, 1, 50, {80, 124, 68, 22});
    LabelTransp = MakeLabel(this, "LabelTransp", "Transparency", {8, 150, 70, 22});
    // The transparency becomes the background's alpha in RenderTextPicture: 0 leaves it fully
    // clear, 255 fully opaque.
    SpinEditTran = MakeSpinBox(this, "SpinEditTran", 0, 255, 1, 0, {80, 150, 68, 22});
    LabelBkColor = MakeLabel(this, "LabelBkColor", "Back color", {8, 176, 70, 22});
    PanelColor = MakeButton(this, "PanelColor", {}, {80, 176, 68, 22});
    paintSwatch(PanelColor, backColor_);

    FontComboBoxName = new QFontComboBox(this);
    FontComboBoxName->setObjectName("FontComboBoxName");
    FontComboBoxName->setGeometry(160, 60, 130, 24);
    FontComboBoxName->setToolTip("Font name");
    SpinEditFontSize = MakeSpinBox(this, "SpinEditFontSize", 1, 500, 1, 8, {294, 60, 52, 24});
    SpinEditFontSize->setToolTip("Font size");
    ColorComboBoxFont = new QComboBox(this);
    ColorComboBoxFont->setObjectName("ColorComboBoxFont");
    ColorComboBoxFont->setGeometry(350, 60, 64, 24);
    ColorComboBoxFont->setToolTip("Font color");
    // Each item keeps its QColor as item data and its name as tooltip; fontColor and setFontColor
    // find colours by that data.
    for (const auto& [name, color] : kFontColors) {
        QPixmap swatch(14, 14);
        swatch.fill(color);
        ColorComboBoxFont->addItem(QIcon(swatch), {}, color);
        ColorComboBoxFont->setItemData(ColorComboBoxFont->count() - 1, name, Qt::ToolTipRole);
    }
    BtnBold = MakeButton(this, "BtnBold", "B", {418, 60, 26, 24}, true);
    BtnBold->setToolTip("Bold");
    QFont look = BtnBold->font();
    look.setBold(true);
    BtnBold->setFont(look);
    BtnItalic = MakeButton(this, "BtnItalic", "I", {446, 60, 26, 24}, true);
    BtnItalic->setToolTip("Italic");
    look = BtnItalic->font();
    look.setItalic(true);
    BtnItalic->setFont(look);
    BtnfsUnderline = MakeButton(this, "BtnfsUnderline", "U", {474, 60, 26, 24}, true);
    BtnfsUnderline->setToolTip("Underline");
    look = BtnfsUnderline->font();
    look.setUnderline(true);
    BtnfsUnderline->setFont(look);
    // Whole degrees here; toolbarStyle stores tenths in the style (x10).
    SpinEditAngle = MakeSpinBox(this, "SpinEditAngle", -90, 90, 1, 0, {504, 60, 52, 24});
    SpinEditAngle->setToolTip("Rotation angle");
    CheckBoxShadow = new QCheckBox("Shadow", this);
    CheckBoxShadow->setObjectName("CheckBoxShadow");
    CheckBoxShadow->setGeometry(560, 60, 88, 24);

    ImageEnVect1 = new LayerView(this, "ImageEnVect1");
    ImageEnVect1->setGeometry(160, 90, 484, 276);
    ImageEnVect1->setBackgroundBrush(Qt::white);
    ImageEnVect1->setDragMode(QGraphicsView::RubberBandDrag);
    // Presses on the viewport are caught for placing texts; key presses on the view itself are
    // caught for deleting and nudging.
    ImageEnVect1->viewport()->installEventFilter(this);
    ImageEnVect1->installEventFilter(this);

    // One zoom button a row: room for the longer words of the packs.
    BtnFit = MakeButton(this, "BtnFit", "Fit", {8, 212, 140, 24});
    BtnReal = MakeButton(this, "BtnReal", "Real size", {8, 240, 140, 24});
    BtnZoomIn = MakeButton(this, "BtnZoomIn", "Zoom in", {8, 268, 140, 24});
    BtnZoomOut = MakeButton(this, "BtnZoomOut", "Zoom out", {8, 296, 140, 24});
    BtnOk = MakeButton(this, "BtnOk", "OK", {466, 374, 86, 28});
    BtnOk->setDefault(true);
    BtnCancel = MakeButton(this, "BtnCancel", "Cancel", {558, 374, 86, 28});

    connect(BtnAdd, &QPushButton::clicked, this, &TFrmTextWatermark::BtnAddClick);
    connect(PanelColor, &QPushButton::clicked, this, &TFrmTextWatermark::PanelColorClick);
    connect(BtnFit, &QPushButton::clicked, this, &TFrmTextWatermark::BtnFitClick);
    connect(BtnReal, &QPushButton::clicked, this, &TFrmTextWatermark::BtnRealClick);
    connect(BtnZoomIn, &QPushButton::clicked, this, &TFrmTextWatermark::BtnZoomInClick);
    connect(BtnZoomOut, &QPushButton::clicked, this, &TFrmTextWatermark::BtnZoomOutClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmTextWatermark::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each spin edit changes its own part of the workspace; the others keep
    // theirs (a workspace larger than the edits can show keeps its size).
    connect(SpinEditWidth, &QSpinBox::valueChanged, this,
            [this](int width) { SpinEditWidthChange(QSize(width, workspaceSize().height())); });
    // Both size edits go through SpinEditWidthChange, each taking the other dimension from the
    // workspace as it is now.
    connect(SpinEditHeight, &QSpinBox::valueChanged, this,
            [this](int height) { SpinEditWidthChange(QSize(workspaceSize().width(), height)); });
    connect(SpinEditTran, &QSpinBox::valueChanged, this,
            [this] { SpinEditWidthChange(workspaceSize()); });
    // The toolbar: each control's tag names the setting it changes.
    connect(FontComboBoxName, &QFontComboBox::currentFontChanged, this,
            [this] { FontComboBoxNameChange(0); });
    // Tags 0 to 5 are the cases of ApplyToolbarSetting.
    connect(SpinEditFontSize, &QSpinBox::valueChanged, this, [this] { FontComboBoxNameChange(1); });
    connect(ColorComboBoxFont, &QComboBox::currentIndexChanged, this,
            [this] { FontComboBoxNameChange(2); });
    for (QPushButton* style : {BtnBold, BtnItalic, BtnfsUnderline}) {
        connect(style, &QPushButton::toggled, this, [this] { FontComboBoxNameChange(3); });
    }
    connect(SpinEditAngle, &QSpinBox::valueChanged, this, [this] { FontComboBoxNameChange(4); });
    connect(CheckBoxShadow, &QCheckBox::toggled, this, [this] { FontComboBoxNameChange(5); });
    // A change of selection loads the toolbar from the selected text.
    connect(ImageEnVect1->scene(), &QGraphicsScene::selectionChanged, this,
            &TFrmTextWatermark::ImageEnVect1SelectObject);
}

TFrmTextWatermark::~TFrmTextWatermark() {
    // The controls and the workspace go after this part of the editor: what
    // they signal on their way out (a selection that empties) must not reach it.
    for (QObject* child : findChildren<QObject*>()) {
        disconnect(child, nullptr, this, nullptr);
    }
}

// Example: a caption 80 pixels wide gets width 82 and moves to x = 2; one 50 wide keeps width 70
// and its place.
void TFrmTextWatermark::FitLabels() {
    // A caption wider than 67 pixels starts at the left edge instead.
    for (QLabel* wide : {LabelBkColor, LabelTransp}) {
        const int width = wide->fontMetrics().horizontalAdvance(wide->text());
        wide->resize(std::max(width + 2, 70), wide->height());
        if (width > 67) {
            wide->move(2, wide->y());
        }
    }
    // The instruction lines wrap where a pack's words are longer than the
    // window is wide; everything below them moves down by as much, and the
    // window grows.
    constexpr int kInfoTop = 4;
    constexpr int kInfoBottom = 52;
    int y = kInfoTop;
    for (QLabel* line : {LabelInfo1, LabelInfo2, LabelInfo3}) {
        line->setWordWrap(true);
        const int height = std::max(16, line->heightForWidth(line->width()));
        line->setGeometry(line->x(), y, line->width(), height);
        y += height;
    }
    // Three one-line captions end at y = 4 + 3 x 16 = 52, so extra is 0; if the first wraps to 32
    // pixels, y is 68 and extra is 16.
    const int extra = std::max(y - kInfoBottom, 0);
    // infoExtra_ holds the shift already made, so a second call moves the other children and grows
    // the window only by the difference.
    if (extra != infoExtra_) {
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != LabelInfo1 && w != LabelInfo2 && w != LabelInfo3) {
                w->move(w->x(), w->y() + extra - infoExtra_);
            }
        }
        setFixedSize(width(), height() + extra - infoExtra_);
        infoExtra_ = extra;
    }
}

void TFrmTextWatermark::FormCreate() {
    // With FUpdating raised, these settings reach no selected text; the next text's style is taken
    // later, when "Add text" is pressed.
    FUpdating = true;
    BtnAdd->setChecked(false);
    // The toolbar starts from the editor's own font and the window-text colour.
    const QFont own = font();
    FontComboBoxName->setCurrentFont(own);
    // At least 8, so a font with no point size (pointSize gives -1) still starts the edit at a
    // usable value.
    SpinEditFontSize->setValue(std::max(own.pointSize(), 8));
    setFontColor(palette().color(QPalette::WindowText));
    CheckBoxShadow->setChecked(false);
    FUpdating = false;
}

void TFrmTextWatermark::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ImageEnVect1->setFocus();
}

QColor TFrmTextWatermark::fontColor() const {
    return ColorComboBoxFont->currentData().value<QColor>();
}

// A colour not in the list is appended as a new item, so loaded texts can add colours; later
// lookups find that item rather than adding it twice.
void TFrmTextWatermark::setFontColor(const QColor& color) {
    int index = ColorComboBoxFont->findData(color);
    if (index < 0) {
        QPixmap swatch(14, 14);
        swatch.fill(color);
        ColorComboBoxFont->addItem(QIcon(swatch), {}, color);
        index = ColorComboBoxFont->count() - 1;
    }
    ColorComboBoxFont->setCurrentIndex(index);
}

QList<TextObject*> TFrmTextWatermark::Texts() const {
    QList<TextObject*> texts;
    // Only TextObject items are taken, in ascending stacking order, which is the order they are
    // saved in.
    for (QGraphicsItem* item : ImageEnVect1->scene()->items(Qt::AscendingOrder)) {
        if (auto* text = dynamic_cast<TextObject*>(item)) {
            texts << text;
        }
    }
    return texts;
}

QList<TextObject*> TFrmTextWatermark::SelectedTexts() const {
    QList<TextObject*> texts;
    for (QGraphicsItem* item : ImageEnVect1->scene()->selectedItems()) {
        if (auto* text = dynamic_cast<TextObject*>(item)) {
            texts << text;
        }
    }
    return texts;
}

void TFrmTextWatermark::setBackground(QSize size, int transparency) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(backColor_);
    // The display size is set only when layer 0 already exists; the picture itself is always set.
    if (ImageEnVect1->LayerCount() > 0) {
        ImageEnVect1->SetLayerDisplaySize(0, size);
    }
    ImageEnVect1->SetLayerPicture(0, picture);
    ImageEnVect1->SetLayerTransparency(0, transparency);
    paintSwatch(PanelColor, backColor_);
}

QSize TFrmTextWatermark::workspaceSize() const {
    // An empty size while the view has no layer.
    return ImageEnVect1->LayerCount() > 0 ? ImageEnVect1->LayerPicture(0).size() : QSize();
}

void TFrmTextWatermark::fillBackground(QSize size) {
    setBackground(size, SpinEditTran->value());
}

void TFrmTextWatermark::NewWorkspace(int width, int height) {
    // A size the workspace rejects is clamped to 1 to 500 on each side, for example 800 x 0
    // becomes 500 x 1.
    if (!TTextWorkspace::UsableSize(width, height)) {
        width = std::clamp(width, 1, 500);
        height = std::clamp(height, 1, 500);
    }
    FUpdating = true;
    // All texts and every layer above the background go; the background returns to white at
    // transparency 0 and the text colour to black.
    for (TextObject* text : Texts()) {
        delete text;
    }
    ImageEnVect1->RemoveLayersFrom(1);
    backColor_ = Qt::white;
    setFontColor(Qt::black);
    setBackground({width, height}, 0);
    FUpdating = false;
    SyncControls();
}

// Returns false when the file cannot be read within kFileMaxBytes or does not parse; the caller
// then starts a new workspace.
bool TFrmTextWatermark::LoadWorkspace() {
    // A file beyond the workspace's limits is not one this program wrote: a
    // new workspace is started instead.
    std::string bytes;
    if (ReadRegularFile(workspaceFile_.toStdString(),
                        static_cast<std::size_t>(TTextWorkspace::kFileMaxBytes),
                        bytes) != FileProblem::None) {
        return false;
    }
    const std::optional<TTextWorkspace> workspace =
        TTextWorkspace::Parse(QByteArray::fromStdString(bytes));
    if (!workspace) {
        return false;
    }
    // NewWorkspace clears the scene and sets the size first; the file's colour and transparency
    // then replace its defaults.
    NewWorkspace(workspace->size.width(), workspace->size.height());
    backColor_ = workspace->color;
    setBackground(workspace->size, workspace->transparency);
    // What the texts cost to draw is bounded whatever the file holds: past
    // twice the largest picture's worth of inked pixels (a shadow counting
    // once more), the remaining texts are not loaded.
    constexpr double kInkBudget = 2.0 * TTextWorkspace::kPixelsMax;
    const QRectF picture(QPointF(0, 0), QSizeF(workspace->size));
    double inked = 0;
    TextObject* last = nullptr;
    for (const TTextRecord& record : workspace->texts) {
        auto text = std::unique_ptr<TextObject>(TextObject::FromRecord(record));
        const QRectF ink = text->mapRectToScene(text->InkRect()).intersected(picture);
        inked += ink.width() * ink.height() * (record.style.shadow ? 2 : 1);
        // The text that crosses the budget is not added; the unique_ptr destroys it on break.
        if (inked > kInkBudget) {
            qWarning("Lumaroll: the text workspace holds more than can be drawn quickly; "
                     "its last %d texts are left out",
                     static_cast<int>(workspace->texts.size()) -
                         static_cast<int>(&record - workspace->texts.data()));
            break;
        }
        last = text.get();
        ImageEnVect1->scene()->addItem(text.release());
        // Raised above the background layer, as new texts are in PlaceText.
        last->setZValue(10);
    }
    SyncControls();
    if (last != nullptr) {
        // Selecting it emits selectionChanged, which loads the toolbar from this text.
        last->setSelected(true);
    }
    return true;
}

// Reads the workspace back into the controls under FUpdating, so setting the spin edits does not
// refill the background.
void TFrmTextWatermark::SyncControls() {
    FUpdating = true;
    const QSize size = ImageEnVect1->LayerPicture(0).size();
    SpinEditWidth->setValue(size.width());
    SpinEditHeight->setValue(size.height());
    SpinEditTran->setValue(ImageEnVect1->LayerTransparency(0));
    // The colour is read from pixel (1, 1), or (0, 0) on a side only one pixel long, since
    // std::min(1, side - 1) gives 0 there.
    backColor_ = QColor(ImageEnVect1->LayerPicture(0).pixel(std::min(1, size.width() - 1),
                                                            std::min(1, size.height() - 1)));
    paintSwatch(PanelColor, backColor_);
    FUpdating = false;
}

TextObject::Style TFrmTextWatermark::toolbarStyle() const {
    TextObject::Style style;
    style.family = FontComboBoxName->currentFont().family();
    style.size = SpinEditFontSize->value();
    style.color = fontColor();
    style.bold = BtnBold->isChecked();
    style.italic = BtnItalic->isChecked();
    style.underline = BtnfsUnderline->isChecked();
    // Example: 45 degrees is stored as 450; ImageEnVect1SelectObject divides by 10 and rounds, so
    // a stored 455 shows as 46.
    style.rotation = SpinEditAngle->value() * 10;
    style.shadow = CheckBoxShadow->isChecked();
    return style;
}

void TFrmTextWatermark::PrepareNewText() {
    next_ = toolbarStyle();
}

// While checked, the toolbar's style is taken for the next text and rubber-band dragging is off,
// so a press places a text instead of selecting.
void TFrmTextWatermark::BtnAddClick() {
    if (BtnAdd->isChecked()) {
        PrepareNewText();
        ImageEnVect1->viewport()->setCursor(Qt::CrossCursor);
        ImageEnVect1->setDragMode(QGraphicsView::NoDrag);
    } else {
        ImageEnVect1->viewport()->setCursor(Qt::ArrowCursor);
        ImageEnVect1->setDragMode(QGraphicsView::RubberBandDrag);
    }
}

// The style was taken when "Add text" was pressed; toolbar changes made since then also refresh it
// through FontComboBoxNameChange.
TextObject* TFrmTextWatermark::PlaceText(QPointF at) {
    auto* text = new TextObject(next_);
    text->setPos(at);
    text->setZValue(10);
    ImageEnVect1->scene()->addItem(text);
    ImageEnVect1->scene()->clearSelection();
    text->setSelected(true);
    // One object per "Add text"; it is ready for typing.
    BtnAdd->setChecked(false);
    // setChecked emits toggled but not clicked, so the cursor and drag mode are put back by
    // calling the handler here.
    BtnAddClick();
    text->setTextInteractionFlags(Qt::TextEditorInteraction);
    text->setFocus();
    return text;
}

// An empty selection leaves the toolbar as it was; with several selected, only the first one sets
// it.
void TFrmTextWatermark::ImageEnVect1SelectObject() {
    const QList<TextObject*> selected = SelectedTexts();
    if (selected.isEmpty()) {
        return;
    }
    const TextObject::Style& s = selected.first()->TextStyle();
    // Raised so these setters do not write the first text's style back into every selected text.
    FUpdating = true;
    FontComboBoxName->setCurrentFont(QFont(s.family));
    SpinEditFontSize->setValue(s.size);
    setFontColor(s.color);
    BtnBold->setChecked(s.bold);
    BtnItalic->setChecked(s.italic);
    BtnfsUnderline->setChecked(s.underline);
    SpinEditAngle->setValue(static_cast<int>(std::lround(s.rotation / 10.0)));
    CheckBoxShadow->setChecked(s.shadow);
    FUpdating = false;
}

// Only the part named by the tag is copied, so the other settings of texts in a mixed selection
// stay their own; an unknown tag leaves the object untouched.
void TFrmTextWatermark::ApplyToolbarSetting(TextObject& object, int tag) {
    TextObject::Style s = object.TextStyle();
    const TextObject::Style bar = toolbarStyle();
    switch (tag) {
    case 0:
        s.family = bar.family;
        break;
    case 1:
        s.size = bar.size;
        break;
    case 2:
        s.color = bar.color;
        break;
    case 3:
        s.bold = bar.bold;
        s.italic = bar.italic;
        s.underline = bar.underline;
        break;
    case 4:
        s.rotation = bar.rotation;
        break;
    case 5:
        s.shadow = bar.shadow;
        break;
    default:
        return;
    }
    object.SetTextStyle(s);
}

void TFrmTextWatermark::FontComboBoxNameChange(int tag) {
    if (FUpdating) {
        return;
    }
    for (TextObject* text : SelectedTexts()) {
        ApplyToolbarSetting(*text, tag);
    }
    // The toolbar's new state also becomes the style of the next text placed.
    PrepareNewText();
}

// Refills the background at the given size with the current transparency, unless the code itself
// is setting the edits.
void TFrmTextWatermark::SpinEditWidthChange(QSize size) {
    if (!FUpdating) {
        fillBackground(size);
    }
}

void TFrmTextWatermark::PanelColorClick() {
    if (FUpdating) {
        return;
    }
    const QColor chosen = dialogs_.ChooseColor(this, backColor_);
    // An invalid colour, as from a cancelled choice, leaves the background unchanged.
    if (chosen.isValid()) {
        backColor_ = chosen;
        fillBackground(workspaceSize());
    }
}

void TFrmTextWatermark::BtnFitClick() {
    ImageEnVect1->ZoomToFit();
}

void TFrmTextWatermark::BtnRealClick() {
    ImageEnVect1->ZoomRealSize();
}

void TFrmTextWatermark::BtnZoomInClick() {
    ImageEnVect1->ZoomBy(1.2);
}

void TFrmTextWatermark::BtnZoomOutClick() {
    // Not the inverse of Zoom in: in and then out gives 1.2 x 0.8 = 0.96 of the first zoom.
    ImageEnVect1->ZoomBy(0.8);
}

void TFrmTextWatermark::BtnOkClick() {
    // Editing ends before accepting; the selection is cleared as well.
    for (TextObject* text : Texts()) {
        text->EndEditing();
    }
    ImageEnVect1->scene()->clearSelection();
    accept();
}

// Returns true when the key was used, and false lets the view handle it as usual.
bool TFrmTextWatermark::ImageEnVect1KeyDown(int key) {
    QList<TextObject*> selected = SelectedTexts();
    if (selected.isEmpty()) {
        return false;
    }
    for (TextObject* text : selected) {
        // While any selected text is being typed in, keys go to that text.
        if (text->textInteractionFlags() != Qt::NoTextInteraction) {
            return false; // typing in place
        }
    }
    QPointF step;
    switch (key) {
    case Qt::Key_Delete:
        // Deleted back to front; the list was taken before any deletion.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            delete *it;
        }
        return true;
    case Qt::Key_Up:
        // Arrows move the selected texts one scene unit.
        step = {0, -1};
        break;
    case Qt::Key_Down:
        step = {0, 1};
        break;
    case Qt::Key_Left:
        step = {-1, 0};
        break;
    case Qt::Key_Right:
        step = {1, 0};
        break;
    default:
        return false;
    }
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        (*it)->moveBy(step.x(), step.y());
    }
    return true;
}

bool TFrmTextWatermark::eventFilter(QObject* watched, QEvent* event) {
    // Only while "Add text" is checked: the press places a text at the scene point under it and
    // goes no further.
    if (watched == ImageEnVect1->viewport() && event->type() == QEvent::MouseButtonPress &&
        BtnAdd->isChecked()) {
        auto* press = static_cast<QMouseEvent*>(event);
        PlaceText(ImageEnVect1->mapToScene(press->position().toPoint()));
        return true;
    }
    if (watched == ImageEnVect1 && event->type() == QEvent::KeyPress &&
        ImageEnVect1KeyDown(static_cast<QKeyEvent*>(event)->key())) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns false, writing nothing, when there are no texts and the background is fully clear, since
// the picture would be empty.
bool TFrmTextWatermark::RenderTextPicture(QImage& picture) {
    const QList<TextObject*> texts = Texts();
    const int transparency = SpinEditTran->value();
    if (texts.isEmpty() && transparency == 0) {
        return false;
    }
    // The workspace as it is, for the next time.
    const QSize size = ImageEnVect1->LayerPicture(0).size();
    TTextWorkspace workspace{
        .size = size, .color = backColor_, .transparency = transparency, .texts = {}};
    for (const TextObject* text : texts) {
        workspace.texts.push_back(text->Record());
    }
    // The workspace file's folder is created first, so the first save can succeed.
    QDir().mkpath(QFileInfo(workspaceFile_).absolutePath());
    // Replaced whole or not at all, as the settings and the GIF are.
    const QByteArray json = workspace.ToJson();
    try {
        WriteFileWhole(workspaceFile_.toStdString(), {json.begin(), json.end()});
    } catch (const std::exception& e) {
        // The old workspace stays; the watermark itself still reaches the window.
        dialogs_.ShowError(this, windowTitle(), QString::fromUtf8(e.what()));
    }
    // The background in its colour with the chosen transparency, the texts
    // drawn over it into colour and alpha.
    QImage rendered(size, QImage::Format_ARGB32_Premultiplied);
    QColor back = backColor_;
    back.setAlpha(transparency);
    rendered.fill(back);
    // The selection is cleared and layer 0 set to transparency 0 for the render and put back
    // after, so the picture's background is the fill above.
    ImageEnVect1->scene()->clearSelection();
    ImageEnVect1->SetLayerTransparency(0, 0);
    {
        QPainter p(&rendered);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        ImageEnVect1->scene()->render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    }
    ImageEnVect1->SetLayerTransparency(0, transparency);
    picture = rendered.convertToFormat(QImage::Format_RGBA8888);
    return true;
}

// The language is applied before FitLabels, since its captions decide widths and wrapping; false
// on Cancel or when nothing is to be rendered, and picture is set only on true.
bool RunTextWatermarkEditor(QWidget* parent, TUserDialogs& dialogs, const QString& caption,
                            int width, int height, QImage& picture, const QString& workspaceFile,
                            const QString& packFile, const QString& language) {
    TFrmTextWatermark editor(parent, dialogs, workspaceFile);
    editor.setWindowTitle(caption);
    ApplyWindowLanguage(&editor, packFile, language);
    editor.FitLabels();
    if (!editor.LoadWorkspace()) {
        editor.NewWorkspace(width, height);
    }
    if (parent != nullptr) {
        ScreenPlace::CentreOn(&editor, parent);
    }
    if (dialogs.RunModal(editor) != QDialog::Accepted) {
        return false;
    }
    return editor.RenderTextPicture(picture);
}

} // namespace lumaroll
