// The window's controls: names, captions, hints, ranges and places, at the
// window's smallest size of 479 x 660 pixels (the anchors take them from
// there as the window grows).
#include "app/main/FrmLumaroll.h"
#include "convert/options/Defaults.h"
#include "convert/prepare/SizeRule.h"
#include "widgets/BitmapButton.h"
#include "widgets/Controls.h"
#include "widgets/CropOverlay.h"
#include "widgets/Panel.h"
#include "widgets/ProgressBar.h"
#include "widgets/SpinEdit.h"
#include "widgets/TrackBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

namespace lumaroll {

namespace {

// The label comes from MakeLabel. The alignment defaults to left and vertically centred.
QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect place,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    QLabel* l = MakeLabel(parent, name, text, place);
    l->setAlignment(align);
    return l;
}

// The separator is a horizontal-line frame placed at the given rectangle.
QFrame* separator(QWidget* parent, const QString& name, QRect place) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(place);
    return line;
}

// StrongFocus lets the box take focus by both Tab and click.
QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

// The items go in before setCurrentIndex, so the index refers to an existing item. Color, for
// example, starts at index 4, which is "64 color".
QComboBox* comboBox(QWidget* parent, const QString& name, const QStringList& items, int index,
                    QRect place) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(index);
    box->setGeometry(place);
    return box;
}

} // namespace

// The background label spans the whole client area. The top strip is 31 pixels high, and it holds
// the title with a drop shadow, the language flag and caption, and the minimize and close buttons.
// layOutLanguageLabel later moves the flag and caption into the gap between Save and Help.
void TFrmLumaroll::buildTitleBar() {
    ImageBk = label(FormBody, "ImageBk", {}, {0, 0, kClientWidth, kClientHeight});
    // Lowering the background keeps every later widget drawn above it.
    ImageBk->lower();
    LabelFormTop = label(FormBody, "LabelFormTop", {}, {0, 0, kClientWidth, 31});
    LabelTitle = label(FormBody, "LabelTitle", "Lumaroll", {29, 4, 300, 24});
    LabelTitle->setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(LabelTitle);
    shadow->setBlurRadius(3);
    shadow->setOffset(1, 1);
    shadow->setColor(QColor(0, 0, 0, 160));
    LabelTitle->setGraphicsEffect(shadow);
    LabelLanguage = label(FormBody, "LabelLanguage", "Change Language", {270, 46, 100, 18});
    ImageLanguage = label(FormBody, "ImageLanguage", {}, {250, 48, 18, 13});
    // The two system buttons sit at the right edge: 443 + 30 = 473, six pixels inside the
    // 479-pixel width.
    BtnSysMinSize = new BitmapButton(FormBody, "BtnSysMinSize", "minimize", {}, "Minimize");
    BtnSysMinSize->setGeometry(411, 4, 30, 23);
    BtnSysClose = new BitmapButton(FormBody, "BtnSysClose", "close", {}, "Close");
    BtnSysClose->setGeometry(443, 4, 30, 23);

    // Open, Save and Help share the row at y 38. Save ends at 262 and Help starts at 373, leaving
    // the gap for the language flag and caption.
    BtnOpen = new BitmapButton(FormBody, "BtnOpen", "open", "Open");
    BtnOpen->setGeometry(10, 38, 96, 30);
    BtnSave = new BitmapButton(FormBody, "BtnSave", "save", "Save as GIF");
    BtnSave->setGeometry(112, 38, 150, 30);
    BtnHelp = new BitmapButton(FormBody, "BtnHelp", "help", "Help");
    BtnHelp->setGeometry(373, 38, 96, 30);
    // These start bold; SwitchLanguage later turns bold off for Chinese and back on for other
    // languages.
    for (QWidget* bold : {static_cast<QWidget*>(BtnOpen), static_cast<QWidget*>(BtnSave),
                          static_cast<QWidget*>(BtnHelp)}) {
        QFont f = bold->font();
        f.setBold(true);
        bold->setFont(f);
    }
}

// The video panel holds the start hints and film picture, the view panel (hidden until a video
// shows), the time and step row, and a busy panel that also starts hidden.
void TFrmLumaroll::buildPlayer() {
    PanelVideo = new Panel(FormBody, "PanelVideo");
    PanelVideo->setGeometry(10, 76, 459, 326);
    LabelVideoSize = label(PanelVideo, "LabelVideoSize", "Video info", {8, 3, 443, 17});
    const QString steps[] = {"Step1 - Open a video file.",
                             "Step2 - Set video clip start and end tags.",
                             "Step3 - Set GIF options.", "Step4 - Save as GIF."};
    // Pointers to the members let the loop assign each label. The rows are 24 pixels apart, at y
    // 36, 60, 84 and 108; layOutStartHints later moves them.
    QLabel** stepLabels[] = {&LabelStep1, &LabelStep2, &LabelStep3, &LabelStep4};
    for (int i = 0; i < 4; ++i) {
        *stepLabels[i] = label(PanelVideo, QString("LabelStep%1").arg(i + 1), steps[i],
                               {70, 36 + 24 * i, 330, 20});
    }
    // layOutStartHints moves this picture sideways so that it and the hints are centred together.
    ImageViewBk = label(PanelVideo, "ImageViewBk", {}, {181, 150, 96, 72}, Qt::AlignCenter);
    ImageViewBk->setPixmap(QIcon(":/icons/film.svg").pixmap(96, 72));
    ImageViewBk->setCursor(Qt::PointingHandCursor);
    ImageViewBk->setToolTip("Open");

    // The view panel starts hidden, and showCrop shows the cut-out only while it is visible.
    PanelViewBk = new QFrame(PanelVideo);
    PanelViewBk->setObjectName("PanelViewBk");
    PanelViewBk->setGeometry(6, 22, 447, 252);
    PanelViewBk->hide();
    // The play background fills the view panel, and showCrop copies its geometry onto CropPlay.
    PanelPlayBk = new QFrame(PanelViewBk);
    PanelPlayBk->setObjectName("PanelPlayBk");
    PanelPlayBk->setGeometry(0, 0, 447, 252);
    ImagePlay = label(PanelPlayBk, "ImagePlay", {}, {0, 0, 447, 252}, Qt::AlignCenter);
    // The cut-out window over the picture (Custom on), dragged to set it.
    CropPlay = new CropOverlay(PanelViewBk, "CropPlay");
    CropPlay->setGeometry(0, 0, 447, 252);
    // showCrop decides when the overlay shows.
    CropPlay->hide();

    LabelPTS = label(PanelVideo, "LabelPTS", "00:00:00.000 / 00:00:00.000", {8, 277, 220, 16});
    TrackBarPlay = new TrackBar(PanelVideo, "TrackBarPlay");
    TrackBarPlay->setGeometry(6, 295, 330, 26);
    // Play sits above the step buttons, in the free end of the time row.
    BtnPlay = new BitmapButton(PanelVideo, "BtnPlay", "play", {}, "Play (Space)");
    BtnPlay->setGeometry(342, 274, 36, 20);
    BtnPrvKeyFrame =
        new BitmapButton(PanelVideo, "BtnPrvKeyFrame", "prev-key", {}, "Previous key frame (Left)");
    BtnPrvKeyFrame->setGeometry(342, 295, 36, 26);
    BtnNextFrame =
        new BitmapButton(PanelVideo, "BtnNextFrame", "next-frame", {}, "Next frame (Shift+Right)");
    BtnNextFrame->setGeometry(380, 295, 36, 26);
    BtnNextKeyFrame =
        new BitmapButton(PanelVideo, "BtnNextKeyFrame", "next-key", {}, "Next key frame (Right)");
    BtnNextKeyFrame->setGeometry(418, 295, 36, 26);

    // The busy panel starts hidden. Cancel is centred in it: 117 + 96 / 2 = 165, about half of
    // 331.
    PanelState = new Panel(PanelVideo, "PanelState");
    PanelState->setGeometry(64, 96, 331, 106);
    LabelWait = label(PanelState, "LabelWait", "Processing......", {14, 10, 303, 20});
    RzProgressBar1 = new ProgressBar(PanelState, "RzProgressBar1");
    RzProgressBar1->setGeometry(14, 34, 303, 14);
    LabelProgress = label(PanelState, "LabelProgress", {}, {14, 50, 303, 18});
    BtnCancel = new BitmapButton(PanelState, "BtnCancel", "cancel", "Cancel");
    BtnCancel->setGeometry(117, 72, 96, 26);
    PanelState->hide();
}

// The clip row mirrors itself: Set Start runs from 6 to 94 and Set End from 365 to 453, six pixels
// from each panel edge. The length label spans both time labels, from 124 to 335.
void TFrmLumaroll::buildClipPanel() {
    PanelCut = new Panel(FormBody, "PanelCut");
    PanelCut->setGeometry(10, 408, 459, 52);
    BtnSetStart = new BitmapButton(PanelCut, "BtnSetStart", "set-start", "Set Start");
    BtnSetStart->setGeometry(6, 6, 88, 26);
    BtnGoToStart = new BitmapButton(PanelCut, "BtnGoToStart", {}, "...", "Go To Start");
    BtnGoToStart->setGeometry(96, 6, 24, 26);
    LabelStart = label(PanelCut, "LabelStart", "N/A", {124, 7, 86, 24}, Qt::AlignCenter);
    LabelEnd = label(PanelCut, "LabelEnd", "N/A", {249, 7, 86, 24}, Qt::AlignCenter);
    label(PanelCut, "LabelArrow", QString::fromUtf8("\u2192"), {210, 7, 39, 24}, Qt::AlignCenter);
    BtnGoToEnd = new BitmapButton(PanelCut, "BtnGoToEnd", {}, "...", "Go To End");
    BtnGoToEnd->setGeometry(339, 6, 24, 26);
    BtnSetEnd = new BitmapButton(PanelCut, "BtnSetEnd", "set-end", "Set End");
    BtnSetEnd->setGeometry(365, 6, 88, 26);
    LabelLen = label(PanelCut, "LabelLen", "N/A", {124, 33, 211, 16}, Qt::AlignCenter);
    // The start and end times get a frame and an I-beam cursor.
    for (QLabel* framed : {LabelStart, LabelEnd}) {
        framed->setFrameShape(QFrame::StyledPanel);
        // A click makes it a field for a typed time.
        framed->setCursor(Qt::IBeamCursor);
    }
}

// The option rows sit at y 32, 60, 88 and 116, with a line at 145 and the watermark row at 153.
// Each spin box and list is bound to the job in bindJob.
void TFrmLumaroll::buildOptionsPanel() {
    PanelGif = new Panel(FormBody, "PanelGif");
    PanelGif->setGeometry(10, 466, 459, 186);
    LabelGif = label(PanelGif, "LabelGif", "GIF options", {8, 3, 100, 18});
    QFont heading = LabelGif->font();
    heading.setBold(true);
    LabelGif->setFont(heading);
    // The heading's line first runs from 108 to 451. SwitchLanguage resizes it to 410 minus the
    // heading's width, starting at the heading's right edge.
    SeparatorGif = separator(PanelGif, "SeparatorGif", {108, 11, 343, 2});

    LabelGifSize = label(PanelGif, "LabelGifSize", "Size", {8, 32, 44, 22});
    // Scale steps by 5 from its default. Width and height start at kSizeMin with kSizeMax as the
    // upper bound, until ShowJob sets upper bounds from the video.
    SpinEditScale = new SpinEdit(PanelGif, "SpinEditScale", kScaleMin, kScaleMax, 5, kDefaultScale);
    SpinEditScale->setGeometry(54, 32, 58, 22);
    Label2 = label(PanelGif, "Label2", "%", {114, 32, 14, 22});
    CheckBoxCustom = checkBox(PanelGif, "CheckBoxCustom", "Custom", {134, 33, 72, 20});
    LabelGifWidth = label(PanelGif, "LabelGifWidth", "W", {210, 32, 14, 22});
    SpinEditWidth = new SpinEdit(PanelGif, "SpinEditWidth", kSizeMin, kSizeMax, 5, kSizeMin);
    SpinEditWidth->setGeometry(226, 32, 58, 22);
    LabelGifHeight = label(PanelGif, "LabelGifHeight", "H", {290, 32, 14, 22});
    SpinEditHeight = new SpinEdit(PanelGif, "SpinEditHeight", kSizeMin, kSizeMax, 5, kSizeMin);
    SpinEditHeight->setGeometry(306, 32, 58, 22);
    CheckBoxStretch = checkBox(PanelGif, "CheckBoxStretch", "Stretch", {372, 33, 80, 20});

    LabelGifSpeed = label(PanelGif, "LabelGifSpeed", "Speed", {8, 60, 44, 22});
    SpinEditSpeed =
        new SpinEdit(PanelGif, "SpinEditSpeed", kSpeedMin, kSpeedMax, kSpeedStep, kDefaultSpeed);
    SpinEditSpeed->setGeometry(54, 60, 58, 22);
    Label3 = label(PanelGif, "Label3", "%", {114, 60, 14, 22});
    LabelX = label(PanelGif, "LabelX", "X", {210, 60, 14, 22});
    // X and Y start with an upper bound of 500; ShowJob replaces it with the size rule's xMax and
    // yMax once a video size is known.
    SpinEditX = new SpinEdit(PanelGif, "SpinEditX", 0, 500, 5, 0);
    SpinEditX->setGeometry(226, 60, 58, 22);
    LabelY = label(PanelGif, "LabelY", "Y", {290, 60, 14, 22});
    SpinEditY = new SpinEdit(PanelGif, "SpinEditY", 0, 500, 5, 0);
    SpinEditY->setGeometry(306, 60, 58, 22);

    LabelGifFrame = label(PanelGif, "LabelGifFrame", "Frame count", {8, 88, 76, 22});
    // Entry i stands for sampling step i + 1 in bindJob, so "1/10" at index 9 asks for step 10,
    // clamped to kSamplingStepMax.
    ComboBoxFrameCount =
        comboBox(PanelGif, "ComboBoxFrameCount",
                 {"Original video", "1/2", "1/3", "1/4", "1/5", "1/6", "1/7", "1/8", "1/9", "1/10"},
                 0, {86, 88, 118, 22});
    LabelGifColor = label(PanelGif, "LabelGifColor", "Color", {210, 88, 44, 22});
    ComboBoxColor = comboBox(
        PanelGif, "ComboBoxColor",
        {"4 color", "8 color", "16 color", "32 color", "64 color", "128 color", "256 color"}, 4,
        {256, 88, 108, 22});
    // This check box carries the job's loop flag.
    LabelGifLoop = checkBox(PanelGif, "LabelGifLoop", "Loop", {372, 89, 80, 20});

    CheckBoxPingPong = checkBox(PanelGif, "CheckBoxPingPong", "Ping-pong", {8, 117, 120, 20});
    LabelEndPause = label(PanelGif, "LabelEndPause", "Pause at end", {134, 116, 90, 22});
    // The end pause steps by 10, counted in the hundredths of a second that the unit label names.
    SpinEditEndPause = new SpinEdit(PanelGif, "SpinEditEndPause", 0, kEndPauseMax, 10, 0);
    SpinEditEndPause->setGeometry(226, 116, 58, 22);
    LabelEndPauseUnit = label(PanelGif, "LabelEndPauseUnit", "1/100 s", {290, 116, 66, 22});
    CheckBoxReverse = checkBox(PanelGif, "CheckBoxReverse", "Reverse", {360, 117, 94, 20});

    RzSeparator1 = separator(PanelGif, "RzSeparator1", {8, 145, 443, 2});
    BtnWM = new BitmapButton(PanelGif, "BtnWM", "watermark", "Watermark");
    BtnWM->setGeometry(8, 153, 124, 26);
    RzPanel1 = new Panel(PanelGif, "RzPanel1");
    RzPanel1->setGeometry(138, 153, 64, 26);
    // The watermark image sits one pixel inside its frame panel; showWatermark scales the picture
    // to this label's size.
    ImageWM = label(RzPanel1, "ImageWM", {}, {1, 1, 62, 24}, Qt::AlignCenter);
    // The position caption starts at 0, 0 in the same format that ShowJob and SetWatermark write.
    LabelPos = label(PanelGif, "LabelPos", "X: 0  Y: 0", {208, 153, 120, 26});
    BtnPreview = new BitmapButton(PanelGif, "BtnPreview", "preview", "Gif preview");
    BtnPreview->setGeometry(335, 153, 116, 26);
}

// This needs buildTitleBar first, since it uses ImageLanguage and LabelLanguage. The solid 18 × 13
// placeholder also becomes the fallback that BuildLanguageMenu gives a pack whose flag cannot be
// read.
void TFrmLumaroll::buildLanguageMenu() {
    PopupMenuLanguage = new QMenu(this);
    PopupMenuLanguage->setObjectName("PopupMenuLanguage");
    QPixmap icon(18, 13);
    icon.fill(QColor(19, 119, 189));
    ImageLanguage->setPixmap(icon);
    for (QLabel* opener : {LabelLanguage, ImageLanguage}) {
        opener->setCursor(Qt::PointingHandCursor);
        // The window filters the events of both the caption and the flag.
        opener->installEventFilter(this);
    }
}

} // namespace lumaroll
