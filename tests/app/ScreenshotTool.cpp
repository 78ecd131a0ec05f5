// Takes the README's screenshots of the window: empty, and with a video open
// and a clip marked. Run by scripts/screenshots under Xvfb.
#include "FrmLumaroll.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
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
        qWarning("usage: screenshot_tool VIDEO OUTPUT_FOLDER");
        return 2;
    }
    const QString video = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    lumaroll::TFrmLumaroll window;
    window.move(0, 0);
    window.show();
    if (!shoot(window, folder + "/window-empty.png")) {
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
    return shoot(window, folder + "/window-clip.png") ? 0 : 1;
}
