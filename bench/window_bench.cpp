// How responsive the window stays: the longest gap between processed events
// while a 10-second 720p clip is saved from the window (the save runs in the
// background), and while an accurate seek (Go To End) runs into a long
// key-frame interval. The save's time is set against the same conversion
// by lumaroll-cli, run in turn with it (medians of three rounds each).
#include "app/dialogs/UserDialogs.h"
#include "app/main/FrmLumaroll.h"
#include "app/settings/AppPaths.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Answers every dialog: Yes, and the given GIF name.
class Answers : public lumaroll::TUserDialogs {
public:
    explicit Answers(QString gif) : gif_(std::move(gif)) {}
    void ShowInfo(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "info: %s\n", qPrintable(text));
    }
    void ShowError(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    // Every question is answered yes, and both open dialogs return an empty name.
    bool AskYesNo(QWidget*, const QString&, const QString&, Default) override { return true; }
    QString OpenVideoFile(QWidget*, const QString&, const QString&) override { return {}; }
    // The save dialog always returns the GIF path given to the constructor.
    QString SaveGifFile(QWidget*, const QString&) override { return gif_; }
    QString OpenPictureFile(QWidget*, const QString&, const QString&) override { return {}; }
    int RunModal(QDialog&) override { return 0; }
    lumaroll::TAfterSave ShowSaved(QWidget*, const QString&, const QString&, const QString&,
                                   const QString&) override {
        return lumaroll::TAfterSave::Close;
    }

private:
    QString gif_;
};

// Records the longest time between two runs of a 5 ms timer.
class GapMeter {
public:
    // Each timeout takes the time since the previous one and restarts the clock. Ticks only come
    // while events are processed, so the longest gap is the longest time events went unhandled.
    GapMeter() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 stop() {
        timer_.stop();
        // Also counts the time since the last tick, so a stall that lasts until stop is not
        // missed.
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Takes its own copy, so the caller's order is kept. For three values it returns the middle one;
// values must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds a command takes.
double timeCommand(const std::string& command) {
    QElapsedTimer clock;
    clock.start();
    // A failed command is reported, but its time is still returned and counted.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
    }
    return static_cast<double>(clock.elapsed()) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is created, so the window runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / "lumaroll-window-bench";
    fs::create_directories(work);
    const std::string clip = (work / "clip.mp4").string();
    const std::string longGop = (work / "long_gop.mp4").string();
    // Two test clips are made: 10 s at 25 fps for the save, and 20 s with a single key frame (-g
    // 1000, scene cuts off) for the seek.
    std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t 10 "
                 "-c:v libx264 "
                 "-pix_fmt yuv420p '" +
                 clip + "'")
                    .c_str());
    std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t 20 "
                 "-c:v libx264 "
                 "-g 1000 -sc_threshold 0 -pix_fmt yuv420p '" +
                 longGop + "'")
                    .c_str());

    const QString settings = QString::fromStdString((work / "settings").string());
    std::filesystem::create_directories(settings.toStdString());
    // The window owns the dialog answers, which give out.gif as the save name, and it keeps its
    // settings in the work folder.
    auto owned = std::make_unique<lumaroll::TFrmLumaroll>(
        std::make_unique<Answers>(QString::fromStdString((work / "out.gif").string())),
        lumaroll::TAppPaths::ForFolder(settings));
    lumaroll::TFrmLumaroll& window = *owned;
    window.show();
    window.LoadVideo(QString::fromStdString(clip));
    window.BtnSetStartClick();
    // From the first picture, 249 steps reach picture 249, which is 9.96 s at 25 fps. That is the
    // same end the command line gets with --end 9.96.
    for (int i = 0; i < 249; ++i) {
        window.BtnNextFrameClick();
    }
    window.BtnSetEndClick();
    // The window's options are the defaults, as the command line's are.
    const std::string cli = std::string(LUMAROLL_CLI) + " convert '" + clip + "' -o '" +
                            (work / "cli.gif").string() + "' --end 9.96 -q";
    std::vector<double> saves;
    std::vector<double> peers;
    std::vector<double> gaps;
    for (int round = 0; round < 3; ++round) {
        GapMeter meter;
        QElapsedTimer total;
        total.start();
        meter.start();
        window.BtnSaveClick();
        // The save runs in the background, so events are pumped until it finishes while the meter
        // watches the gaps between them.
        while (window.Converting()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        gaps.push_back(static_cast<double>(meter.stop()));
        saves.push_back(static_cast<double>(total.elapsed()) / 1000.0);
        // The command line runs right after each window save, so both take turns under similar
        // machine load.
        peers.push_back(timeCommand(cli));
    }
    std::printf("save a 10 s 720p clip from the window (every 4th frame, 20 %%): %.2f s, the "
                "command line %.2f s, ratio %.2f (medians of 3)\n",
                median(saves), median(peers), median(saves) / median(peers));
    std::printf("longest gap between events while saving: %.0f ms (median of 3; worst %.0f ms)\n",
                median(gaps), *std::max_element(gaps.begin(), gaps.end()));

    window.LoadVideo(QString::fromStdString(longGop));
    // 250 steps put the end at 10 s, midway through the single key-frame interval. The track bar
    // then goes back to 0 before Go To End.
    for (int i = 0; i < 250; ++i) {
        window.BtnNextFrameClick();
    }
    window.BtnSetEndClick();
    window.TrackBarPlay->setValue(0);
    GapMeter meter;
    QElapsedTimer total;
    total.start();
    meter.start();
    window.BtnGoToEndClick();
    while (window.Seeking()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const qint64 seekGap = meter.stop();
    std::printf("(at %s)\n", qPrintable(window.LabelPTS->text()));
    std::printf("Go To End at 10 s into one 20 s key-frame interval: %.2f s, longest gap %lld ms\n",
                total.elapsed() / 1000.0, static_cast<long long>(seekGap));
    // The window is destroyed before the work folder is removed, since its settings folder lies
    // inside that folder.
    owned.reset(); // writes its settings
    fs::remove_all(work);
    return 0;
}
