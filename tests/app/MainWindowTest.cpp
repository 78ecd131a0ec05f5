// The main window on the offscreen platform with real clips: states, the
// save checks, marks, stepping, the picture's place, and whole saves.
#include "FakeDialogs.h"
#include "SaveAndWait.h"
#include "app/main/FrmLumaroll.h"
#include "app/main/TerminationSignals.h"
#include "app/settings/IniFile.h"
#include "support/FfmpegTools.h"
#include "support/GiflibDecoder.h"
#include "support/ProbeFrames.h"
#include "support/Process.h"
#include "video/MediaTime.h"
#include "video/PlayerMath.h"
#include "widgets/BitmapButton.h"
#include "widgets/CropOverlay.h"
#include "widgets/Panel.h"
#include "widgets/SpinEdit.h"
#include "widgets/TrackBar.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <limits>
#include <memory>
#include <unistd.h>

using namespace lumaroll;

namespace {

// The longest the window may go without handling an event while it saves.
// Sanitized builds run everything several times slower, the window too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 kLongestGapMs = 200;
#else
constexpr qint64 kLongestGapMs = 50;
#endif

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    QString clip_;   // 25 fps, 160x120, 3 s, key frame every 25
    QString clip43_; // 4:3 picture
    QString still_;
    QString oneKey_; // 25 fps, 4 s, a single key frame

    struct Window {
        test::FakeDialogs* dialogs;
        std::unique_ptr<TFrmLumaroll> frm;
    };
    Window makeWindow() {
        auto dialogs = std::make_unique<test::FakeDialogs>();
        test::FakeDialogs* raw = dialogs.get();
        // A program folder of the test's own: the window reads and writes its settings there.
        auto frm = std::make_unique<TFrmLumaroll>(
            std::move(dialogs), TAppPaths::ForFolder(QString::fromStdString(dir_->path())),
            [] { return QString("English"); });
        frm->show();
        return {raw, std::move(frm)};
    }
    Window withVideo(const QString& video) {
        Window w = makeWindow();
        w.frm->LoadVideo(video);
        return w;
    }
    void key(TFrmLumaroll& f, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(f.TrackBarPlay, k, m);
    }

    // Saves the clip of video at scale, every frame, and checks what the
    // progress panel showed on the way.
    void watchProgress(const QString& video, int scale, const QString& limitKB) {
        Window w = withVideo(video);
        TFrmLumaroll& f = *w.frm;
        f.BtnSetStartClick();
        f.TrackBarPlay->setValue(f.TrackBarPlay->maximum());
        QTRY_VERIFY(f.CurrentTime() > 7000000);
        f.BtnSetEndClick();
        f.SpinEditScale->setValue(scale);
        f.ComboBoxFrameCount->setCurrentIndex(0); // every frame
        w.dialogs->saveAnswer = QString::fromStdString(dir_->file("long.gif"));
        QStringList seen;
        QTimer watch;
        watch.setInterval(5);
        int withoutCancel = 0;
        connect(&watch, &QTimer::timeout, [&] {
            if (f.PanelState->isVisible()) {
                withoutCancel += f.BtnCancel->isVisible() ? 0 : 1;
                const QString now = f.LabelWait->text() + " | " + f.LabelProgress->text();
                if (seen.isEmpty() || seen.last() != now) {
                    seen << now;
                }
            }
        });
        watch.start();
        QVERIFY(test::saveAndWait(f));
        watch.stop();
        QVERIFY2(w.dialogs->errors.isEmpty(), qPrintable(w.dialogs->errors.join('|')));
        QCOMPARE(withoutCancel, 0);
        // Before the frames' phase only the first phase shows; a fit's
        // estimates and sample are the start of its one bar.
        const QRegularExpression count("^Processing\\.+ \\| (\\d+) of about (\\d+) frames");
        const auto firstCount = std::find_if(seen.begin(), seen.end(), [&count](const QString& l) {
            return count.match(l).hasMatch();
        });
        for (auto line = seen.begin(); line != firstCount; ++line) {
            QVERIFY2(line->startsWith("Locating") ||
                         (limitKB != "0" && line->startsWith("Processing")),
                     qPrintable(seen.join('\n')));
        }
        // The frames' phase, with counts that grow, out of about 200 (with
        // the limit: the frames of the settings chosen).
        std::vector<int> counts;
        for (auto line = firstCount; line != seen.end(); ++line) {
            if (const auto m = count.match(*line); m.hasMatch()) {
                counts.push_back(m.captured(1).toInt());
                if (limitKB == "0") {
                    QVERIFY2(std::abs(m.captured(2).toInt() - 200) <= 2, qPrintable(*line));
                }
            }
        }
        QVERIFY2(counts.size() >= 2, qPrintable(seen.join('\n')));
        QVERIFY(counts.back() > counts.front());
        if (limitKB == "0") {
            QVERIFY(std::is_sorted(counts.begin(), counts.end()));
            QVERIFY2(seen.filter("s left").size() > 0 || counts.size() < 10,
                     qPrintable(seen.join('\n')));
        } else {
            QVERIFY2(w.dialogs->infos.join('|').contains("Expected quality"),
                     qPrintable(w.dialogs->infos.join('|')));
        }
    }

private slots:
    void initTestCase() {
        if (!test::haveProgram("ffmpeg")) {
            QSKIP("ffmpeg is not installed");
        }
        dir_ = std::make_unique<test::TempDir>();
        clip_ = QString::fromStdString(dir_->file("clip.mp4"));
        clip43_ = QString::fromStdString(dir_->file("clip43.mp4"));
        still_ = QString::fromStdString(dir_->file("still.png"));
        test::runCommand(
            "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=160x120:rate=25 -t 3 -c:v libx264 "
            "-g 25 -bf 2 -pix_fmt yuv420p '" +
            clip_.toStdString() + "'");
        test::runCommand(
            "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=200x150:rate=25 -t 1 -c:v libx264 "
            "-pix_fmt yuv420p '" +
            clip43_.toStdString() + "'");
        test::runCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=64x48 -frames:v 1 '" +
                         still_.toStdString() + "'");
        oneKey_ = QString::fromStdString(dir_->file("onekey.mp4"));
        test::runCommand(
            "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=96x64:rate=25 -t 4 -c:v libx264 "
            "-g 1000 -sc_threshold 0 -pix_fmt yuv420p '" +
            oneKey_.toStdString() + "'");
    }

    void statesAfterStartRefusalAndOpen() {
        Window w = makeWindow();
        TFrmLumaroll& f = *w.frm;
        auto expectNoVideo = [&] {
            QVERIFY(!f.PanelGif->isEnabled());
            QVERIFY(!f.PanelCut->isEnabled());
            QVERIFY(!f.TrackBarPlay->isEnabled());
            QVERIFY(!f.BtnNextFrame->isEnabled() && !f.BtnNextKeyFrame->isEnabled() &&
                    !f.BtnPrvKeyFrame->isEnabled());
            QVERIFY(!f.LabelPTS->isEnabled());
            QVERIFY(!f.BtnPreview->isEnabled() && !f.BtnWM->isEnabled());
            QVERIFY(f.BtnOpen->isEnabled() && f.BtnSave->isEnabled() && f.BtnHelp->isEnabled());
            QCOMPARE(f.LabelStart->text(), QString("N/A"));
            QVERIFY(!f.LabelLanguage->isVisible());
        };
        expectNoVideo();
        f.LoadVideo(still_);
        QCOMPARE(
            w.dialogs->errors,
            QStringList{"Error: Cannot open the file! It is a still picture, not a video.\n\n" +
                        still_});
        expectNoVideo();
        QVERIFY(!f.Player().IsOpen());

        f.LoadVideo(clip_);
        QVERIFY(f.PanelGif->isEnabled() && f.PanelCut->isEnabled() && f.TrackBarPlay->isEnabled());
        QVERIFY(f.BtnNextFrame->isEnabled() && f.BtnWM->isEnabled() && f.BtnPreview->isEnabled());
        QVERIFY2(!f.SpinEditWidth->isEnabled(), "custom is unticked");
        QCOMPARE(f.SpinEditWidth->value(), 32);
        QCOMPARE(f.LabelPTS->text(), QString("00:00:00.000 / 00:00:03.000"));
        QCOMPARE(f.LabelVideoSize->text(),
                 QString("Frame Width: 160      Frame Height: 120      Frame Delay: 40 ms"));
        QVERIFY(!f.BtnGoToStart->isEnabled());

        // A refused file leaves the open video open.
        f.BtnNextFrameClick();
        f.LoadVideo(still_);
        QCOMPARE(w.dialogs->errors.size(), 2);
        QVERIFY(f.Player().IsOpen() && f.TrackBarPlay->isEnabled());
        QCOMPARE(f.CurrentTime(), std::int64_t{40000});
        QCOMPARE(f.LabelVideoSize->text(),
                 QString("Frame Width: 160      Frame Height: 120      Frame Delay: 40 ms"));
    }

    // Each refused file is named, with what is wrong with it.
    void eachOpenFailureNamesItsReason() {
        const QString folder = QString::fromStdString(dir_->path());
        const QString text = folder + "/notes.mp4";
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray("Shopping list: milk, bread.\n").repeated(200));
        notes.close();
        // The first half of an mp4 whose index sits at its end: cut short.
        const QString cut = folder + "/cut.mp4";
        QFile whole(clip_);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile half(cut);
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(whole.read(whole.size() / 2));
        half.close();
        const QString locked = folder + "/locked.mp4";
        QVERIFY(QFile::copy(clip_, locked));
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        const std::pair<QString, QString> cases[] = {
            {folder + "/gone.mp4", "It does not exist."},
            {text, "It is not a video the FFmpeg libraries can read."},
            {cut, "It is damaged or cut short."},
            {folder, "It is not a regular file."},
            {locked, "You may not read it."},
        };
        for (const auto& [file, reason] : cases) {
            if (file == locked && geteuid() == 0) {
                continue; // root reads every file
            }
            Window w = makeWindow();
            w.frm->LoadVideo(file);
            QCOMPARE(w.dialogs->errors,
                     QStringList{"Error: Cannot open the file! " + reason + "\n\n" + file});
        }
    }

    // A click on the groove goes where it was clicked and ends on that
    // position's own picture; while the thumb is dragged, the time shown is
    // the thumb's.
    void theTrackBarGoesWhereItIsClicked() {
        Window w = withVideo(clip_);
        TFrmLumaroll& f = *w.frm;
        TrackBar& bar = *f.TrackBarPlay;
        const QPoint groove(bar.width() * 7 / 10, bar.height() / 2);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, groove);
        QVERIFY2(bar.value() > 300 && bar.value() < 400, qPrintable(QString::number(bar.value())));
        const std::int64_t wanted = TrackPositionToTime(bar.value(), 3000000);
        QTRY_VERIFY(std::abs(f.CurrentTime() - wanted) < 40000);
        QVERIFY(std::abs(f.CurrentTime() - wanted) < 40000);

        // Dragging from the thumb to about a third: between key frames.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(2, bar.height() / 2));
        QTRY_COMPARE(f.CurrentTime(), std::int64_t{0});
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(bar.width() * 7 / 10, bar.height() / 2));
        QTest::mouseMove(&bar, QPoint(bar.width() * 4 / 10, bar.height() / 2));
        const std::int64_t thumb = TrackPositionToTime(bar.value(), 3000000);
        QVERIFY(thumb > 1000000 && thumb < 1400000);
        QVERIFY2(f.LabelPTS->text().startsWith(QString::fromStdString(FormatMediaTime(thumb))),
                 qPrintable(f.LabelPTS->text()));
        QTest::mouseRelease(&bar, Qt::LeftButton, {},
                            QPoint(bar.width() * 4 / 10, bar.height() / 2));
        QTRY_VERIFY(std::abs(f.CurrentTime() - thumb) < 40000);
    }

    // A time typed into the start or end box goes there and sets the mark;
    // text that is no time is refused with a hint; Escape gives up.
    void typedTimesGoAndMark() {
        Window w = withVideo(clip_);
        TFrmLumaroll& f = *w.frm;
        QTest::mouseClick(f.LabelStart, Qt::LeftButton);
        auto* field = f.findChild<QLineEdit*>("EditStartTime");
        QVERIFY(field != nullptr && field->isVisible());
        field->selectAll();
        QTest::keyClicks(field, "1.5");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(f.Clip().HasStart());
        QVERIFY(std::abs(f.Clip().Start() - 1500000) <= 20000);
        QCOMPARE(f.CurrentTime(), f.Clip().Start());
        QTRY_VERIFY(f.findChild<QLineEdit*>("EditStartTime") == nullptr);

        QVERIFY(f.MarkTypedTime(false, "00:00:02.400"));
        QCOMPARE(f.Clip().End(), std::int64_t{2400000});
        QCOMPARE(f.LabelEnd->text(), QString("00:00:02.400"));
        // Refused: the marks stay, the field stays for mending, with the hint.
        f.EditMarkTime(false);
        for (const char* bad : {"1:75", "abc", "2,5", ""}) {
            QVERIFY2(!f.MarkTypedTime(false, bad), bad);
        }
        field = f.findChild<QLineEdit*>("EditEndTime");
        QVERIFY(field != nullptr && field->toolTip().contains("MM:SS"));
        QCOMPARE(f.Clip().End(), std::int64_t{2400000});
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(f.findChild<QLineEdit*>("EditEndTime") == nullptr);

        // Space at the video's end plays again from the clip's start.
        f.TrackBarPlay->setValue(f.TrackBarPlay->maximum());
        QTRY_VERIFY(f.CurrentTime() >= 2920000);
        f.TogglePlay();
        QVERIFY(f.Playing());
        QVERIFY(f.CurrentTime() <= f.Clip().Start() + 40000);
        f.TogglePlay();
        QVERIFY(!f.Playing());
    }

    // The progress panel says the phase, the frames made of about how many
    // (growing), and, on a long enough save, the time left; a save under a
    // size limit shows its estimates as the first phase, then the same.
    void theProgressPanelInforms_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("limitKB");
        QTest::newRow("plain") << 100 << "0";
        QTest::newRow("size limit") << 50 << "300";
    }
    void theProgressPanelInforms() {
        QFETCH(int, scale);
        QFETCH(QString, limitKB);
        const QString video = QString::fromStdString(dir_->file("long.mp4"));
        if (!QFile::exists(video)) {
            test::makeTestClip(video.toStdString(), "640x360", 25, 8);
        }
        IniFile(dir_->file("Options.ini")).WriteString("GIF", "MaxSizeKB", limitKB.toStdString());
        // (The window writes its settings as it goes: the limit is reset after it.)
        watchProgress(video, scale, limitKB);
        IniFile(dir_->file("Options.ini")).WriteString("GIF", "MaxSizeKB", "0");
    }
    // Dragging a rectangle on the picture sets the cut-out window (W, H, X,
    // Y), and the saved GIF, read by giflib, is that window of the video.
    void aCropDraggedOnThePictureIsTheGif() {
        const QString video = QString::fromStdString(dir_->file("wide.mp4"));
        test::makeTestClip(video.toStdString(), "640x360", 25, 1);
        Window w = withVideo(video);
        TFrmLumaroll& f = *w.frm;
        f.BtnSetStartClick();
        f.BtnNextFrameClick();
        f.BtnSetEndClick();
        f.SpinEditScale->setValue(50); // a 320 x 180 frame
        f.CheckBoxCustom->setChecked(true);
        f.CheckBoxStretch->setChecked(false);
        f.SpinEditWidth->setValue(10);
        f.SpinEditHeight->setValue(10);
        f.SpinEditX->setValue(0);
        f.SpinEditY->setValue(0);
        CropOverlay& crop = *f.CropPlay;
        QVERIFY(crop.isVisible());
        const auto at = [&crop](int x, int y) {
            return (crop.ToView(QRect(x, y, 1, 1)).topLeft() + QPointF(0.3, 0.3)).toPoint();
        };
        QTest::mousePress(&crop, Qt::LeftButton, {}, at(40, 30));
        QTest::mouseMove(&crop, at(120, 80));
        QTest::mouseMove(&crop, at(200, 130));
        QTest::mouseRelease(&crop, Qt::LeftButton, {}, at(200, 130));
        const QRect set(f.SpinEditX->value(), f.SpinEditY->value(), f.SpinEditWidth->value(),
                        f.SpinEditHeight->value());
        QVERIFY2(std::abs(set.x() - 40) <= 1 && std::abs(set.y() - 30) <= 1 &&
                     std::abs(set.width() - 160) <= 2 && std::abs(set.height() - 100) <= 2,
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(set.x())
                                .arg(set.y())
                                .arg(set.width())
                                .arg(set.height())));
        QCOMPARE(crop.Window(), set);
        // Moving it by its middle keeps its size, inside the frame.
        const QPoint middle = crop.ToView(set).center().toPoint();
        QTest::mousePress(&crop, Qt::LeftButton, {}, middle);
        QTest::mouseMove(&crop, middle + QPoint(400, 0));
        QTest::mouseRelease(&crop, Qt::LeftButton, {}, middle + QPoint(400, 0));
        QCOMPARE(f.SpinEditX->value(), 320 - set.width());
        QCOMPARE(f.SpinEditWidth->value(), set.width());
        // The spin boxes move it too.
        f.SpinEditX->setValue(40);
        QCOMPARE(crop.Window().x(), 40);

        const QString gif = QString::fromStdString(dir_->file("crop.gif"));
        w.dialogs->saveAnswer = gif;
        QVERIFY(test::saveAndWait(f));
        const std::string bytes = test::readFile(gif.toStdString());
        const auto decoded = test::decodeWithGiflib({bytes.begin(), bytes.end()});
        QVERIFY(decoded.ok);
        QCOMPARE(decoded.canvasWidth, set.width());
        QCOMPARE(decoded.canvasHeight, set.height());
        const auto shown = test::composeFrames(decoded);
        // The video's first picture as ffmpeg decodes it, halved by 2 x 2 means.
        const auto frames = test::ffmpegFrames(video.toStdString(), 640, 360, nullptr, 1);
        QVERIFY(!frames.empty() && !shown.empty());
        // The GIF's first picture against the video's first picture, cut
        // at the window: close (the palette and the scaler differ a little).
        double difference = 0;
        for (int y = 0; y < set.height(); ++y) {
            for (int x = 0; x < set.width(); ++x) {
                const std::uint32_t a = shown[0][static_cast<std::size_t>(y * set.width() + x)];
                for (int shift : {0, 8, 16}) {
                    int b = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int vx = 2 * (x + 40) + k % 2;
                        const int vy = 2 * (y + set.y()) + k / 2;
                        b += int((frames[0][static_cast<std::size_t>(vy * 640 + vx)] >> shift) &
                                 255);
                    }
                    difference += std::abs(int((a >> shift) & 255) - b / 4);
                }
            }
        }
        difference /= 3.0 * set.width() * set.height();
        QVERIFY2(difference < 12, qPrintable(QString::number(difference)));
    }

    void saveChecks() {
        Window w = makeWindow();
        QVERIFY(test::saveAndWait(*w.frm));
        QCOMPARE(w.dialogs->infos, QStringList{"Information: Please open a video file."});
        w.frm->LoadVideo(clip_);
        QVERIFY(test::saveAndWait(*w.frm));
        QCOMPARE(w.dialogs->infos.last(),
                 QString("Information: Please set the start and end points of the video."));
        QVERIFY(w.dialogs->offeredNames.isEmpty());
    }

    void markRules() {
        Window w = withVideo(clip_);
        TFrmLumaroll& f = *w.frm;
        f.BtnGoToStartClick();
        QTRY_VERIFY(!f.Seeking());
        QCOMPARE(f.CurrentTime(), std::int64_t{0}); // Go To Start without a start does nothing
        for (int i = 0; i < 10; ++i) {
            f.BtnNextFrameClick();
        }
        f.BtnSetEndClick();
        QCOMPARE(f.LabelStart->text(), QString("00:00:00.400"));
        QCOMPARE(f.LabelEnd->text(), QString("00:00:00.400"));
        QCOMPARE(f.LabelLen->text(), QString("Length: 00:00:00.000"));
        QVERIFY(f.BtnGoToStart->isEnabled() && f.BtnGoToEnd->isEnabled());
        for (int i = 0; i < 5; ++i) {
            f.BtnNextFrameClick();
        }
        f.BtnSetStartClick();
        QCOMPARE(f.Clip().Start(), 600000);
        QCOMPARE(f.Clip().End(), 600000); // a start past the end drags the end along
        QCOMPARE(f.TrackBarPlay->SelStart(), f.TrackBarPlay->SelEnd());
        f.BtnNextKeyFrameClick();
        f.BtnSetEndClick();
        QCOMPARE(f.Clip().End(), 1000000); // the next key frame at 1 s
        QCOMPARE(f.LabelLen->text(), QString("Length: 00:00:00.400"));
        // Go To Start seeks on a thread of its own: meanwhile the window
        // takes no other move of the player, then shows the picture.
        f.BtnGoToStartClick();
        QVERIFY(f.Seeking());
        f.BtnNextFrameClick();
        f.BtnGoToEndClick();
        QTRY_VERIFY(!f.Seeking());
        QCOMPARE(f.CurrentTime(), 600000);
        QCOMPARE(f.LabelPTS->text().left(12), QString("00:00:00.600"));
        f.BtnGoToEndClick();
        QTRY_VERIFY(!f.Seeking());
        QCOMPARE(f.CurrentTime(), 1000000);
    }

    void trackBarAndKeys() {
        Window w = withVideo(clip_);
        TFrmLumaroll& f = *w.frm;
        const std::int64_t start = f.CurrentTime();
        key(f, Qt::Key_Up);
        QCOMPARE(f.CurrentTime(), start + 40000); // one position forward is one frame
        key(f, Qt::Key_Up);
        key(f, Qt::Key_Down);
        QCOMPARE(f.CurrentTime(), start + 40000); // and one back is one frame back
        key(f, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(f.CurrentTime(), start + 80000);
        key(f, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(f.CurrentTime(), start + 40000); // Shift+Left: one frame back
        key(f, Qt::Key_Right);
        QCOMPARE(f.CurrentTime(), 1000000); // Right: the next key frame
        key(f, Qt::Key_Left);
        QCOMPARE(f.CurrentTime(), std::int64_t{0}); // Left: the key frame before
        f.TrackBarPlay->setValue(250);
        QVERIFY(f.CurrentTime() <= 1500000);
        QCOMPARE(f.CurrentTime() % 1000000, 0); // a jump lands on a key frame
    }

    void pictureIsCentred() {
        Window w = withVideo(clip43_);
        TFrmLumaroll& f = *w.frm;
        QFrame* play = f.findChild<QFrame*>("PanelPlayBk");
        QFrame* view = f.findChild<QFrame*>("PanelViewBk");
        QVERIFY(view->isVisible());
        QCOMPARE(play->height(), view->height());
        // 447 - 150 x 447 / 200 ... : margins of (447 - 336) / 2 = 55.5, rounded to 56.
        QCOMPARE(play->x(), 56);
        QCOMPARE(play->width(), view->width() - 112);
    }

    void warningsAndAWholeSave() {
        Window w = withVideo(clip_);
        TFrmLumaroll& f = *w.frm;
        f.BtnSetStartClick();
        for (int i = 0; i < 30; ++i) {
            f.BtnNextFrameClick();
        }
        f.BtnSetEndClick();
        f.ComboBoxFrameCount->setCurrentIndex(0); // every frame
        f.SpinEditScale->setValue(400);
        f.CheckBoxCustom->setChecked(true);
        f.CheckBoxStretch->setChecked(true);
        f.SpinEditWidth->setValue(501);
        w.dialogs->answerYes = false;
        QVERIFY(test::saveAndWait(f));
        QCOMPARE(w.dialogs->questions.size(), 1);
        QVERIFY(w.dialogs->questions[0].contains("A large width or height"));
        // A warning: Enter goes on with the save.
        QCOMPARE(w.dialogs->defaults[0], TUserDialogs::Default::Yes);
        f.SpinEditWidth->setValue(500);
        f.SpinEditHeight->setValue(200);
        w.dialogs->answerYes = true;
        const QString gif = QString::fromStdString(dir_->file("window.gif"));
        w.dialogs->saveAnswer = gif;
        const std::int64_t before = f.CurrentTime();
        QVERIFY(test::saveAndWait(f));
        QCOMPARE(w.dialogs->questions.size(), 1); // 500 does not warn
        // The first time the video's own name is offered, in its folder.
        QCOMPARE(w.dialogs->offeredNames.first(), QString::fromStdString(dir_->file("clip.gif")));
        QCOMPARE(f.CurrentTime(), before); // the player is back where it stood
        QVERIFY(
            w.dialogs->infos.last().endsWith("The GIF file was created successfully.\r\n" + gif));
        QFile file(gif);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto decoded = test::decodeWithGiflib({bytes.begin(), bytes.end()});
        QVERIFY(decoded.ok);
        QCOMPARE(decoded.canvasWidth, 500);
        QCOMPARE(decoded.canvasHeight, 200);
        QCOMPARE(static_cast<int>(decoded.frames.size()), 31);
        QVERIFY2(f.PanelGif->isEnabled(), "unlocked afterwards");
        QVERIFY(test::saveAndWait(f));
        QCOMPARE(w.dialogs->offeredNames.last(), gif); // the last name is offered again
    }

    void theWindowStaysFreeWhileSaving() {
        // A 720p clip saved whole: the window's events go on all the while
        // (the accurate seek to the start runs in the background too).
        const QString video = QString::fromStdString(dir_->file("hd.mp4"));
        test::runCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -t 4 "
                         "-c:v libx264 -pix_fmt yuv420p '" +
                         video.toStdString() + "'");
        Window w = withVideo(video);
        TFrmLumaroll& f = *w.frm;
        f.TrackBarPlay->setValue(f.TrackBarPlay->maximum() / 8);
        QTRY_VERIFY(f.CurrentTime() > 0);
        f.BtnSetStartClick();
        f.TrackBarPlay->setValue(f.TrackBarPlay->maximum());
        QTRY_VERIFY(f.CurrentTime() > 3000000);
        f.BtnSetEndClick();
        f.ComboBoxFrameCount->setCurrentIndex(0);
        f.SpinEditScale->setValue(50);
        w.dialogs->saveAnswer = QString::fromStdString(dir_->file("hd.gif"));
        // The smallest of up to three saves' longest gaps: another process
        // taking the cores for a moment is the machine's, not the window's.
        qint64 best = std::numeric_limits<qint64>::max();
        for (int attempt = 0; attempt < 3 && best > kLongestGapMs; ++attempt) {
            QElapsedTimer clock;
            qint64 last = 0;
            qint64 longestGap = 0;
            QTimer ticker;
            ticker.setInterval(5);
            connect(&ticker, &QTimer::timeout, &f, [&] {
                const qint64 now = clock.elapsed();
                longestGap = std::max(longestGap, now - last);
                last = now;
            });
            clock.start();
            ticker.start();
            QVERIFY(test::saveAndWait(f));
            ticker.stop();
            QVERIFY2(w.dialogs->infos.last().contains("successfully"),
                     qPrintable(w.dialogs->infos.join('|') + w.dialogs->errors.join('|')));
            qInfo("longest gap between two timer events while saving: %lld ms (%lld ms in all)",
                  static_cast<long long>(longestGap), static_cast<long long>(clock.elapsed()));
            QVERIFY2(clock.elapsed() > 300, "the save took a while");
            best = std::min(best, longestGap);
        }
        QVERIFY2(best <= kLongestGapMs, qPrintable(QString::number(best)));
    }

    void saveAsOffersTheNewVideosNameAndSaveThisKeepsTheLimit() {
        const QString folder = QString::fromStdString(dir_->file("gifs"));
        QDir().mkpath(folder);
        {
            Window w = withVideo(clip_);
            TFrmLumaroll& f = *w.frm;
            f.BtnSetStartClick();
            f.TrackBarPlay->setValue(250);
            f.BtnSetEndClick();
            w.dialogs->saveAnswer = folder + "/first.gif";
            QVERIFY(test::saveAndWait(f));
            QVERIFY(QFile::exists(folder + "/first.gif"));
            // Another video: its own name, in the folder of the last GIF.
            f.LoadVideo(clip43_);
            f.BtnSetStartClick();
            f.TrackBarPlay->setValue(f.TrackBarPlay->maximum() / 2);
            f.BtnSetEndClick();
            w.dialogs->saveAnswer.clear(); // cancelled
            QVERIFY(test::saveAndWait(f));
            QCOMPARE(w.dialogs->offeredNames.last(), folder + "/clip43.gif");
        }
        // "Save this" with a GIF over the limit: made again to fit.
        IniFile(dir_->file("Options.ini")).WriteString("GIF", "MaxSizeKB", "20");
        {
            Window w = withVideo(clip_);
            TFrmLumaroll& f = *w.frm;
            f.SpinEditScale->setValue(20);
            f.BtnSetStartClick();
            f.TrackBarPlay->setValue(f.TrackBarPlay->maximum());
            QTRY_VERIFY(f.CurrentTime() > 2000000);
            f.BtnSetEndClick();
            w.dialogs->saveAnswer = folder + "/limited.gif";
            f.SaveGifBytes(std::vector<std::uint8_t>(50000, 'x'));
            QTRY_VERIFY_WITH_TIMEOUT(!f.Converting(), 60000);
            const std::string bytes = test::readFile((folder + "/limited.gif").toStdString());
            QVERIFY2(bytes.rfind("GIF89a", 0) == 0,
                     qPrintable(w.dialogs->errors.join('|') + "/" + w.dialogs->infos.join('|')));
            QVERIFY(bytes.size() <= 20000);
        }
        IniFile(dir_->file("Options.ini")).WriteString("GIF", "MaxSizeKB", "0");
    }

    void savingOverTheOpenVideoIsRefused() {
        const QString video = QString::fromStdString(dir_->file("own.mp4"));
        QFile::copy(clip_, video);
        const QByteArray before = [&] {
            QFile in(video);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        Window w = withVideo(video);
        TFrmLumaroll& f = *w.frm;
        f.BtnSetStartClick();
        f.BtnNextFrameClick();
        f.BtnSetEndClick();
        w.dialogs->saveAnswer = video;
        QVERIFY(test::saveAndWait(f));
        QCOMPARE(w.dialogs->errors,
                 QStringList{"Error: The GIF can not be saved over the video it is made from."});
        QFile in(video);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), before);
        QVERIFY(!f.Converting() && f.TrackBarPlay->isEnabled());
    }

    void cancelAndCloseDuringAConversion() {
        Window w = withVideo(clip_);
        TFrmLumaroll& f = *w.frm;
        f.BtnSetStartClick();
        f.TrackBarPlay->setValue(500);
        f.BtnSetEndClick();
        const QString gif = QString::fromStdString(dir_->file("cancelled.gif"));
        w.dialogs->saveAnswer = gif;
        // The save runs in the background: the window stays free meanwhile.
        f.BtnSaveClick();
        QVERIFY(f.Converting());
        // Close is refused while the user does not want the save cancelled.
        w.dialogs->answerYes = false;
        QVERIFY(!f.close());
        QVERIFY(f.isVisible() && f.Converting());
        // The question says that the program quits; No is what Enter gives.
        QCOMPARE(w.dialogs->questions.last(),
                 QString("A GIF is being saved. Stop saving it and quit Lumaroll?"));
        QCOMPARE(w.dialogs->defaults.back(), TUserDialogs::Default::No);
        // Cancel, confirmed: stopped at once, no file, the window free again.
        w.dialogs->answerYes = true;
        f.BtnCancelClick();
        QVERIFY(w.dialogs->questions.contains("Really want to cancel?"));
        QVERIFY(!f.Converting());
        QVERIFY(f.TrackBarPlay->isEnabled());
        QTest::qWait(200);
        QVERIFY(!QFile::exists(gif));
        // Close during another save, confirmed: the save is cancelled and the
        // window closes.
        f.BtnSaveClick();
        QVERIFY(f.Converting());
        QVERIFY(f.close());
        QVERIFY(!f.Converting() && !f.isVisible());
        QVERIFY(!QFile::exists(gif));
    }

    void aTerminationSignalCancelsSavesAndCloses() {
        // SIGTERM during a save: no question, no temporary file, the
        // settings written, the window closed.
        Window w = withVideo(oneKey_);
        TFrmLumaroll& f = *w.frm;
        f.BtnSetStartClick();
        f.TrackBarPlay->setValue(f.TrackBarPlay->maximum());
        f.BtnSetEndClick();
        // Large and every frame, so that the save is still running when the
        // signal is handled.
        f.SpinEditScale->setValue(437);
        f.ComboBoxFrameCount->setCurrentIndex(0);
        const QString gif = QString::fromStdString(dir_->file("terminated.gif"));
        w.dialogs->saveAnswer = gif;
        TerminationSignals endSignals;
        connect(&endSignals, &TerminationSignals::Received, &f, [&f] { f.Terminate(); });
        f.BtnSaveClick();
        QVERIFY(f.Converting());
        std::raise(SIGTERM);
        QTRY_VERIFY(!f.Converting());
        QVERIFY(w.dialogs->questions.isEmpty());
        QVERIFY(!QFile::exists(gif));
        for (const auto& entry : std::filesystem::directory_iterator(dir_->path())) {
            QVERIFY2(entry.path().filename().string().find("terminated.gif") == std::string::npos,
                     "no temporary file is left");
        }
        const IniFile ini(dir_->file("Options.ini"));
        QCOMPARE(ini.ReadInteger("GIF", "Scale", 0), 437);
        QTRY_VERIFY(!f.isVisible());
    }

    void scrubbingEndsOnTheExactPicture() {
        // One key frame: a jump lands on it at once, and the picture for the
        // position follows when the thumb rests or is let go.
        Window w = withVideo(oneKey_);
        TFrmLumaroll& f = *w.frm;
        f.TrackBarPlay->setValue(300); // 2.4 s of 4 s
        QCOMPARE(f.CurrentTime(), std::int64_t{0});
        QCOMPARE(f.TrackBarPlay->value(), 300); // the thumb stays where it was put
        QTRY_COMPARE(f.CurrentTime(), std::int64_t{2400000});
        QCOMPARE(f.TrackBarPlay->value(), 300);

        f.TrackBarPlay->setSliderDown(true);
        f.TrackBarPlay->setValue(125); // 1 s, dragged
        QTest::qWait(400);
        QCOMPARE(f.CurrentTime(), std::int64_t{0}); // a short pause of a drag: fast seeks
        // Held still a little longer: the exact picture, before the release.
        QTRY_COMPARE_WITH_TIMEOUT(f.CurrentTime(), std::int64_t{1000000}, 2000);
        f.TrackBarPlay->setSliderDown(false); // let go
        QCOMPARE(f.CurrentTime(), std::int64_t{1000000});
    }

    void theLastPictureIsReachable() {
        // The thumb let go at the right end, the End key and a step past the
        // end all show the last picture; a mark set there keeps it.
        for (const QString& video : {clip_, oneKey_}) {
            auto probed = test::probeFrames(video.toStdString());
            QVERIFY(!probed.empty());
            std::int64_t last = 0;
            for (const auto& frame : probed) {
                last = std::max(last, frame.time);
            }
            Window w = withVideo(video);
            TFrmLumaroll& f = *w.frm;
            f.TrackBarPlay->setSliderDown(true);
            f.TrackBarPlay->setValue(f.TrackBarPlay->maximum());
            f.TrackBarPlay->setSliderDown(false);
            QTRY_COMPARE(f.CurrentTime(), last);
            // The thumb on the last picture's place, within a frame of the end.
            QVERIFY(f.TrackBarPlay->value() >= f.TrackBarPlay->maximum() - 10);
            f.BtnSetEndClick();
            QCOMPARE(f.Clip().End(), last);

            key(f, Qt::Key_Home);
            QTRY_VERIFY(f.CurrentTime() < last);
            key(f, Qt::Key_End);
            QTRY_COMPARE(f.CurrentTime(), last);
            f.BtnNextFrameClick(); // nothing after the last picture
            QCOMPARE(f.CurrentTime(), last);
        }
    }

    void spacePlaysToTheClipEndAndAnyMoveStopsIt() {
        Window w = withVideo(clip_);
        TFrmLumaroll& f = *w.frm;
        f.BtnSetStartClick();
        for (int i = 0; i < 25; ++i) {
            f.BtnNextFrameClick();
        }
        f.BtnSetEndClick(); // the clip is 0 ... 1 s
        f.BtnGoToStartClick();
        QTRY_VERIFY(!f.Seeking());
        QElapsedTimer clock;
        clock.start();
        key(f, Qt::Key_Space);
        QVERIFY(f.Playing());
        QSet<std::int64_t> seen;
        while (f.Playing() && clock.elapsed() < 10000) {
            seen.insert(f.CurrentTime());
            QTest::qWait(5);
        }
        QVERIFY(!f.Playing());
        QCOMPARE(f.CurrentTime(), std::int64_t{1000000}); // stopped on the clip's end
        QVERIFY2(clock.elapsed() >= 900, "played at the video's own rate, not faster");
        QVERIFY2(seen.size() >= 5, qPrintable(QString::number(seen.size())));
        QCOMPARE(f.TrackBarPlay->value(), f.TrackBarPlay->SelEnd());

        // Past the clip's end it plays on; a step, the play button, a mark
        // or Save stops it.
        const std::vector<std::function<void()>> stoppers = {
            [&] { key(f, Qt::Key_Right, Qt::ShiftModifier); },
            [&] { f.BtnPlay->click(); },
            [&] { f.BtnSetEndClick(); },
            [&] {
                w.dialogs->saveAnswer.clear();
                QVERIFY(test::saveAndWait(f));
            },
        };
        for (const auto& stop : stoppers) {
            const std::int64_t before = f.CurrentTime();
            f.BtnPlay->click();
            QVERIFY(f.Playing());
            QTRY_VERIFY(f.CurrentTime() > before);
            stop();
            QVERIFY(!f.Playing());
            const std::int64_t stoppedAt = f.CurrentTime();
            QTest::qWait(100);
            QCOMPARE(f.CurrentTime(), stoppedAt);
        }
    }

    void downStepsOneFrameBackOnEveryRealClip() {
        const std::string media = test::mediaDir();
        if (media.empty()) {
            QSKIP("the shared media folder is not there");
        }
        for (const auto& entry : std::filesystem::directory_iterator(media)) {
            const QString path = QString::fromStdString(entry.path().string());
            Window w = makeWindow();
            w.frm->LoadVideo(path);
            TFrmLumaroll& f = *w.frm;
            if (!f.TrackBarPlay->isEnabled()) {
                continue; // not a video
            }
            std::vector<std::int64_t> times = {f.CurrentTime()};
            for (int i = 0; i < 12; ++i) {
                f.BtnNextFrameClick();
                if (f.CurrentTime() != times.back()) {
                    times.push_back(f.CurrentTime());
                }
            }
            if (times.size() < 3) {
                continue; // too few pictures to step back in
            }
            for (int back = 1; back <= 2; ++back) {
                key(f, Qt::Key_Down);
                QVERIFY2(f.CurrentTime() == times[times.size() - 1 - back],
                         qPrintable(path + QString(": %1 instead of %2")
                                               .arg(f.CurrentTime())
                                               .arg(times[times.size() - 1 - back])));
            }
        }
    }

    void tabReachesEveryEnabledControl() {
        Window w = withVideo(clip_);
        TFrmLumaroll& f = *w.frm;
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        f.BtnOpen->setFocus();
        QSet<QWidget*> reached;
        for (int i = 0; i < 200 && !reached.contains(QApplication::focusWidget()); ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY2(reached.size() >= 15, qPrintable(QString::number(reached.size())));
        for (QWidget* control : f.findChildren<QWidget*>()) {
            if (control->isEnabled() && control->isVisible() &&
                (control->focusPolicy() & Qt::TabFocus) && control->focusProxy() == nullptr &&
                qobject_cast<QAbstractSpinBox*>(control->parentWidget()) == nullptr) {
                QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
            }
        }
    }

    void keyboardShortcuts() {
        Window w = withVideo(clip_);
        TFrmLumaroll& f = *w.frm;
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        for (int i = 0; i < 3; ++i) {
            key(f, Qt::Key_Right, Qt::ShiftModifier);
        }
        QTest::keyClick(&f, Qt::Key_I);
        QCOMPARE(f.Clip().Start(), std::int64_t{120000});
        key(f, Qt::Key_Right, Qt::ShiftModifier);
        key(f, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&f, Qt::Key_O);
        QCOMPARE(f.Clip().End(), std::int64_t{200000});
        key(f, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(f.CurrentTime(), std::int64_t{160000}); // one frame back
        QTest::keyClick(&f, Qt::Key_F1);                 // the guide, which lists the keys
        QVERIFY(!w.dialogs->openedDocuments.isEmpty() &&
                w.dialogs->openedDocuments.last().endsWith("docs/guide/index.html"));
        QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(!w.dialogs->lastFilter.isEmpty()); // the open dialog was asked for
        w.dialogs->saveAnswer.clear();
        QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.dialogs->offeredNames.size(), 1); // the save dialog was asked for
        for (QWidget* control :
             {static_cast<QWidget*>(f.BtnSave), static_cast<QWidget*>(f.BtnSetStart),
              static_cast<QWidget*>(f.CheckBoxCustom), static_cast<QWidget*>(f.LabelGifLoop)}) {
            QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(control->objectName()));
        }
    }

    void openDialogFilter() {
        Window w = makeWindow();
        w.dialogs->openAnswer = clip_;
        w.frm->BtnOpenClick();
        for (const char* ending :
             {"*.MP4", "*.mp4", "*.webm", "*.ogv", "*.mts", "*.m2ts", "*.m4v"}) {
            QVERIFY2(w.dialogs->lastFilter.section(";;", 0, 0).contains(ending), ending);
        }
        QVERIFY(w.frm->TrackBarPlay->isEnabled());
        QCOMPARE(w.dialogs->openFolders.first(), QString()); // nothing opened before
        w.frm->BtnOpenClick();
        // The next Open starts in the last video's folder.
        QCOMPARE(w.dialogs->openFolders.last(), QString::fromStdString(dir_->path()));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
