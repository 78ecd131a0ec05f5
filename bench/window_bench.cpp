// How responsive the window stays: the longest gap between processed events
// while a 10-second clip is converted from the window, and while an accurate
// seek (Go To End) runs into a long key-frame interval.
#include "FrmLumaroll.h"
#include "UserDialogs.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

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
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return true; }
    QString OpenVideoFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString SaveGifFile(QWidget*, const QString&) override { return gif_; }
    QString OpenPictureFile(QWidget*, const QString&, const QString&) override { return {}; }
    int RunModal(QDialog&) override { return 0; }

private:
    QString gif_;
};

// Records the longest time between two runs of a 5 ms timer.
class GapMeter {
public:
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
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / "lumaroll-window-bench";
    fs::create_directories(work);
    const std::string clip = (work / "clip.mp4").string();
    const std::string longGop = (work / "long_gop.mp4").string();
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

    lumaroll::TFrmLumaroll window(
        std::make_unique<Answers>(QString::fromStdString((work / "out.gif").string())));
    window.show();
    window.LoadVideo(QString::fromStdString(clip));
    window.BtnSetStartClick();
    for (int i = 0; i < 249; ++i) {
        window.BtnNextFrameClick();
    }
    window.BtnSetEndClick();
    GapMeter meter;
    QElapsedTimer total;
    total.start();
    meter.start();
    window.BtnSaveClick();
    const qint64 convertGap = meter.stop();
    std::printf("convert a 10 s 720p clip (every 4th frame, 20 %%): %.1f s, longest gap between "
                "events %lld ms\n",
                total.elapsed() / 1000.0, static_cast<long long>(convertGap));

    window.LoadVideo(QString::fromStdString(longGop));
    for (int i = 0; i < 250; ++i) {
        window.BtnNextFrameClick();
    }
    window.BtnSetEndClick();
    window.TrackBarPlay->setValue(0);
    total.restart();
    meter.start();
    window.BtnGoToEndClick();
    const qint64 seekGap = meter.stop();
    std::printf("(at %s)\n", qPrintable(window.LabelPTS->text()));
    std::printf("Go To End at 10 s into one 20 s key-frame interval: %.2f s, longest gap %lld ms\n",
                total.elapsed() / 1000.0, static_cast<long long>(seekGap));
    fs::remove_all(work);
    return 0;
}
