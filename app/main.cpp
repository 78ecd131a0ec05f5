// Lumaroll: turns a clip of a video into an animated GIF.
#include "app/main/FrmLumaroll.h"
#include "app/main/TerminationSignals.h"

#include <QApplication>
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
    // Ended by the system or the terminal: cancel, save, then leave every
    // event loop, modal dialogs' included, so that the window is destroyed
    // normally.
    lumaroll::TerminationSignals endSignals;
    QObject::connect(&endSignals, &lumaroll::TerminationSignals::Received, &window, [&window] {
        window.Terminate();
        QCoreApplication::exit(0);
    });
    window.show();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        // A name that is no usable video is refused in words, as from the
        // Open dialog (a missing file too).
        const QString& video = args.at(1);
        QTimer::singleShot(0, &window, [&window, video] { window.LoadVideo(video); });
    }
    return QApplication::exec();
}
