#pragma once

#include "app/dialogs/FrmPreveiw.h"
#include "app/dialogs/FrmWaterMark.h"
#include "app/dialogs/UserDialogs.h"
#include "app/jobs/JobRunner.h"
#include "app/player/PlayerController.h"
#include "app/settings/AppPaths.h"
#include "app/settings/Messages.h"
#include "convert/jobs/BackgroundJob.h"
#include "convert/prepare/RgbImage.h"
#include "convert/run/ConversionDriver.h"
#include "convert/run/GifOptions.h"
#include "video/BgraImage.h"
#include "video/ClipMarks.h"
#include "video/ProgressSink.h"
#include "video/StopFlagSink.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"

#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;

namespace lumaroll {

class BitmapButton;
class CropOverlay;
class TFormShadow;
class TFrameDrag;
class TAnchors;
class IniFile;
class Panel;
class ProgressBar;
class SpinEdit;
class TrackBar;
class TFramePlayer;
class TJobBindings;

// The main window: the player, the clip marks, the GIF options, and the
// buttons to open a video, save a GIF and get help. Long operations run on
// this thread and keep the window alive by processing pending events; the
// window implements the progress panel for them.
class TFrmLumaroll : public QWidget {
    Q_OBJECT
public:
    // paths: where the settings and language packs are (the program's own
    // when none); systemLanguage: the system's language name (the locale's
    // English name when none).
    explicit TFrmLumaroll(std::unique_ptr<TUserDialogs> dialogs = nullptr,
                          std::optional<TAppPaths> paths = std::nullopt,
                          std::function<QString()> systemLanguage = nullptr,
                          QWidget* parent = nullptr);
    ~TFrmLumaroll() override;

    // The window's default and smallest size (its visible part, without
    // the halo's margin); it can be made larger.
    static constexpr int kClientWidth = 479;
    static constexpr int kClientHeight = 660;
    // The see-through margin around the visible window that holds the
    // halo (0 where windows cannot be see-through), and the visible window
    // in screen coordinates.
    int FrameMargin() const { return margin_; }
    QRect VisibleGeometry() const;

    // Opens and takes over a video file; refused files are reported.
    void LoadVideo(const QString& fileName);
    // "Save this" of the preview: writes a GIF made in the background (made
    // again to fit where it is over the size limit).
    void SaveGifBytes(const std::vector<std::uint8_t>& bytes);
    // The system asks the program to end (SIGTERM, SIGINT, SIGHUP): a running
    // conversion is cancelled without asking (its temporary file goes with
    // it), the settings are saved at once, and the window closes as soon as
    // the conversion has unwound.
    void Terminate();

    // An exact seek did not reach its picture; a save held only part of
    // its clip (kept for the success message).
    void ShowSeekFailed();
    void ShowClipCut(std::int64_t reached, std::int64_t clipEnd);

    // Handlers, public so that tests can drive them as a user would.
    void BtnSysMinSizeClick();
    void BtnSysCloseClick();
    void LabelTitleClick();
    void BtnHelpClick();
    void BtnOpenClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnSetStartClick();
    void BtnSetEndClick();
    void BtnGoToStartClick();
    void BtnGoToEndClick();
    void BtnPrvKeyFrameClick();
    void BtnNextFrameClick();
    void BtnNextKeyFrameClick();
    // The start or end box as a field for a typed time (FrmLumarollTimes.cpp);
    // a typed time goes there and sets the mark, false for text that is no
    // time (refused with a hint).
    void EditMarkTime(bool start);
    bool MarkTypedTime(bool start, const QString& text);
    // Plays from the current picture, or stops playing (Space, BtnPlay).
    void TogglePlay();
    bool Playing() const;
    // A GIF option's control was changed by the user: the job takes it,
    // the size rule is applied, the preview follows.
    void JobControlsChanged();
    // The job's options in the controls, after the size rule.
    void ShowJob();
    // A copy of the window's job with its clip: what the preview, the
    // estimate, Play GIF and Save take.
    TGifJob Job() const;
    // The preview window and the watermark dialog (FrmLumarollPreview.cpp).
    void BtnPreviewClick();
    void BtnWMClick();
    // The open preview window, or nullptr; closing it destroys it.
    TFrmPreveiw* Preview() const;
    void ClosePreview();
    // Makes a text watermark for the watermark dialog; none: its Text
    // watermark button does nothing.
    TTextWatermarkEditor TextWatermarkEditor;
    // The language pack in force, "" for the built-in English.
    QString CurrentPackFile() const;
    bool Converting() const { return FConverting; }
    // An exact seek of the player (Go To Start, Go To End) runs on a thread
    // of its own, the window staying free meanwhile.
    bool Seeking() const { return player_.Seeking(); }
    // A save or a seek is running: the handlers that would start another
    // one or use the video do nothing.
    bool Busy() const { return FConverting || player_.Seeking(); }

    TMessages& Messages() { return messages_; }
    const TAppPaths& Paths() const { return paths_; }
    QString CurrentLanguage() const { return currentLanguage_; }
    const QStringList& LanguageNames() const { return languageNames_; }
    QString VersionText() const { return versionText_; }
    int MaxFrameCountAsk() const { return FMaxFrameCountAsk; }
    int MaxWHAsk() const { return FMaxWHAsk; }
    std::int64_t MaxBytes() const { return job_.maxBytes; }
    int Lossy() const { return job_.lossy; }
    // The watermark picture held by ImageWM (empty: none), and its position.
    const RgbaImage& Watermark() const;
    void SetWatermark(const RgbaImage& picture, int x, int y);

    // Settings (FrmLumarollSettings.cpp): read at start-up, written when the
    // window is destroyed.
    void LoadSettings();
    void SaveSettings();
    // Language packs (FrmLumarollLanguage.cpp).
    void BuildLanguageMenu();
    QString SystemLanguageName() const;
    void SwitchLanguage(const QString& name);
    void LoadMessages(const QString& packFile);
    const TPlayerController& Player() const { return player_; }
    const TClipMarks& Clip() const { return FClip; }
    // The halo around the window.
    TFormShadow* Shadow() const { return shadow_.get(); }
    std::int64_t CurrentTime() const { return FCurrentTime; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the window (FrmLumarollLayout.cpp).
    void buildTitleBar();
    // The frame (FrmLumarollFrame.cpp): the see-through window with its
    // margin, and the body that carries the controls.
    void setUpFrame();
    // The rounded shape and the painted
    // skin for the window's present size, with the halo around it.
    void ApplySkin();
    // The shape clips the window where nothing can be see-through (or the
    // compositing manager went away), else it only limits the mouse.
    void applyFrameMode();
    void checkCompositor();
    // How the controls follow the window as it grows.
    void anchorControls();
    // Presses on the title strip, the title and the edges: move, open the
    // about page, resize.
    bool frameMouseEvent(QObject* watched, QEvent* event);
    // The place at start: as stored, whole on a screen, else centred.
    void placeAtStart();
    void readWindowPlace(const IniFile& ini);
    void writeWindowPlace(IniFile& ini) const;
    void buildPlayer();
    void buildClipPanel();
    void buildOptionsPanel();
    void buildLanguageMenu();
    void connectHandlers();
    void FormCreate();

    // States (FrmLumaroll.cpp).
    void LockControls(bool lock);
    void EnableVideoControls(bool enable);

    // Opening and stepping (FrmLumarollPlayer.cpp).
    OpenResult OpenVideoFile(const QString& fileName);
    // The message for a file OpenVideoFile refused, by what it is.
    QString refusalText(OpenResult result) const;
    void AfterVideoOpened();
    // A move of the player; the picture it lands on is shown.
    void Move(bool moved);
    // The end of Go To Start's and Go To End's exact seek in the background.
    void seekDone(bool reached);

    // The player view (FrmLumarollPlayer.cpp).
    void ShowCurrentFrame();
    void PaintFrameToView(const BgraImage& bitmap);
    // The time label and the track bar for FCurrentTime.
    void ShowPlayerTime();
    void ShowVideoInfo(bool clear);
    void ResetPlayer();
    void SyncTrackBar(std::int64_t t);
    void TrackBarPlayChange();
    // Ends a scrub of the track bar on the exact picture for its position.
    void FinishScrub();
    bool TrackBarPlayKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void PanelPlayBkClick();
    void FocusTrackBar();
    // Playback (FrmLumarollPlayback.cpp).
    void StartPlayback();
    void ShowPlayed(std::int64_t time, const BgraImage& picture);
    // Stops playing and shows the picture the decoder stands on; the track
    // bar follows it unless the user has just moved the bar.
    void StopPlayback(bool syncTrackBar = true);
    // Draws the clip labels and the go-to buttons from FClip.
    void DrawClipLabels();

    // Saving (FrmLumarollSave.cpp): the job converted into the file on a job
    // in the background (made to fit the size limit where it has one), with
    // the window locked and the progress panel up.
    void StartSave(const TGifJob& job, const QString& fileName);
    void SaveFinished(const QString& fileName, const TGifJob& saved, TJobResult result);
    // Stops a running save at once; no file is left.
    void CancelSave();
    void endSave();
    // The message of a save that failed.
    void ShowSaveFailure(const std::exception_ptr& failure);
    // The GIF name the user chooses, "" when cancelled.
    QString AskGifName();
    // The success message, offering to open the GIF or its folder.
    void ShowSaved(const QString& fileName, const QString& more = {});
    // The clip and options for a job in the background; none without a clip.
    std::optional<TJobRequest> jobRequest() const;
    void ShowProgressPanel(bool showCancel, ProgressCaption caption, std::int64_t position,
                           std::int64_t total);
    void HideProgressPanel();
    // Shows the caption and the bar: a total > 0 sets the bar's total, a
    // negative position moves the bar one step on.
    void UpdateProgress(bool showCancel, ProgressCaption caption, std::int64_t position,
                        std::int64_t total);
    QString captionText(ProgressCaption caption) const;
    // Frames made of about how many, and the time left once it can be told.
    void ShowProgressDetail(const TProgressReport& report, std::optional<std::int64_t> secondsLeft);
    // The binding table of the GIF options' controls (FrmLumarollJob.cpp).
    void bindJob();
    // The cut-out window over the picture follows the job; a drag on it
    // sets the job's window.
    void showCrop();
    void CropChanged(const QRect& window);
    // Renders the preview window again, when one is open.
    void RenderPreviewNow();

public:
    // The controls, named as in the window's layout. FormBody is the
    // visible window; every control lies on it.
    QWidget* FormBody = nullptr;
    QLabel* ImageBk = nullptr; // the painted frame, under every control
    QLabel* LabelFormTop = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelLanguage = nullptr;
    QLabel* ImageLanguage = nullptr;
    BitmapButton* BtnSysMinSize = nullptr;
    BitmapButton* BtnSysClose = nullptr;
    BitmapButton* BtnOpen = nullptr;
    BitmapButton* BtnSave = nullptr;
    BitmapButton* BtnHelp = nullptr;

    Panel* PanelVideo = nullptr;
    QLabel* LabelVideoSize = nullptr;
    QLabel* LabelStep1 = nullptr;
    QLabel* LabelStep2 = nullptr;
    QLabel* LabelStep3 = nullptr;
    QLabel* LabelStep4 = nullptr;
    QLabel* ImageViewBk = nullptr;
    QFrame* PanelViewBk = nullptr;
    QFrame* PanelPlayBk = nullptr;
    QLabel* ImagePlay = nullptr;
    CropOverlay* CropPlay = nullptr; // the cut-out window, over the picture
    QLabel* LabelPTS = nullptr;
    TrackBar* TrackBarPlay = nullptr;
    BitmapButton* BtnPlay = nullptr;
    BitmapButton* BtnPrvKeyFrame = nullptr;
    BitmapButton* BtnNextFrame = nullptr;
    BitmapButton* BtnNextKeyFrame = nullptr;
    Panel* PanelState = nullptr;
    QLabel* LabelWait = nullptr;
    QLabel* LabelProgress = nullptr; // frames made and the time left
    ProgressBar* RzProgressBar1 = nullptr;
    BitmapButton* BtnCancel = nullptr;

    Panel* PanelCut = nullptr;
    BitmapButton* BtnSetStart = nullptr;
    BitmapButton* BtnGoToStart = nullptr;
    QLabel* LabelLen = nullptr;
    QLabel* LabelStart = nullptr;
    QLabel* LabelEnd = nullptr;
    BitmapButton* BtnGoToEnd = nullptr;
    BitmapButton* BtnSetEnd = nullptr;

    Panel* PanelGif = nullptr;
    QLabel* LabelGif = nullptr;
    QFrame* SeparatorGif = nullptr;
    QFrame* RzSeparator1 = nullptr;
    QLabel* LabelGifSize = nullptr;
    SpinEdit* SpinEditScale = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* CheckBoxCustom = nullptr;
    QLabel* LabelGifWidth = nullptr;
    SpinEdit* SpinEditWidth = nullptr;
    QLabel* LabelGifHeight = nullptr;
    SpinEdit* SpinEditHeight = nullptr;
    QCheckBox* CheckBoxStretch = nullptr;
    QLabel* LabelX = nullptr;
    SpinEdit* SpinEditX = nullptr;
    QLabel* LabelY = nullptr;
    SpinEdit* SpinEditY = nullptr;
    QLabel* LabelGifSpeed = nullptr;
    SpinEdit* SpinEditSpeed = nullptr;
    QLabel* Label3 = nullptr;
    BitmapButton* BtnWM = nullptr;
    QLabel* LabelPos = nullptr;
    Panel* RzPanel1 = nullptr;
    QLabel* ImageWM = nullptr;
    QLabel* LabelGifFrame = nullptr;
    QComboBox* ComboBoxFrameCount = nullptr;
    QLabel* LabelGifColor = nullptr;
    QComboBox* ComboBoxColor = nullptr;
    QCheckBox* LabelGifLoop = nullptr;
    QCheckBox* CheckBoxPingPong = nullptr;
    QCheckBox* CheckBoxReverse = nullptr;
    QLabel* LabelEndPause = nullptr;
    SpinEdit* SpinEditEndPause = nullptr;
    QLabel* LabelEndPauseUnit = nullptr;
    BitmapButton* BtnPreview = nullptr;
    QMenu* PopupMenuLanguage = nullptr;
    QList<QPixmap> ImageListLanguage;

private:
    void chooseStartLanguage();
    void layOutStartHints();
    void layOutLanguageLabel();
    // The text watermark editor behind the watermark dialog's Text button.
    void useTextWatermarkEditor();
    void showWatermark();
    void closeTimeEdit();
    bool timeEditEvent(QEvent* event);
    QPointer<QLineEdit> timeEdit_; // the start or end box being typed into

    std::unique_ptr<TUserDialogs> dialogs_;
    TAppPaths paths_;
    std::function<QString()> systemLanguage_;
    TMessages messages_;
    QStringList languageNames_;
    QString currentLanguage_;
    QString versionText_ = "3.0.0.0"; // the settings file's Version key, kept as stored
    bool watermarkStored_ = false;
    bool watermarkRemoved_ = false; // taken away by the user in this run
    bool watermarkChanged_ = false; // set in this run, not yet stored
    friend struct SettingsTable;
    // The open video and the threads that move through it.
    TPlayerController player_;
    BgraImage FFrameBitmap;
    // The GIF's options (and the watermark of ImageWM); the clip is added
    // by Job(). The controls show it through bindings_.
    TGifJob job_;
    std::unique_ptr<TJobBindings> bindings_;

    bool FLoading = false;
    bool FConverting = false;
    bool FSyncingTrackBar = false;
    int FVideoWidth = -1;
    int FVideoHeight = -1;
    double FFrameDuration = -1.0;
    std::int64_t FDuration = 0;
    std::int64_t FCurrentTime = 0;
    TClipMarks FClip;
    int FLastTrackPos = 0;
    int FMaxFrameCountAsk = kDefaultMaxFrameCountAsk;
    int FMaxWHAsk = kDefaultMaxWHAsk;
    QString lastGifName_;
    QString lastGifVideo_;        // the video lastGifName_ was chosen for
    QString videoFile_;           // the open video's name; a save never overwrites it
    QString clipCut_;             // the last conversion held part of its clip only
    bool closeRequested_ = false; // close once the running conversion has stopped
    QTimer scrubTimer_;           // a scrub has rested
    bool scrubHeld_ = false;      // the rest of a held thumb has begun
    // How long a scrub rests before its exact picture: let go, and held.
    static constexpr int kScrubRestMs = 150;
    static constexpr int kHeldRestMs = 450;
    std::optional<std::int64_t> scrubTarget_; // the time a scrub ends on
    std::unique_ptr<TFormShadow> shadow_;
    int margin_ = 0;
    bool translucent_ = false; // the window was made see-through
    bool composited_ = false;  // and the desktop shows it so now
    QTimer compositorCheck_;
    std::unique_ptr<TFrameDrag> drag_;
    std::unique_ptr<TAnchors> anchors_;
    std::optional<QPoint> titlePress_; // pressed on the title, not yet moved
    std::optional<QRect> storedPlace_; // the visible window's, as last left
    QSize storedSize_{kClientWidth, kClientHeight};
    QPointer<TFrmPreveiw> preview_; // a child window, gone once closed
    // A save in the background, its progress shown 25 times a second.
    TJobRunner saveRunner_{nullptr, 40};
};

} // namespace lumaroll
