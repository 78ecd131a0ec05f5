// The GIF as it will be, from the preview window: the size estimate after
// option changes, Play GIF (the bytes Save writes, played at their delays),
// Save this, the size limit of Save, and the offers after a save. On the
// offscreen platform, with the jobs on their own threads.
#include "FakeDialogs.h"
#include "SaveAndWait.h"
#include "app/dialogs/FrmPreveiw.h"
#include "app/dialogs/GifResultPanel.h"
#include "app/main/FrmLumaroll.h"
#include "convert/options/Defaults.h"
#include "support/FfmpegTools.h"
#include "support/GiflibDecoder.h"
#include "support/Process.h"
#include "widgets/LayerView.h"
#include "widgets/SpinEdit.h"
#include "widgets/TrackBar.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>

using namespace lumaroll;

namespace {

// Reads the whole file so saves can be compared byte for byte. A file that cannot be opened gives
// an empty vector, which is why tests check that a saved file is not empty before comparing.
std::vector<std::uint8_t> fileBytes(const QString& name) {
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = in.readAll();
    return {bytes.begin(), bytes.end()};
}

} // namespace

class GifResultTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    QString video_; // 320 x 240, 25 fps, 8 s
    // Counts the windows made, so each one gets its own numbered program folder and reads no
    // settings another test wrote.
    int folders_ = 0;

    QString path(const QString& name) const {
        return QString::fromStdString(dir_->file(name.toStdString()));
    }

    // The fake dialogs are reached through the raw pointer after their unique_ptr is moved into
    // the window; the test uses it to set answers and read records.
    struct Window {
        test::FakeDialogs* dialogs;
        std::unique_ptr<TFrmLumaroll> frm;
        bool marked; // the clip 0 ... 6 s is marked
    };
    // A window with the test video open and the clip 0 ... 6 s marked.
    Window window() {
        // A fresh numbered folder under the test's temporary directory becomes this window's
        // program folder.
        const QString folder = QString("program%1").arg(++folders_);
        QDir().mkpath(path(folder));
        auto dialogs = std::make_unique<test::FakeDialogs>();
        test::FakeDialogs* raw = dialogs.get();
        auto frm =
            std::make_unique<TFrmLumaroll>(std::move(dialogs), TAppPaths::ForFolder(path(folder)),
                                           [] { return QString("English"); });
        frm->show();
        frm->LoadVideo(video_);
        frm->BtnSetStartClick();
        // With the 8 s test video, three quarters of the track bar's maximum is 6 s; the start
        // mark was set just before, where the video opened.
        frm->TrackBarPlay->setValue(frm->TrackBarPlay->maximum() * 3 / 4); // 6 s
        // The seek is asynchronous, so this polls for up to 5000 ms until the player stands at
        // 6000000 µs. The result is returned rather than checked, because QVERIFY returns from its
        // function and cannot be used in one that returns a Window.
        const bool reached = QTest::qWaitFor([&] { return frm->CurrentTime() == 6000000; }, 5000);
        frm->BtnSetEndClick();
        // Scale 50 halves the 320 x 240 picture to 160 x 120.
        frm->SpinEditScale->setValue(50);
        return {raw, std::move(frm), reached};
    }
    // The panel belongs to the preview window, so the reference is only usable until ClosePreview.
    // Tests that need the panel again call this once more.
    static TGifResultPanel& openPanel(TFrmLumaroll& f) {
        f.BtnPreviewClick();
        return *f.Preview()->PanelResult;
    }

private slots:
    void initTestCase() {
        if (!test::haveProgram("ffmpeg")) {
            QSKIP("ffmpeg is not installed");
        }
        dir_ = std::make_unique<test::TempDir>();
        video_ = path("video.mp4");
        // The clip is 320 x 240, 25 fps and 8 s long; -g 50 asks ffmpeg for a key frame every 50
        // frames, that is every 2 s.
        test::makeTestClip(video_.toStdString(), "320x240", 25, 8, "-g 50");
    }

    void estimateFollowsTheOptionsInTheBackground() {
        Window w = window();
        QVERIFY(w.marked);
        TFrmLumaroll& f = *w.frm;
        TGifResultPanel& panel = openPanel(f);
        // Estimates run in the background, hence the 20 s poll; " frames, 6.0 s" shows that an
        // estimate for the 0 ... 6 s clip has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(panel.LabelEstimate->text().contains(" frames, 6.0 s"), 20000);
        const QString first = panel.LabelEstimate->text();
        QVERIFY2(first.startsWith(QString::fromUtf8("≈ ")), qPrintable(first));

        // Quick changes: each cancels the estimate before it; the last one counts.
        f.ComboBoxColor->setCurrentIndex(6); // 256 colours
        // Checked without processing events: the option change itself sets the label to Estimating
        // at once.
        QVERIFY(panel.LabelEstimate->text().startsWith("Estimating"));
        // Two more changes follow with no wait between them. The final label must come from the
        // last one, 16 colours, and differ from the 256-colour text.
        f.ComboBoxColor->setCurrentIndex(1); // 8 colours
        f.ComboBoxColor->setCurrentIndex(2); // 16 colours
        QTRY_VERIFY_WITH_TIMEOUT(panel.LabelEstimate->text().contains(" frames, 6.0 s"), 20000);
        QVERIFY(!panel.Estimating());
        QVERIFY2(panel.LabelEstimate->text() != first, "fewer colours, another size");

        // A new picture in the player is no new option: no new estimate.
        const QString settled = panel.LabelEstimate->text();
        // Stepping the player changes the picture but no option, so the label keeps its settled
        // text and no estimate starts.
        f.BtnNextFrameClick();
        QCOMPARE(panel.LabelEstimate->text(), settled);
        QVERIFY(!panel.Estimating());
        f.ClosePreview();
    }

    // A new mark is a new clip: its figures follow at once, not with the
    // next change.
    void estimateFollowsTheMarks() {
        Window w = window();
        QVERIFY(w.marked);
        TFrmLumaroll& f = *w.frm;
        TGifResultPanel& panel = openPanel(f);
        QTRY_VERIFY_WITH_TIMEOUT(panel.LabelEstimate->text().contains(" frames, 6.0 s"), 20000);
        // A quarter of the 8 s track bar is 2 s, but the end mark stays at 6 s, so the label must
        // not change until the mark is set.
        f.TrackBarPlay->setValue(f.TrackBarPlay->maximum() / 4); // 2 s
        QVERIFY(QTest::qWaitFor([&] { return f.CurrentTime() == 2000000; }, 5000));
        QTest::qWait(3000); // the player settled: nothing else renders the preview
        QVERIFY(panel.LabelEstimate->text().contains(" frames, 6.0 s"));
        // Setting the end at 2 s makes the clip 0 ... 2 s. The label must follow with " frames,
        // 2.0 s" without any option change.
        f.BtnSetEndClick();
        QTRY_VERIFY_WITH_TIMEOUT(panel.LabelEstimate->text().contains(" frames, 2.0 s"), 20000);
        f.ClosePreview();
    }

    // Without a clip the panel says what is missing, and Play GIF says it again.
    void withoutMarksThePanelSaysWhatIsMissing() {
        const QString folder = QString("program%1").arg(++folders_);
        QDir().mkpath(path(folder));
        // Built by hand rather than with window(), because window() marks a clip.
        TFrmLumaroll f(std::make_unique<test::FakeDialogs>(), TAppPaths::ForFolder(path(folder)),
                       [] { return QString("English"); });
        f.show();
        f.LoadVideo(video_);
        TGifResultPanel& panel = openPanel(f);
        const QString hint("Mark the clip's start and end to see its size and play it.");
        QCOMPARE(panel.LabelEstimate->text(), hint);
        // Clearing the label first proves that Play GIF writes the hint again rather than leaving
        // the old text in place.
        panel.LabelEstimate->clear();
        panel.BtnPlayGif->click();
        QVERIFY(!panel.Converting() && !panel.Playing());
        QCOMPARE(panel.LabelEstimate->text(), hint);
    }

    void playGifIsWhatSaveWritesAndSaveThisWritesIt() {
        Window w = window();
        QVERIFY(w.marked);
        TFrmLumaroll& f = *w.frm;
        // The colour count is set before both the save and Play GIF, so both work from the same
        // options.
        f.ComboBoxColor->setCurrentIndex(3); // 32 colours
        w.dialogs->saveAnswer = path("saved.gif");
        QVERIFY(test::saveAndWait(f));
        const std::vector<std::uint8_t> saved = fileBytes(path("saved.gif"));
        QVERIFY(!saved.empty());

        TGifResultPanel& panel = openPanel(f);
        panel.BtnPlayGif->click();
        // Right after the click the conversion has started and the button has become Cancel;
        // playing follows only when the conversion ends, within 30 s.
        QVERIFY(panel.Converting());
        QCOMPARE(panel.BtnPlayGif->text(), QString("Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(panel.Playing(), 30000);
        QVERIFY2(panel.PlayedBytes() == saved, "the played GIF is the saved one, byte for byte");
        QVERIFY(
            panel.LabelEstimate->text().startsWith(QLocale().toString(qlonglong(saved.size()))));
        QCOMPARE(panel.BtnPlayGif->text(), QString("Stop"));

        // It plays: the view's GIF layer changes as frames come.
        LayerView& view = *f.Preview()->ImageEnView1;
        // The GIF's picture in layer 1 is captured here and must change within 3 s as later frames
        // are shown.
        const QImage shown = view.LayerPicture(1);
        QTRY_VERIFY_WITH_TIMEOUT(view.LayerPicture(1) != shown, 3000);

        // Save this: the same bytes, without converting again.
        w.dialogs->saveAnswer = path("this.gif");
        // The fake answers the after-save offer with its Open the GIF button, so the window opens
        // the new file, which shows up as its file URL in openedDocuments.
        w.dialogs->afterSave = TAfterSave::OpenGif;
        panel.BtnSaveThis->click();
        // There is no wait after the click: the file holds the played bytes as soon as click()
        // returns.
        QVERIFY(fileBytes(path("this.gif")) == saved);
        // Both files are also decoded with giflib and must give the same number of frames.
        const test::GiflibResult a = test::decodeWithGiflib(saved);
        const test::GiflibResult b = test::decodeWithGiflib(fileBytes(path("this.gif")));
        QVERIFY(a.ok && b.ok);
        QCOMPARE(a.frames.size(), b.frames.size());
        QCOMPARE(w.dialogs->savedButtons, QStringList({"Open the GIF", "Open its folder"}));
        QCOMPARE(w.dialogs->openedDocuments.last(),
                 QUrl::fromLocalFile(path("this.gif")).toString());

        // An option change stops the GIF and brings the estimate back.
        f.ComboBoxColor->setCurrentIndex(4);
        QVERIFY(!panel.Playing());
        QVERIFY(!panel.BtnSaveThis->isEnabled());
        QCOMPARE(panel.BtnPlayGif->text(), QString("Play GIF"));
        f.ClosePreview();
    }

    void cancellingOrClosingStopsTheBackgroundWork() {
        Window w = window();
        QVERIFY(w.marked);
        TFrmLumaroll& f = *w.frm;
        // Full scale keeps the 320 x 240 picture, so the conversion is still running when it is
        // cancelled.
        f.SpinEditScale->setValue(100);
        TGifResultPanel& panel = openPanel(f);
        panel.BtnPlayGif->click();
        QVERIFY(panel.Converting());
        panel.BtnPlayGif->click(); // Cancel
        // The cancel takes effect before click() returns, with nothing left playing.
        QVERIFY(!panel.Converting());
        QVERIFY(!panel.Playing());
        // A third conversion is started, and this time an option change cancels it instead of the
        // button.
        panel.BtnPlayGif->click();
        f.ComboBoxColor->setCurrentIndex(1); // a change cancels it too
        QVERIFY(!panel.Converting());
        panel.BtnPlayGif->click();
        QVERIFY(panel.Converting());
        f.ClosePreview(); // the window goes with its jobs running
        // After ClosePreview the window reports no preview at all.
        QVERIFY(!f.Preview());
        QTest::qWait(200); // a result posted by a job that was stopped finds no window
    }

    void saveKeepsToTheSizeLimit() {
        Window w = window();
        QVERIFY(w.marked);
        TFrmLumaroll& f = *w.frm;
        f.ComboBoxColor->setCurrentIndex(6); // 256 colours
        TGifResultPanel& panel = openPanel(f);
        panel.SpinMaxSize->setValue(0.1); // 100,000 bytes
        // The preview is closed before saving, yet the limit set in its panel still governs Save.
        f.ClosePreview();
        w.dialogs->saveAnswer = path("fit.gif");
        w.dialogs->afterSave = TAfterSave::OpenFolder;
        QVERIFY(test::saveAndWait(f));
        const auto size = static_cast<qint64>(fileBytes(path("fit.gif")).size());
        // The fitted GIF must stay at or under 100,000 bytes and above 75,000, so a fit far
        // smaller than needed fails too.
        QVERIFY2(size > 75000 && size <= 100000, qPrintable(QString::number(size)));
        QVERIFY(test::decodeWithGiflib(fileBytes(path("fit.gif"))).ok);
        QVERIFY2(w.dialogs->infos.last().contains("Made to fit 100.0 KB: scale "),
                 qPrintable(w.dialogs->infos.last()));
        // With OpenFolder as the after-save answer, the window opens the folder that holds the
        // GIF, as a file URL of its absolute path.
        QCOMPARE(w.dialogs->openedDocuments.last(),
                 QUrl::fromLocalFile(QFileInfo(path("fit.gif")).absolutePath()).toString());

        // The limit is kept in the settings file.
        f.SaveSettings();
        QFile options(f.Paths().OptionsFile());
        QVERIFY(options.open(QIODevice::ReadOnly));
        // The 0.1 in the spin box is written as MaxSizeKB=100.
        QVERIFY(options.readAll().contains("MaxSizeKB=100"));
    }

    void theSmallerFileSettingReachesSaveAndTheSettingsFile() {
        Window w = window();
        QVERIFY(w.marked);
        TFrmLumaroll& f = *w.frm;
        f.ComboBoxColor->setCurrentIndex(6); // 256 colours
        // This first save, with lossy compression still off, is the baseline for size.
        w.dialogs->saveAnswer = path("plain.gif");
        QVERIFY(test::saveAndWait(f));
        TGifResultPanel& panel = openPanel(f);
        QCOMPARE(panel.SpinLossy->text(), QString("Off"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !panel.Estimating() && panel.LabelEstimate->text().contains("frames"), 20000);
        const QString plainEstimate = panel.LabelEstimate->text();
        // Turning lossy on is an option change, so a new estimate starts at once; its result must
        // differ from the one without it.
        panel.SpinLossy->setValue(kDefaultLossy);
        QVERIFY2(panel.LabelEstimate->text().startsWith("Estimating"), "a new estimate");
        QTRY_VERIFY_WITH_TIMEOUT(
            !panel.Estimating() && panel.LabelEstimate->text().contains("frames"), 20000);
        QVERIFY(panel.LabelEstimate->text() != plainEstimate);
        f.ClosePreview();
        w.dialogs->saveAnswer = path("smaller.gif");
        // The second save uses the same options plus lossy compression.
        QVERIFY(test::saveAndWait(f));
        const auto plain = fileBytes(path("plain.gif"));
        const auto smaller = fileBytes(path("smaller.gif"));
        // Two decoders of their own, giflib and Qt's, show the same frames.
        const test::GiflibResult gif = test::decodeWithGiflib(smaller);
        QVERIFY(gif.ok);
        // Each composed frame is a full canvas of 32-bit pixels, row after row, with red in the
        // low byte, green in the next and blue in the third, as the qRgb comparison below reads
        // them.
        const auto screens = test::composeFrames(gif);
        // Qt's reader returns the frames in order, one per read(); every third pixel in each
        // direction is compared.
        QImageReader reader(path("smaller.gif"));
        for (std::size_t k = 0; k < screens.size(); ++k) {
            const QImage frame = reader.read().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(frame.size(), QSize(gif.canvasWidth, gif.canvasHeight));
            for (int y = 0; y < frame.height(); y += 3) {
                for (int x = 0; x < frame.width(); x += 3) {
                    const std::uint32_t c =
                        screens[k][static_cast<std::size_t>(y) * frame.width() + x];
                    QCOMPARE(frame.pixel(x, y), qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
                }
            }
        }
        // Lossy compression must make the file smaller than the plain one.
        QVERIFY2(smaller.size() < plain.size(),
                 qPrintable(QString("%1 vs %2").arg(smaller.size()).arg(plain.size())));
        f.SaveSettings();
        QFile options(f.Paths().OptionsFile());
        QVERIFY(options.open(QIODevice::ReadOnly));
        QVERIFY(
            options.readAll().contains(QByteArray("Lossy=") + QByteArray::number(kDefaultLossy)));
    }

    void aLimitNothingMeetsWritesNothing() {
        Window w = window();
        QVERIFY(w.marked);
        TFrmLumaroll& f = *w.frm;
        // Full scale keeps the whole 320 x 240 picture.
        f.SpinEditScale->setValue(100);
        // Even half the scale with 16 colours and every 10th frame takes
        // more than 10 KB.
        openPanel(f).SpinMaxSize->setValue(0.01);
        f.ClosePreview();
        // Any older file is removed first, so its absence afterwards means this save wrote
        // nothing.
        QFile::remove(path("none.gif"));
        w.dialogs->saveAnswer = path("none.gif");
        // saveAndWait still succeeds: the refusal comes as an error message, with no file written
        // and no conversion left running.
        QVERIFY(test::saveAndWait(f));
        QVERIFY(!QFile::exists(path("none.gif")));
        QVERIFY(!w.dialogs->errors.isEmpty());
        QVERIFY2(w.dialogs->errors.last().contains("larger than 10.0 KB. Nothing was written."),
                 qPrintable(w.dialogs->errors.last()));
        QVERIFY(!f.Converting());

        // Zero turns the limit off again, which the spin box shows as Off.
        openPanel(f).SpinMaxSize->setValue(0);
        QCOMPARE(f.Preview()->PanelResult->SpinMaxSize->text(), QString("Off"));
        f.ClosePreview();
    }
};

QTEST_MAIN(GifResultTest)
#include "GifResultTest.moc"
