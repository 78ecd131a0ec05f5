// Takes the README's screenshots of the window: empty, and with a video open
// and a clip marked; in English also the preview window and the watermark
// dialog. Run by scripts/screenshots under Xvfb.
#include "app/dialogs/FrmPreveiw.h"
#include "app/dialogs/FrmTextWatermark.h"
#include "app/dialogs/GifResultPanel.h"
#include "app/dialogs/Pictures.h"
#include "app/main/FrmLumaroll.h"
#include "app/settings/LanguageSection.h"
#include "widgets/BitmapButton.h"
#include "widgets/LayerView.h"
#include "widgets/SpinEdit.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <functional>

namespace {

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// Processes events until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return done();
}

bool shoot(QWidget& window, const QString& path) {
    settle();
    QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull()) {
        shot = window.grab();
    }
    return shot.save(path);
}

// The real dialogs, except that the watermark dialog is photographed and
// closed with OK.
class ShootingDialogs : public lumaroll::TQtDialogs {
public:
    explicit ShootingDialogs(QString path) : path_(std::move(path)) {}
    int RunModal(QDialog& dialog) override {
        dialog.show();
        shoot(dialog, path_);
        return QDialog::Accepted;
    }
    // A save goes to a file of its own; a cancel is meant.
    QString SaveGifFile(QWidget*, const QString&) override { return saveTo_; }
    bool AskYesNo(QWidget*, const QString&, const QString&, Default) override { return true; }
    QString saveTo_;

private:
    QString path_;
};

// A watermark: the program's icon and its name, half transparent.
lumaroll::RgbaImage watermarkPicture() {
    QImage picture(150, 40, QImage::Format_RGBA8888);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setOpacity(0.75);
    QIcon(":/icons/lumaroll.svg").paint(&p, 2, 2, 36, 36);
    QFont font = p.font();
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(42, 0, 108, 40), Qt::AlignVCenter, "Lumaroll");
    p.end();
    return lumaroll::ToRgbaImage(picture);
}

// The text watermark editor with a rotated and a shadowed text, in the
// window's language.
bool shootTextEditor(const QString& path, const lumaroll::TFrmLumaroll& window) {
    lumaroll::TQtDialogs dialogs;
    QTemporaryDir folder;
    lumaroll::TFrmTextWatermark editor(nullptr, dialogs, folder.path() + "/w.tmp");
    editor.setWindowTitle("Text watermark");
    lumaroll::ApplyWindowLanguage(&editor, window.CurrentPackFile(), window.CurrentLanguage());
    editor.FitLabels();
    editor.NewWorkspace(320, 180);
    editor.SpinEditTran->setValue(60);
    const auto add = [&editor](QPointF at, const QString& text, int size, int angle, bool shadow,
                               int colorIndex) {
        editor.ImageEnVect1->scene()->clearSelection();
        editor.SpinEditFontSize->setValue(size);
        editor.SpinEditAngle->setValue(angle);
        editor.CheckBoxShadow->setChecked(shadow);
        editor.BtnBold->setChecked(true);
        editor.ColorComboBoxFont->setCurrentIndex(colorIndex);
        editor.BtnAdd->click();
        lumaroll::TextObject* object = editor.PlaceText(at);
        object->setPlainText(text);
        object->SetBox({200, 50});
        object->EndEditing();
        return object;
    };
    add({20, 20}, "Lumaroll", 26, 0, true, 12);         // blue, with its shadow
    add({90, 100}, "made with love", 16, -15, true, 9); // red, rotated
    editor.BtnFitClick();
    editor.show();
    editor.move(40, 40);
    return shoot(editor, path);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        qWarning("usage: screenshot_tool VIDEO OUTPUT_FOLDER [LANGUAGE]");
        return 2;
    }
    const QString video = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString language = argc > 3 ? QString::fromLocal8Bit(argv[3]) : "English";
    // Fresh settings, the program's language packs, the language as the system's.
    QTemporaryDir settings;
    lumaroll::TAppPaths paths = lumaroll::TAppPaths::ForFolder(settings.path());
    paths.LanguagesDir = lumaroll::TAppPaths::ForProgram().LanguagesDir;
    QFile options(paths.OptionsFile());
    options.open(QIODevice::WriteOnly);
    options.write("[LANGUAGE]\nDefault=\n");
    options.close();
    const QString suffix = language == "English" ? QString() : "-" + language.toLower();
    auto dialogs =
        std::make_unique<ShootingDialogs>(folder + "/watermark-dialog" + suffix + ".png");
    ShootingDialogs* shooting = dialogs.get();
    QTemporaryDir saveFolder;
    lumaroll::TFrmLumaroll window(std::move(dialogs), paths, [language] { return language; });
    // For the frame's shot, a light desk behind the window, so that the halo
    // shows against it.
    QWidget desk(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    if (!qEnvironmentVariable("LUMAROLL_SHOT_FRAME").isEmpty()) {
        desk.setStyleSheet("background: #f4f4f4;");
        desk.setGeometry(0, 0, 600, 720);
        desk.show();
    }
    window.move(40, 40);
    window.show();
    window.raise();
    if (!shoot(window, folder + "/window-empty" + suffix + ".png")) {
        return 1;
    }
    window.LoadVideo(video);
    for (int i = 0; i < 25; ++i) {
        window.BtnNextFrameClick();
    }
    window.BtnSetStartClick();
    for (int i = 0; i < 70; ++i) {
        window.BtnNextFrameClick();
    }
    window.BtnSetEndClick();
    if (!shoot(window, folder + "/window-clip" + suffix + ".png")) {
        return 1;
    }
    // The frame as the desktop shows it, with the halo around it where a
    // compositing manager runs.
    if (const QString frame = qEnvironmentVariable("LUMAROLL_SHOT_FRAME"); !frame.isEmpty()) {
        settle();
        const QRect around = window.frameGeometry().adjusted(-24, -24, 24, 24);
        window.screen()
            ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
            .save(folder + "/" + frame);
    }
    // A command that photographs the whole desktop (a Wayland compositor's
    // own screenshooter: a program may not read the screen there).
    if (const QString command = qEnvironmentVariable("LUMAROLL_SHOT_COMMAND"); !command.isEmpty()) {
        settle();
        return QProcess::execute("sh", {"-c", command}) == 0 ? 0 : 1;
    }
    // The window made larger, with the clip as it is.
    if (const QString grown = qEnvironmentVariable("LUMAROLL_SHOT_GROWN"); !grown.isEmpty()) {
        window.resize(window.size() + QSize(180, 180));
        if (!shoot(window, folder + "/" + grown)) {
            return 1;
        }
        return 0;
    }
    if (!suffix.isEmpty()) {
        // The watermark dialog and the text editor in the pack's language.
        window.BtnWMClick();
        return shootTextEditor(folder + "/text-watermark-editor" + suffix + ".png", window) ? 0 : 1;
    }
    // A window cut out of the frame at 50 %, a watermark, 32 colours.
    window.SpinEditScale->setValue(50);
    window.CheckBoxCustom->setChecked(true);
    window.CheckBoxStretch->setChecked(false);
    window.SpinEditWidth->setValue(320);
    window.SpinEditHeight->setValue(180);
    window.SpinEditX->setValue(60);
    window.SpinEditY->setValue(40);
    window.ComboBoxColor->setCurrentIndex(3);
    window.SetWatermark(watermarkPicture(), 160, 130);
    // The cut-out window over the picture, as it is dragged.
    if (!shoot(window, folder + "/window-crop.png")) {
        return 1;
    }
    window.BtnWMClick();
    window.BtnPreviewClick();
    lumaroll::TFrmPreveiw* preview = window.Preview();
    if (preview == nullptr) {
        return 1;
    }
    // With the size estimate under the lines, then with the GIF playing.
    lumaroll::TGifResultPanel& result = *preview->PanelResult;
    if (!waitFor([&result] { return result.LabelEstimate->text().contains(" frames, "); }, 60000) ||
        !shoot(*preview, folder + "/preview-window.png")) {
        return 1;
    }
    result.BtnPlayGif->click();
    if (!waitFor([&result] { return result.Playing(); }, 120000)) {
        return 1;
    }
    waitFor([] { return false; }, 1500);
    if (!shoot(*preview, folder + "/preview-gif-playing.png")) {
        return 1;
    }
    window.ClosePreview();
    // The progress panel of a long save (every frame, full size), once it
    // tells the time left; then the save is cancelled.
    window.CheckBoxCustom->setChecked(false);
    window.SpinEditScale->setValue(100);
    window.ComboBoxFrameCount->setCurrentIndex(0);
    window.BtnGoToStartClick();
    waitFor([&window] { return !window.Seeking(); }, 10000);
    window.BtnSetStartClick();
    window.TrackBarPlay->setValue(window.TrackBarPlay->maximum());
    waitFor([] { return false; }, 500);
    window.BtnSetEndClick();
    shooting->saveTo_ = saveFolder.path() + "/long.gif";
    window.BtnSaveClick();
    waitFor([&window] { return window.LabelProgress->text().contains(" s"); }, 20000);
    const bool progressShot = shoot(window, folder + "/window-progress.png");
    window.BtnCancel->click();
    waitFor([&window] { return !window.Converting(); }, 20000);
    if (!progressShot) {
        return 1;
    }
    return shootTextEditor(folder + "/text-watermark-editor.png", window) ? 0 : 1;
}
