// The preview window and the watermark dialog, driven through the main
// window on the offscreen platform; the dialog's modal run is played by the
// test through the dialogs hook.
#include "FakeDialogs.h"
#include "SaveAndWait.h"
#include "app/dialogs/FrmPreveiw.h"
#include "app/dialogs/FrmWaterMark.h"
#include "app/dialogs/GifResultPanel.h"
#include "app/dialogs/Pictures.h"
#include "app/main/FrmLumaroll.h"
#include "support/FfmpegTools.h"
#include "support/GiflibDecoder.h"
#include "support/Process.h"
#include "widgets/BitmapButton.h"
#include "widgets/LayerView.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

using namespace lumaroll;

namespace {

// A picture of one colour.
QImage flat(int width, int height, QColor color) {
    // Format_RGBA8888 keeps the colour's alpha, so a half-transparent colour such as QColor(255,
    // 0, 0, 128) stays half transparent in the picture.
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(color);
    return image;
}

// The first frame of a GIF file as giflib shows it, as RGB32.
QImage firstGifFrame(const QString& file) {
    // Returns a null QImage when the file cannot be read, giflib rejects it or it holds no frames;
    // callers then fail on isNull() or on the size.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = in.readAll();
    const test::GiflibResult gif = test::decodeWithGiflib({bytes.begin(), bytes.end()});
    if (!gif.ok || gif.frames.empty()) {
        return {};
    }
    // composeFrames gives one composed canvas per frame, each canvasWidth × canvasHeight values in
    // rows; front() is the first frame after its disposal and transparency have been applied.
    const std::vector<std::uint32_t> canvas = test::composeFrames(gif).front();
    QImage image(gif.canvasWidth, gif.canvasHeight, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The index is widened to size_t before multiplying, so row × width is not computed in
            // int.
            const std::uint32_t c = canvas[static_cast<std::size_t>(y) * image.width() + x];
            // Each canvas value holds red in its lowest byte, then green, then blue; qRgb puts
            // them in QImage's order and the top byte is dropped. For example 0x0000FF becomes
            // pure red, qRgb(255, 0, 0).
            image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
    }
    return image;
}

} // namespace

// Each test builds its own main window with window() and drives it through its public buttons and
// widgets; only the temporary folder and the test video from initTestCase are shared between
// tests.
class PreviewWatermarkTest : public QObject {
    Q_OBJECT

private:
    // Made in initTestCase and kept for the whole run: it holds the video, the saved GIFs, the
    // pictures and every program folder.
    std::unique_ptr<test::TempDir> dir_;
    QString video_; // 640 x 360, 25 fps, 2 s
    QString lastFolder_;

    // Turns a name relative to the temporary folder into a full path.
    QString path(const QString& name) const {
        return QString::fromStdString(dir_->file(name.toStdString()));
    }

    // dialogs is taken from the unique_ptr before that pointer is moved into the window, so the
    // test can still set answers and read what the fake dialogs recorded.
    struct Window {
        test::FakeDialogs* dialogs;
        std::unique_ptr<TFrmLumaroll> frm;
    };
    // Numbers the program folders program1, program2, ..., so that one test's settings and packs
    // never reach another.
    int folders_ = 0;
    // A window over a program folder of its own (with the shipped packs
    // unless told otherwise) and the test video open.
    Window window(bool packs = true) {
        const QString folder = QString("program%1").arg(++folders_);
        QDir().mkpath(path(folder + "/Languages"));
        // The Languages folder is made even without packs; it is then simply empty.
        for (const QString& file : QDir(LUMAROLL_LANGUAGES).entryList(QDir::Files)) {
            if (packs) {
                QFile::copy(QString(LUMAROLL_LANGUAGES) + "/" + file,
                            path(folder + "/Languages/" + file));
            }
        }
        // Remembered so that a test can read the Options.ini this window writes.
        lastFolder_ = folder;
        auto dialogs = std::make_unique<test::FakeDialogs>();
        test::FakeDialogs* raw = dialogs.get();
        // The callback stands in for the system language, so every window starts in English.
        auto frm =
            std::make_unique<TFrmLumaroll>(std::move(dialogs), TAppPaths::ForFolder(path(folder)),
                                           [] { return QString("English"); });
        frm->show();
        frm->LoadVideo(video_);
        return {raw, std::move(frm)};
    }
    // The Part's case: scale 50, custom 200 x 100 cut at (40, 30), 64 colours.
    static void cutOut(TFrmLumaroll& f) {
        // On the 640 × 360 video a scale of 50 gives a 320 × 180 frame; the 200 × 100 cut at (40,
        // 30) ends at (240, 130), well inside it.
        f.SpinEditScale->setValue(50);
        f.CheckBoxCustom->setChecked(true);
        f.CheckBoxStretch->setChecked(false);
        f.SpinEditWidth->setValue(200);
        f.SpinEditHeight->setValue(100);
        f.SpinEditX->setValue(40);
        f.SpinEditY->setValue(30);
        f.ComboBoxColor->setCurrentIndex(4); // 64 colours
    }
    // Saves a three-frame clip from the frame on show.
    QImage saveAndReadFirstFrame(Window& w, const QString& name) {
        // The start mark is the frame on show, two steps later the end mark, so the clip has three
        // frames.
        TFrmLumaroll& f = *w.frm;
        f.BtnSetStartClick();
        for (int i = 0; i < 2; ++i) {
            f.BtnNextFrameClick();
        }
        f.BtnSetEndClick();
        f.BtnGoToStartClick();
        // Going to the start may seek in the background; waiting until Seeking() is false lets it
        // end before the save. A timeout gives a null image.
        if (!QTest::qWaitFor([&f] { return !f.Seeking(); })) {
            return {};
        }
        // The fake save dialog hands back this file, so the GIF lands in the temporary folder
        // under the given name.
        w.dialogs->saveAnswer = path(name);
        if (!test::saveAndWait(f)) {
            return {};
        }
        // A failed or timed-out save also gives a null image, which the callers check.
        return firstGifFrame(path(name));
    }

private slots:
    // Without ffmpeg no video can be made; a skip in initTestCase skips every test of the class.
    void initTestCase() {
        if (!test::haveProgram("ffmpeg")) {
            QSKIP("ffmpeg is not installed");
        }
        dir_ = std::make_unique<test::TempDir>();
        video_ = path("video.mp4");
        // 640 × 360 at 25 fps for 2 s gives 50 frames.
        test::makeTestClip(video_.toStdString(), "640x360", 25, 2);
    }

    // The watermark is dragged on the preview's GIF: X and Y follow, and the
    // saved GIF has it where it was put.
    void aWatermarkDraggedInThePreviewMovesInTheGif() {
        Window w = window(false);
        TFrmLumaroll& f = *w.frm;
        // With no custom cut the GIF is the whole scaled frame, so GIF and watermark coordinates
        // are the same.
        f.SpinEditScale->setValue(50); // a 320 x 180 GIF
        QImage red(20, 20, QImage::Format_RGBA8888);
        red.fill(QColor(230, 20, 20));
        f.SetWatermark(ToRgbaImage(red), 10, 10);
        f.BtnPreviewClick();
        TFrmPreveiw* preview = f.Preview();
        QVERIFY(preview != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        LayerView& view = *preview->ImageEnView1;
        // Turns a point on the GIF into a point in the viewport: the GIF layer's scene position
        // plus the offset, mapped through the view.
        const auto viewAt = [&view](double gx, double gy) {
            const QPointF scene = QPointF(view.LayerPosition(1)) + QPointF(gx, gy);
            return view.mapFromScene(scene);
        };
        // The press at (20.5, 20.5) hits the 20 × 20 mark at (10, 10); two moves drag it by (30,
        // 20), so it should end at (40, 30). The half pixels keep the points off pixel edges, and
        // a tolerance of one allows for rounding in the mapping.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, viewAt(20.5, 20.5));
        QTest::mouseMove(view.viewport(), viewAt(35.5, 30.5));
        QTest::mouseMove(view.viewport(), viewAt(50.5, 40.5));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, viewAt(50.5, 40.5));
        const int x = f.Job().FWMPosX;
        const int y = f.Job().FWMPosY;
        QVERIFY2(std::abs(x - 40) <= 1 && std::abs(y - 30) <= 1,
                 qPrintable(QString("%1,%2").arg(x).arg(y)));
        QCOMPARE(f.LabelPos->text(), QString("X: %1  Y: %2").arg(x).arg(y));
        const QImage gif = saveAndReadFirstFrame(w, "dragged.gif");
        QVERIFY(!gif.isNull());
        // (x + 10, y + 10) is the middle of the mark at its new place; (12, 12) lies inside where
        // it started and must no longer be red.
        const QColor there = gif.pixelColor(x + 10, y + 10);
        const QColor before = gif.pixelColor(12, 12);
        QVERIFY2(there.red() > 180 && there.green() < 80 && there.blue() < 80,
                 qPrintable(there.name()));
        QVERIFY2(!(before.red() > 180 && before.green() < 80 && before.blue() < 80),
                 qPrintable(before.name()));
    }

    void previewLinesLayersAndHatching() {
        Window w = window(false); // no packs: the built-in captions
        TFrmLumaroll& f = *w.frm;
        QVERIFY(!f.Preview());
        cutOut(f);
        f.BtnPreviewClick();
        TFrmPreveiw* preview = f.Preview();
        QVERIFY(preview != nullptr);
        QCOMPARE(preview->windowTitle(), f.BtnPreview->text());
        // These are the built-in captions, as no pack was copied.
        QCOMPARE(preview->LabelInfoGif->text(), QString("Size:: 200x100   Color:: 64"));
        QCOMPARE(preview->LabelInfoVideo->text(), QString("Size:(50%): 320x180"));
        LayerView& view = *preview->ImageEnView1;
        // Layer 0 is the scaled frame shown behind at transparency 70, layer 1 the GIF itself,
        // placed and sized as the cut.
        QCOMPARE(view.LayerCount(), 2);
        QCOMPARE(view.LayerPosition(1), QPoint(40, 30));
        QCOMPARE(view.LayerDisplaySize(1), QSize(200, 100));
        QCOMPARE(view.LayerTransparency(0), 70);
        QCOMPARE(view.LayerPicture(0).size(), QSize(320, 180));
        // Kept to compare against the same frame once the cut-out is gone.
        const QImage hatched = view.LayerPicture(0);

        // Stretch: the GIF at (0, 0), the scaled frame without hatching.
        f.CheckBoxStretch->setChecked(true);
        QCOMPARE(view.LayerPosition(1), QPoint(0, 0));
        const QImage plain = view.LayerPicture(0);
        // Counts pixels that are black in the cut-out's background but different without it. More
        // than a twentieth of 320 × 180, that is 2880 pixels, must differ, which shows the area
        // outside the cut was hatched.
        int blackened = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                blackened +=
                    plain.pixel(x, y) != hatched.pixel(x, y) && qGray(hatched.pixel(x, y)) == 0;
            }
        }
        QVERIFY2(blackened > plain.width() * plain.height() / 20, "the cut-out shows hatching");
        f.ClosePreview();
    }

    void previewFollowsOptionsAndFramesOnlyWhileOpen() {
        Window w = window();
        TFrmLumaroll& f = *w.frm;
        cutOut(f);
        f.BtnPreviewClick();
        TFrmPreveiw* preview = f.Preview();
        // The window is moved and retitled so that a later refresh can be seen to leave both
        // alone.
        preview->move(5, 7);
        preview->setWindowTitle("moved");
        // The open preview follows the colour count at once, both in its label and in the GIF
        // layer.
        f.ComboBoxColor->setCurrentIndex(2); // 16 colours
        QVERIFY(preview->LabelInfoGif->text().endsWith(": 16"));
        // The distinct colours of the rendered GIF layer must fit in the 16 of the new palette.
        QSet<QRgb> colours;
        const QImage gif = preview->ImageEnView1->LayerPicture(1);
        for (int y = 0; y < gif.height(); ++y) {
            for (int x = 0; x < gif.width(); ++x) {
                colours.insert(gif.pixel(x, y));
            }
        }
        QVERIFY(colours.size() <= 16);
        // A new frame on show renders it again.
        f.BtnNextFrameClick();
        QVERIFY(preview->ImageEnView1->LayerPicture(1) != gif);
        // The button renders again without moving the window or changing its title.
        f.SpinEditX->setValue(60);
        f.BtnPreviewClick();
        QCOMPARE(f.Preview(), preview);
        QCOMPARE(preview->pos(), QPoint(5, 7));
        QCOMPARE(preview->windowTitle(), QString("moved"));
        // The new X of 60 moves the GIF layer; Y stays at 30 from cutOut.
        QCOMPARE(preview->ImageEnView1->LayerPosition(1), QPoint(60, 30));
        // OK closes the preview; changes made afterwards must not open it again.
        preview->BtnOk->click();
        QVERIFY(!f.Preview());
        f.ComboBoxColor->setCurrentIndex(3); // closed: nothing to follow, nothing breaks
        f.BtnNextFrameClick();
        QVERIFY(!f.Preview());
    }

    void languageSwitchClosesThePreview() {
        Window w = window();
        TFrmLumaroll& f = *w.frm;
        // The default window has the shipped packs, so the German pack is there to switch to.
        f.BtnPreviewClick();
        QVERIFY(f.Preview());
        f.SwitchLanguage("German");
        QVERIFY(!f.Preview());
        f.BtnPreviewClick();
        TFrmPreveiw* preview = f.Preview();
        QCOMPARE(preview->BtnRefresh->text(), QString("Aktualisieren"));
        QVERIFY(preview->LabelInfoGif->text().startsWith("GIF: "));
        QVERIFY(preview->LabelInfoGif->text().endsWith("Farben: 64"));
        f.close(); // the main window's close takes the preview along
        QVERIFY(!f.Preview());
    }

    // One row for each lossy setting: none, the default and the largest.
    void previewIsTheGifsFirstFrame_data() {
        QTest::addColumn<int>("lossy");
        QTest::newRow("plain") << 0;
        QTest::newRow("smaller file") << kDefaultLossy;
        QTest::newRow("smallest file") << kLossyMax;
    }

    void previewIsTheGifsFirstFrame() {
        // The preview's GIF layer is made by the conversion's own pipeline,
        // so it is the saved GIF's first frame in every mode.
        QFETCH(int, lossy);
        Window w = window();
        TFrmLumaroll& f = *w.frm;
        cutOut(f);
        // Alpha 128 makes the mark blend with the frame, so any difference in how preview and save
        // blend would show.
        QImage mark = flat(60, 30, QColor(255, 0, 0, 128));
        f.SetWatermark(ToRgbaImage(mark), 150, 80); // half over the GIF's right edge
        // Five steps forward, so the frame compared is not the video's first.
        for (int i = 0; i < 5; ++i) {
            f.BtnNextFrameClick();
        }
        f.BtnPreviewClick();
        // The lossy box in the preview's result panel sets the window's own setting, checked
        // before the picture is taken.
        f.Preview()->PanelResult->SpinLossy->setValue(lossy);
        QCOMPARE(f.Lossy(), lossy);
        // Converted to RGB32 so that both sides have the format firstGifFrame returns and QCOMPARE
        // compares pixels alike.
        const QImage preview =
            f.Preview()->ImageEnView1->LayerPicture(1).convertToFormat(QImage::Format_RGB32);
        const QImage gif = saveAndReadFirstFrame(w, "same.gif");
        QCOMPARE(gif.size(), QSize(200, 100));
        QCOMPARE(preview, gif);
        f.ClosePreview();
    }

    void noVideoNoPreview() {
        // Built without window() so that no video is loaded; the "empty" folder is not made.
        auto dialogs = std::make_unique<test::FakeDialogs>();
        TFrmLumaroll f(std::move(dialogs), TAppPaths::ForFolder(path("empty")),
                       [] { return QString("English"); });
        // With no video neither button opens anything, and nothing may break.
        f.BtnPreviewClick();
        f.BtnWMClick();
        QVERIFY(!f.Preview());
    }

    void loadingAWidePictureSqueezesItTo500() {
        Window w = window();
        TFrmLumaroll& f = *w.frm;
        const QString wide = path("wide.png");
        flat(800, 300, QColor(0, 128, 255, 200)).save(wide);
        w.dialogs->pictureAnswer = wide;
        // The hook runs in place of the dialog's modal loop. It loads the picture and answers
        // Rejected when the sizes are wrong, which then fails the checks on the watermark below.
        w.dialogs->onModal = [](QDialog& dialog) {
            auto& d = static_cast<TFrmWaterMark&>(dialog);
            d.BtnLoadImage->click();
            // The width is cut to 500 while the height stays 300.
            if (d.SpinEditWidth->value() != 500 || d.SpinEditHeight->value() != 300 ||
                d.VectWM->LayerPicture(1).size() != QSize(500, 300)) {
                return int(QDialog::Rejected);
            }
            return int(QDialog::Accepted);
        };
        f.BtnWMClick();
        QCOMPARE(f.Watermark().width, 500);
        QCOMPARE(f.Watermark().height, 300);
        // The fake dialogs record the caption and the file filter of the open-picture call.
        QCOMPARE(w.dialogs->pictureCaptions.value(0), QString("Load image"));
        QVERIFY(w.dialogs->lastPictureFilter.startsWith("Pictures (*.png"));
        QVERIFY(w.dialogs->lastPictureFilter.contains("*.jpg"));
        QVERIFY(!f.ImageWM->pixmap().isNull());
    }

    void cancelKeepsEverything() {
        Window w = window();
        TFrmLumaroll& f = *w.frm;
        const RgbaImage before = ToRgbaImage(flat(120, 40, QColor(10, 200, 30, 255)));
        f.SetWatermark(before, 10, 20);
        const QString other = path("other.png");
        flat(90, 90, Qt::yellow).save(other);
        w.dialogs->pictureAnswer = other;
        QList<int> seen;
        // The dialog must open on the current watermark, 120 × 40 at (10, 20); a new picture, a
        // new width and a negative X are then given and thrown away with Rejected.
        w.dialogs->onModal = [&seen](QDialog& dialog) {
            auto& d = static_cast<TFrmWaterMark&>(dialog);
            seen = {d.SpinEditWidth->value(), d.SpinEditHeight->value(), d.SpinWMx->value(),
                    d.SpinWMy->value()};
            d.BtnLoadImage->click();
            d.SpinEditWidth->setValue(30);
            d.SpinWMx->setValue(-5);
            return int(QDialog::Rejected);
        };
        f.BtnWMClick();
        QCOMPARE(seen, (QList<int>{120, 40, 10, 20}));
        QCOMPARE(f.Watermark().pixels, before.pixels);
        // The position label keeps the old position too.
        QCOMPARE(f.LabelPos->text(), QString("X: 10  Y: 20"));
    }

    void removeThenOkEmptiesTheWatermarkAndItsSettings() {
        Window w = window();
        TFrmLumaroll& f = *w.frm;
        f.SetWatermark(ToRgbaImage(flat(50, 50, Qt::blue)), 15, 25);
        // Answers yes to the confirmation that BtnClear asks for.
        w.dialogs->answerYes = true;
        w.dialogs->onModal = [](QDialog& dialog) {
            auto& d = static_cast<TFrmWaterMark&>(dialog);
            d.BtnClear->click();
            // After removal only one layer is left, and only then is OK given.
            return d.VectWM->LayerCount() == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        f.BtnWMClick();
        QCOMPARE(w.dialogs->questions.value(0), QString("Remove the watermark, are you sure?"));
        QCOMPARE(f.Watermark().width, 0);
        QVERIFY(f.ImageWM->pixmap().isNull());
        // The label still shows the old position, while the saved settings below write 0 for both.
        QCOMPARE(f.LabelPos->text(), QString("X: 15  Y: 25"));
        f.SaveSettings();
        QFile ini(path(lastFolder_ + "/Options.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        // The pattern matches a WM= line with nothing after it, at the start of the file or after
        // a newline, with or without a carriage return.
        QVERIFY2(text.contains("WMPosX=0") && text.contains("WMPosY=0") &&
                     text.contains(QRegularExpression("(^|\\n)WM=\\r?\\n")),
                 qPrintable(text));
    }

    void watermarkLeftOfTheFrameShowsItsRightPart() {
        Window w = window();
        TFrmLumaroll& f = *w.frm;
        // Scale 25 gives 160 × 90; with no cut the watermark's coordinates are the GIF's.
        f.SpinEditScale->setValue(25); // 160 x 90
        w.dialogs->pictureAnswer = path("red.png");
        flat(100, 40, QColor(255, 0, 0)).save(path("red.png"));
        w.dialogs->onModal = [](QDialog& dialog) {
            auto& d = static_cast<TFrmWaterMark&>(dialog);
            d.BtnLoadImage->click();
            // The 100 × 40 mark at (-50, 10) shows its right half: x 0 to 49, y 10 to 49 on the
            // GIF.
            d.SpinWMx->setValue(-50);
            d.SpinWMy->setValue(10);
            return int(QDialog::Accepted);
        };
        f.BtnWMClick();
        const QImage gif = saveAndReadFirstFrame(w, "left.gif");
        QCOMPARE(gif.size(), QSize(160, 90));
        for (const QPoint inside : {QPoint(0, 10), QPoint(49, 49), QPoint(20, 30)}) {
            // Exact pure red is expected, so the palette must keep the watermark's colour
            // unchanged.
            QCOMPARE(gif.pixel(inside), qRgb(255, 0, 0));
        }
        // (50, 30) lies just right of the visible part and (20, 50) just below it.
        QVERIFY(gif.pixel(50, 30) != qRgb(255, 0, 0));
        QVERIFY(gif.pixel(20, 50) != qRgb(255, 0, 0));

        // Far outside: nothing drawn, nothing broken.
        f.SetWatermark(f.Watermark(), -1000, 10);
        f.BtnPreviewClick();
        const QImage far = f.Preview()->ImageEnView1->LayerPicture(1);
        QVERIFY(far.pixel(0, 10) != qRgb(255, 0, 0));
        f.ClosePreview();
    }

    void resizesStartFromTheLoadedPicture() {
        Window w = window();
        TFrmLumaroll& f = *w.frm;
        QImage source(300, 300, QImage::Format_RGBA8888);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 300; ++x) {
                // A checkerboard of 3 × 3 squares, a pattern a round trip through 20 × 20 would
                // wipe out.
                source.setPixel(
                    x, y, ((x / 3 + y / 3) % 2) ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255));
            }
        }
        source.save(path("fine.png"));
        w.dialogs->pictureAnswer = path("fine.png");
        QImage result;
        w.dialogs->onModal = [&result](QDialog& dialog) {
            auto& d = static_cast<TFrmWaterMark&>(dialog);
            d.BtnLoadImage->click();
            d.SpinEditWidth->setValue(20);
            d.SpinEditHeight->setValue(20);
            // Going to 20 × 20 and then to 200 × 200 must give the same as scaling the loaded
            // picture straight to 200 × 200, so every resize starts from the loaded picture and
            // not from the last result.
            d.SpinEditWidth->setValue(200);
            d.SpinEditHeight->setValue(200);
            result = d.VectWM->LayerPicture(1);
            return int(QDialog::Accepted);
        };
        f.BtnWMClick();
        const QImage fresh =
            source.scaled(200, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGBA8888);
        QCOMPARE(result, fresh);
        QCOMPARE(ToQImage(f.Watermark()), fresh);
    }

    void unreadablePicturesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said");
        const QString noPicture = "Cannot open the file!";
        const QString notRegular = "Cannot open the file! It is not a regular file.";
        // The first row, "corrupt", makes the bad files as well.
        QTest::addRow("corrupt") << "corrupt.png" << noPicture;
        QTest::addRow("empty") << "empty.png" << noPicture;
        QTest::addRow("folder") << "folder.png" << notRegular;
        QTest::addRow("pipe") << "fifo.png" << notRegular;
        QTest::addRow("text named png") << "text.png" << noPicture;
        QTest::addRow("20000 x 20000") << "huge.png" << noPicture;
    }
    void unreadablePicturesAreRefused() {
        QFETCH(QString, name);
        QFETCH(QString, said);
        // huge.png is made last, so once it exists all the files are there and later rows reuse
        // them.
        if (!QFile::exists(path("huge.png"))) {
            QFile(path("empty.png")).open(QIODevice::WriteOnly);
            // mkfifo from sys/stat.h makes a named pipe; a real pipe is the only way to test that
            // case.
            QVERIFY(mkfifo(path("fifo.png").toLocal8Bit().constData(), 0600) == 0);
            QDir().mkpath(path("folder.png"));
            QFile text(path("text.png"));
            text.open(QIODevice::WriteOnly);
            text.write("this is no picture\n");
            text.close();
            QImage good = flat(40, 40, Qt::green);
            good.save(path("good.png"));
            QFile in(path("good.png"));
            in.open(QIODevice::ReadOnly);
            QByteArray bytes = in.readAll();
            // The first half of a valid PNG with byte 40 overwritten.
            bytes.truncate(bytes.size() / 2);
            bytes[40] = 'X';
            QFile corrupt(path("corrupt.png"));
            corrupt.open(QIODevice::WriteOnly);
            corrupt.write(bytes);
            corrupt.close();
            // A valid one-bit picture whose 20000 × 20000 size is what must be refused.
            QImage huge(20000, 20000, QImage::Format_Mono);
            huge.fill(0);
            QVERIFY(huge.save(path("huge.png")));
        }
        Window w = window();
        TFrmLumaroll& f = *w.frm;
        const RgbaImage before = ToRgbaImage(flat(30, 30, Qt::magenta));
        f.SetWatermark(before, 3, 4);
        w.dialogs->pictureAnswer = path(name);
        bool unchanged = false;
        w.dialogs->onModal = [&unchanged](QDialog& dialog) {
            auto& d = static_cast<TFrmWaterMark&>(dialog);
            d.BtnLoadImage->click();
            // The failed load must leave the dialog on the old 30 × 30 watermark: both layers, the
            // old width and the old picture size.
            unchanged = d.VectWM->LayerCount() == 2 && d.SpinEditWidth->value() == 30 &&
                        d.VectWM->LayerPicture(1).size() == QSize(30, 30);
            return int(QDialog::Accepted);
        };
        f.BtnWMClick();
        // The reason, and the file it is about.
        QCOMPARE(w.dialogs->errors.value(0), "Error: " + said + "\n" + path(name));
        QVERIFY(unchanged);
        QCOMPARE(f.Watermark().pixels, before.pixels);
    }
};

QTEST_MAIN(PreviewWatermarkTest)
#include "PreviewWatermarkTest.moc"
