// Lumaroll: turns a clip of a video into an animated GIF.
#include "FrmLumaroll.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit then fails a save like a full disk (reported, no
    // temporary file left) instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumaroll");
    QApplication::setDesktopFileName("lumaroll");

    lumaroll::TFrmLumaroll window;
    window.show();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1 && QFileInfo::exists(args.at(1))) {
        const QString& video = args.at(1);
        QTimer::singleShot(0, &window, [&window, video] { window.LoadVideo(video); });
    }
    return QApplication::exec();
}
