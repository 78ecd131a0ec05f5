/*
 * Implements the main window: a frameless, skinned widget that builds its controls in code and
 * wires buttons, shortcuts and event filters to handlers. It holds the video player, the save job
 * runner and the settings. The constructor fixes the order: frame, controls, handlers, anchors,
 * skin, then FormCreate's reset to the no-video state and the start placement. FLoading,
 * FConverting and Busy() gate handlers while work is under way. Closing, Terminate and the
 * destructor each stop running work before the player is closed.
 */
#include "app/main/FrmLumaroll.h"

#include "app/frame/Anchors.h"
#include "app/frame/Desktop.h"
#include "app/frame/FormShadow.h"
#include "app/frame/FrameDrag.h"
#include "app/main/JobBindings.h"
#include "app/settings/Links.h"
#include "video/FramePlayer.h"
#include "widgets/BitmapButton.h"
#include "widgets/CropOverlay.h"
#include "widgets/Panel.h"
#include "widgets/ProgressBar.h"
#include "widgets/SpinEdit.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QUrl>
#include <QWindow>

// The pictures of the window, in a static library: loaded once.
static void initResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this function at file scope.
    Q_INIT_RESOURCE(lumaroll);
}

namespace lumaroll {

namespace {

// Object-name selectors aim at single controls. The sheet is set once on the window and cascades
// to every child; EnableVideoControls overrides RzPanel1's background on its own.
const char* kStyle = R"(
QLabel, QCheckBox { color: rgb(19, 119, 189); }
QLabel#LabelFormTop { background: transparent; }
QLabel#LabelTitle { color: white; font-weight: bold; font-size: 15px; }
QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e6eef7);
              border: 1px solid #9fbfdc; border-radius: 4px; padding: 2px 6px; color: rgb(19, 119, 189); }
QPushButton:hover { background: #f3f8fd; border-color: #1377bd; }
QPushButton:pressed { background: #d7e6f4; }
QPushButton:disabled { color: #9aa9b8; border-color: #c9d5e1; background: #eef2f6; }
QPushButton#BtnSysMinSize, QPushButton#BtnSysClose { background: transparent; border: none; }
QPushButton#BtnGoToStart, QPushButton#BtnGoToEnd { padding: 2px 1px; }
QPushButton#BtnSysMinSize:hover, QPushButton#BtnSysClose:hover { background: rgba(255, 255, 255, 60); }
QFrame#PanelVideo, QFrame#PanelCut, QFrame#PanelGif { background: white; border: 1px solid #b8cfe4; border-radius: 6px; }
QFrame#PanelViewBk, QFrame#PanelPlayBk { background: black; border: none; border-radius: 0; }
QFrame#PanelState { background: #f7fbff; border: 1px solid #1377bd; border-radius: 6px; }
QFrame#RzPanel1 { background: white; border: 1px solid #b8cfe4; border-radius: 2px; }
QLabel#LabelStart, QLabel#LabelEnd { background: #f3f7fb; border: 1px solid #c9d9e8; border-radius: 3px; }
QLabel:disabled, QCheckBox:disabled { color: #9aa9b8; }
QLabel#LabelStep1, QLabel#LabelStep2, QLabel#LabelStep3, QLabel#LabelStep4 { font-size: 13px; }
QProgressBar { border: 1px solid #9fbfdc; border-radius: 3px; background: white; }
QProgressBar::chunk { background: #1377bd; }
)";

} // namespace

// Null dialogs and absent paths fall back to the Qt dialogs and the program's own paths, so
// callers can supply their own.
TFrmLumaroll::TFrmLumaroll(std::unique_ptr<TUserDialogs> dialogs, std::optional<TAppPaths> paths,
                           std::function<QString()> systemLanguage, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Window),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>()),
      paths_(paths ? *paths : TAppPaths::ForProgram()), systemLanguage_(std::move(systemLanguage)) {
    initResources();
    setObjectName("FrmLumaroll");
    setWindowTitle("Lumaroll");
    setWindowIcon(QIcon(":/icons/lumaroll.svg"));
    setUpFrame();
    // A pixel size rather than points keeps the text in step with the pixel-based skin at any
    // logical DPI. The first installed family in the list is used.
    QFont font;
    font.setFamilies({"Tahoma", "DejaVu Sans", "Liberation Sans", "Sans Serif"});
    font.setPixelSize(11);
    setFont(font);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, QColor(19, 119, 189));
    colors.setColor(QPalette::Text, QColor(19, 119, 189));
    setPalette(colors);
    setStyleSheet(kStyle);
    setAcceptDrops(true);

    // The controls must exist before connectHandlers and anchorControls reach them.
    buildTitleBar();
    buildPlayer();
    buildClipPanel();
    buildOptionsPanel();
    buildLanguageMenu();
    connectHandlers();
    anchorControls();
    ApplySkin();
    useTextWatermarkEditor();
    // FormCreate runs after the skin is applied and before placeAtStart, so the settings it loads
    // are in place when the window is placed.
    FormCreate();
    placeAtStart();
}

TFrmLumaroll::~TFrmLumaroll() {
    // A seek or a save still running stops first; a save's file is not written.
    saveRunner_.Cancel();
    ClosePreview();
    player_.Close();
    // Settings are written last, after the save is cancelled and the preview and player are
    // closed.
    SaveSettings();
}

void TFrmLumaroll::FormCreate() {
    // Every flag is cleared, and the video's size and frame duration are set to -1, the no-video
    // values.
    FSyncingTrackBar = FLoading = FConverting = false;
    FVideoWidth = FVideoHeight = -1;
    FFrameDuration = -1.0;
    FFrameBitmap = {};
    ImageWM->clear();
    job_ = {};
    LoadSettings();
    BuildLanguageMenu();
    // Settings load first, then the menu of packs is built and a start language picked. The list
    // of names then decides whether the language controls show.
    chooseStartLanguage();
    FClip.Clear();
    DrawClipLabels();
    ShowVideoInfo(true);
    // The language menu is reachable whenever there are packs to choose from.
    LabelLanguage->setVisible(!languageNames_.isEmpty());
    ImageLanguage->setVisible(!languageNames_.isEmpty());
    // The no-video state of the layout.
    LockControls(true);
    // Re-enabled here because LockControls(true) also disabled them.
    BtnOpen->setEnabled(true);
    BtnSave->setEnabled(true);
    BtnHelp->setEnabled(true);
    BtnPreview->setEnabled(false);
    BtnWM->setEnabled(false);
    ShowJob();
}

void TFrmLumaroll::connectHandlers() {
    connect(BtnOpen, &QPushButton::clicked, this, &TFrmLumaroll::BtnOpenClick);
    connect(BtnSave, &QPushButton::clicked, this, &TFrmLumaroll::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmLumaroll::BtnCancelClick);
    connect(BtnSetStart, &QPushButton::clicked, this, &TFrmLumaroll::BtnSetStartClick);
    connect(BtnSetEnd, &QPushButton::clicked, this, &TFrmLumaroll::BtnSetEndClick);
    connect(BtnGoToStart, &QPushButton::clicked, this, &TFrmLumaroll::BtnGoToStartClick);
    connect(BtnGoToEnd, &QPushButton::clicked, this, &TFrmLumaroll::BtnGoToEndClick);
    connect(BtnPreview, &QPushButton::clicked, this, &TFrmLumaroll::BtnPreviewClick);
    connect(BtnWM, &QPushButton::clicked, this, &TFrmLumaroll::BtnWMClick);
    connect(BtnPlay, &QPushButton::clicked, this, &TFrmLumaroll::TogglePlay);
    CropPlay->OnChanged = [this](const QRect& window) { CropChanged(window); };
    connect(&player_, &TPlayerController::Played, this, &TFrmLumaroll::ShowPlayed);
    connect(&player_, &TPlayerController::PlaybackEnded, this, [this] { StopPlayback(); });
    connect(&player_, &TPlayerController::SeekFinished, this, &TFrmLumaroll::seekDone);
    connect(BtnPrvKeyFrame, &QPushButton::clicked, this, &TFrmLumaroll::BtnPrvKeyFrameClick);
    connect(BtnNextFrame, &QPushButton::clicked, this, &TFrmLumaroll::BtnNextFrameClick);
    connect(BtnNextKeyFrame, &QPushButton::clicked, this, &TFrmLumaroll::BtnNextKeyFrameClick);
    connect(BtnSysClose, &QPushButton::clicked, this, &TFrmLumaroll::BtnSysCloseClick);
    connect(BtnSysMinSize, &QPushButton::clicked, this, &TFrmLumaroll::BtnSysMinSizeClick);
    connect(BtnHelp, &QPushButton::clicked, this, &TFrmLumaroll::BtnHelpClick);
    // Keys for the main job; I and O as video editors have them. A spin edit
    // that has the focus keeps its own typing.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence::Open, [this] { BtnOpenClick(); }},
        {QKeySequence::Save, [this] { BtnSaveClick(); }},
        {QKeySequence(Qt::Key_F1), [this] { BtnHelp->click(); }},
        {QKeySequence(Qt::Key_I),
         [this] {
             if (BtnSetStart->isEnabled()) {
                 BtnSetStartClick();
             }
         }},
        {QKeySequence(Qt::Key_O),
         [this] {
             if (BtnSetEnd->isEnabled()) {
                 BtnSetEndClick();
             }
         }},
    };
    for (const auto& [sequence, action] : keys) {
        // Parented to the window, each shortcut lives as long as the window and fires while any of
        // its children has the focus.
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, action);
    }
    connect(TrackBarPlay, &QSlider::valueChanged, this, &TFrmLumaroll::TrackBarPlayChange);
    // A scrub ends on the exact picture: when the thumb is let go, or when
    // the position has rested for a moment (clicks, Home/End, Page keys).
    scrubTimer_.setSingleShot(true);
    // Single-shot, so a rest leads to one FinishScrub rather than one per interval.
    scrubTimer_.setInterval(kScrubRestMs);
    connect(&scrubTimer_, &QTimer::timeout, this, &TFrmLumaroll::FinishScrub);
    connect(TrackBarPlay, &QSlider::sliderReleased, this, &TFrmLumaroll::FinishScrub);
    TrackBarPlay->OnKeyDown = [this](int key, Qt::KeyboardModifiers m) {
        return TrackBarPlayKeyDown(key, m);
    };
    bindJob();
    // The frame's parts take the mouse for moving and resizing the window.
    for (QWidget* part : {static_cast<QWidget*>(ImageBk), static_cast<QWidget*>(LabelFormTop),
                          static_cast<QWidget*>(LabelTitle)}) {
        // Mouse tracking lets moves with no button held reach the filter too.
        part->setMouseTracking(true);
        part->installEventFilter(this);
    }
    for (QObject* clickable :
         {static_cast<QObject*>(ImageViewBk), static_cast<QObject*>(PanelVideo),
          static_cast<QObject*>(PanelViewBk), static_cast<QObject*>(PanelPlayBk),
          static_cast<QObject*>(ImagePlay), static_cast<QObject*>(LabelPTS),
          static_cast<QObject*>(LabelStart), static_cast<QObject*>(LabelEnd),
          static_cast<QObject*>(LabelLen)}) {
        // Only left presses on these widgets are acted on in eventFilter; every other event passes
        // on.
        clickable->installEventFilter(this);
    }
}

bool TFrmLumaroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ImageBk || watched == LabelFormTop || watched == LabelTitle) {
        // Frame and time-edit events that are not handled fall to the base filter, which lets them
        // through.
        return frameMouseEvent(watched, event) || QWidget::eventFilter(watched, event);
    }
    if (watched == timeEdit_) {
        return timeEditEvent(event) || QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::MouseButtonPress ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
        return QWidget::eventFilter(watched, event);
    }
    if (watched == LabelLanguage || watched == ImageLanguage) {
        // While Busy(), the menu stays shut but the press is still swallowed. The popup opens just
        // below the image, one pixel left of it.
        if (!Busy()) {
            PopupMenuLanguage->popup(
                ImageLanguage->mapToGlobal(QPoint(-1, ImageLanguage->height() + 1)));
        }
        return true;
    }
    if (watched == ImageViewBk) {
        BtnOpenClick();
        return true;
    }
    if (watched == LabelStart || watched == LabelEnd) {
        EditMarkTime(watched == LabelStart);
        return true;
    }
    // Every other watched widget (the video panels, the played picture, the position and length
    // labels) triggers the panel click. Returning false lets the press also reach the widget
    // itself.
    PanelPlayBkClick();
    return false;
}

void TFrmLumaroll::LockControls(bool lock) {
    // BtnPreview, BtnWM and BtnCancel are not in this list; callers set them apart.
    for (QWidget* w : {static_cast<QWidget*>(PanelGif), static_cast<QWidget*>(PanelCut),
                       static_cast<QWidget*>(BtnPlay), static_cast<QWidget*>(BtnPrvKeyFrame),
                       static_cast<QWidget*>(BtnNextFrame), static_cast<QWidget*>(BtnNextKeyFrame),
                       static_cast<QWidget*>(TrackBarPlay), static_cast<QWidget*>(BtnOpen),
                       static_cast<QWidget*>(BtnSave), static_cast<QWidget*>(BtnHelp),
                       static_cast<QWidget*>(LabelPTS)}) {
        w->setEnabled(!lock);
    }
}

void TFrmLumaroll::EnableVideoControls(bool enable) {
    // FLoading is held true across the resets below, which emit signals such as valueChanged into
    // TrackBarPlayChange.
    FLoading = true;
    LockControls(!enable);
    BtnPreview->setEnabled(enable);
    BtnWM->setEnabled(enable);
    RzPanel1->setStyleSheet(enable ? "QFrame#RzPanel1 { background: white; }"
                                   : "QFrame#RzPanel1 { background: rgb(224, 232, 241); }");
    // Disabling also drops the clip marks and the track bar's selection, so the next video starts
    // unmarked.
    if (!enable) {
        TrackBarPlay->setValue(0);
        TrackBarPlay->SetSelection(0, 0);
        FClip.Clear();
        DrawClipLabels();
    }
    FLoading = false;
}

void TFrmLumaroll::Terminate() {
    // The seek and the save stop before the settings are written. close() then runs closeEvent as
    // any other close does.
    player_.StopSeek();
    CancelSave();
    SaveSettings();
    close();
}

void TFrmLumaroll::closeEvent(QCloseEvent* event) {
    // A running conversion is never torn down: the user is asked whether to
    // cancel it, and the window closes once the cancel is done.
    player_.StopSeek();
    // Ignoring the event leaves the window open with the conversion still running.
    if (FConverting) {
        if (!dialogs_->AskYesNo(this, messages_["MS_Info"], messages_["MS_InfoQuit"])) {
            event->ignore();
            return;
        }
        CancelSave();
    }
    StopPlayback();
    ClosePreview();
    // FLoading is set before the player closes and is not reset here, since the close is being
    // accepted.
    FLoading = true;
    player_.Close();
    event->accept();
}

void TFrmLumaroll::showEvent(QShowEvent* event) {
    // The halo is shown only while the window is shown.
    shadow_->SetShadowVisible(true);
    QWidget::showEvent(event);
    // The native window exists now: the mouse shape, and the margin told
    // to the window manager.
    applyFrameMode();
    // Extents are sent only for the translucent frame, as margin_ on all four sides.
    if (translucent_) {
        Desktop::SetFrameExtents(this, QMargins(margin_, margin_, margin_, margin_));
    }
}

void TFrmLumaroll::hideEvent(QHideEvent* event) {
    shadow_->SetShadowVisible(false);
    QWidget::hideEvent(event);
}

void TFrmLumaroll::BtnSysMinSizeClick() {
    showMinimized();
}

void TFrmLumaroll::BtnSysCloseClick() {
    // During a conversion the close handler asks whether to cancel it; the
    // window stays until the conversion has stopped.
    close();
}

void TFrmLumaroll::LabelTitleClick() {
    dialogs_->OpenDocument(HomePage(paths_, currentLanguage_));
}

void TFrmLumaroll::BtnHelpClick() {
    dialogs_->OpenDocument(GuidePage(paths_, currentLanguage_));
}

void TFrmLumaroll::keyPressEvent(QKeyEvent* event) {
    // Space plays wherever a control does not take it for itself.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        TogglePlay();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFrmLumaroll::dragEnterEvent(QDragEnterEvent* event) {
    // Only the first URL is looked at, and it must be a local file. Nothing is accepted while
    // Busy().
    if (!Busy() && event->mimeData()->hasUrls() &&
        event->mimeData()->urls().first().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void TFrmLumaroll::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Checked again on drop, because the window may have become busy during the drag.
    if (!Busy() && !urls.isEmpty() && urls.first().isLocalFile()) {
        event->acceptProposedAction();
        LoadVideo(urls.first().toLocalFile());
    }
}

} // namespace lumaroll
