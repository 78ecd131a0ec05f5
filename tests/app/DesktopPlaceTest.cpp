// Windows whole on a laptop's screen: the main window at the centre, at
// the left edge and at the right edge; the preview beside it, the watermark
// dialog and the text editor over it, each whole on the screen. Run once
// per screen size (the offscreen platform's screens, see CMakeLists.txt).
#include "FakeDialogs.h"
#include "app/dialogs/FrmPreveiw.h"
#include "app/dialogs/FrmTextWatermark.h"
#include "app/dialogs/FrmWaterMark.h"
#include "app/frame/ScreenPlace.h"
#include "app/main/FrmLumaroll.h"
#include "support/FfmpegTools.h"
#include "support/Process.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

using namespace lumaroll;

namespace {

QString where(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class DesktopPlaceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir_;
    QString video_;
    QRect screen_;

private slots:
    void initTestCase() {
        if (!test::haveProgram("ffmpeg")) {
            QSKIP("ffmpeg is not installed");
        }
        dir_ = std::make_unique<test::TempDir>();
        video_ = QString::fromStdString(dir_->file("portrait.mp4"));
        test::makeTestClip(video_.toStdString(), "360x640", 25, 1);
        screen_ = QGuiApplication::primaryScreen()->availableGeometry();
        qInfo("screen %s", qPrintable(where(screen_)));
    }

    void windowsStayWholeOnTheScreen_data() {
        QTest::addColumn<int>("side"); // -1 left edge, 0 centred, 1 right edge
        QTest::newRow("centred") << 0;
        QTest::newRow("left edge") << -1;
        QTest::newRow("right edge") << 1;
    }

    void windowsStayWholeOnTheScreen() {
        QFETCH(int, side);
        auto owned = std::make_unique<test::FakeDialogs>();
        test::FakeDialogs& dialogs = *owned;
        QTemporaryDir settings;
        TFrmLumaroll f(std::move(owned), TAppPaths::ForFolder(settings.path()),
                       [] { return QString("English"); });
        const int m = f.FrameMargin();
        // At first start the window is centred on its screen.
        QCOMPARE(f.VisibleGeometry().center(), screen_.center());
        if (side < 0) {
            f.move(screen_.left() - m, f.y());
        } else if (side > 0) {
            f.move(screen_.right() + 1 - f.width() + m, f.y());
        }
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY2(screen_.contains(f.VisibleGeometry()), qPrintable(where(f.VisibleGeometry())));
        f.LoadVideo(video_);
        QVERIFY(f.Player().IsOpen());

        f.BtnPreviewClick();
        TFrmPreveiw* preview = f.Preview();
        QVERIFY(preview != nullptr);
        const QRect shown = preview->frameGeometry();
        QVERIFY2(screen_.contains(shown), qPrintable(where(shown)));
        // Beside the main window where there is room for it.
        const QRect main = f.VisibleGeometry();
        if (screen_.right() - main.right() > shown.width() + 6 ||
            main.left() - screen_.left() > shown.width() + 6) {
            QVERIFY2(!shown.intersects(main), qPrintable(where(shown) + " over " + where(main)));
        }
        QVERIFY(!(preview->windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(preview->parentWidget(), &f);
        f.ClosePreview();

        // The watermark dialog, and the text editor it opens.
        QStringList seen;
        dialogs.onModal = [&](QDialog& dialog) {
            const QRect place = dialog.frameGeometry();
            if (!screen_.contains(place)) {
                seen << dialog.objectName() + " at " + where(place);
            } else {
                seen << dialog.objectName();
            }
            if (auto* watermark = qobject_cast<TFrmWaterMark*>(&dialog)) {
                watermark->BtnText->click();
            }
            return int(QDialog::Rejected);
        };
        f.BtnWMClick();
        QCOMPARE(seen, QStringList({"FrmWaterMark", "FrmTextWatermark"}));
    }

    // The whole of a placement: every rule on this screen.
    void theRulesKeepWindowsWhole() {
        const QSize preview(600, 460);
        for (int left = screen_.left() - 40; left < screen_.right(); left += 97) {
            const QRect main(left, 60, 479, 660);
            const QRect beside = ScreenPlace::Beside(main, preview, screen_, 6);
            QVERIFY2(screen_.contains(beside), qPrintable(where(beside)));
            QCOMPARE(beside.size(), preview);
            const bool roomRight = screen_.right() - main.right() - 6 >= preview.width();
            if (roomRight) {
                QCOMPARE(beside.left(), main.right() + 7);
            }
            const QRect start =
                ScreenPlace::StartPlace(main, main.size(), QSize(479, 660), {screen_}, screen_);
            QVERIFY2(screen_.contains(start), qPrintable(where(start)));
        }
        // A place stored on a screen that is gone: centred on this one.
        const QRect gone = ScreenPlace::StartPlace(QRect(5000, 5000, 479, 660), QSize(479, 660),
                                                   QSize(479, 660), {screen_}, screen_);
        QCOMPARE(gone.center(), screen_.center());
        // A size larger than the screen is cut to it, never below the smallest.
        const QRect huge = ScreenPlace::StartPlace(QRect(0, 0, 5000, 5000), QSize(5000, 5000),
                                                   QSize(479, 660), {screen_}, screen_);
        QCOMPARE(huge, screen_);
    }
};

QTEST_MAIN(DesktopPlaceTest)
#include "DesktopPlaceTest.moc"
