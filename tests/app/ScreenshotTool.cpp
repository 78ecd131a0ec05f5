// Takes the README's screenshots of the window: empty, and with a video open
// and a clip marked. Run by scripts/screenshots under Xvfb.
#include "FrmLumaroll.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

namespace {

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool shoot(QWidget& window, const QString& path) {
    settle();
    QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull()) {
        shot = window.grab();
    }
    return shot.save(path);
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
    lumaroll::TFrmLumaroll window(nullptr, paths, [language] { return language; });
    window.move(0, 0);
    window.show();
    const QString suffix = language == "English" ? QString() : "-" + language.toLower();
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
    return shoot(window, folder + "/window-clip" + suffix + ".png") ? 0 : 1;
}
