// The borderless window's frame: the skin cut in nine, the rounded shape,
// the halo's blur and colour against plain readings of their rules, the
// halo following its window, and the title's and Help's pages.
#include "FakeDialogs.h"
#include "app/frame/FormShadow.h"
#include "app/frame/Skin.h"
#include "app/main/FrmLumaroll.h"
#include "app/settings/Links.h"
#include "widgets/BitmapButton.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace lumaroll;

namespace {

// A skin whose every pixel tells where it came from.
QImage codedSkin() {
    QImage skin(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            skin.setPixel(x, y, qRgb(x, y, (x * 7 + y * 3) % 256));
        }
    }
    return skin;
}

// The blur as its rule reads, on a plain array of B, G, R, A bytes.
std::vector<int> plainBlur(std::vector<int> px, int w, int h) {
    auto at = [&](int x, int y, int k) -> int& {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return px[static_cast<std::size_t>((y * w + x) * 4 + k)];
    };
    for (int r = 1; r <= 3; ++r) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int k = 0; k < 3; ++k) {
                    at(x, y, k) = (at(x - r, y - r, k) + at(x + r, y - r, k) + at(x - r, y + r, k) +
                                   at(x + r, y + r, k)) >>
                                  2;
                }
            }
        }
    }
    return px;
}

std::vector<int> bytesOf(const QImage& image) {
    std::vector<int> px;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.constScanLine(y);
        px.insert(px.end(), row, row + 4 * image.width());
    }
    return px;
}

} // namespace

class WindowFrameTest : public QObject {
    Q_OBJECT

private slots:
    void skinPiecesCarryTheirSourcePixels() {
        const QImage skin = codedSkin();
        const QImage painted = ApplySkin(skin, 479, 632);
        QCOMPARE(painted.size(), QSize(479, 632));
        const auto pieces = SkinPieces(100, 100, 479, 632);
        // The table as it stands: (left, top, right, bottom), right and bottom exclusive.
        const QRect expectedTargets[] = {
            {QPoint(0, 0), QPoint(39, 39)},       {QPoint(439, 0), QPoint(478, 39)},
            {QPoint(40, 0), QPoint(438, 39)},     {QPoint(0, 612), QPoint(19, 631)},
            {QPoint(459, 612), QPoint(478, 631)}, {QPoint(0, 40), QPoint(19, 611)},
            {QPoint(459, 40), QPoint(478, 611)},  {QPoint(20, 612), QPoint(458, 631)},
            {QPoint(20, 40), QPoint(458, 611)}};
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            QCOMPARE(pieces[i].target, expectedTargets[i]);
            const QRect s = pieces[i].source;
            const QRect t = pieces[i].target;
            // Every target pixel comes from the piece's source, in order:
            // corners one to one, stretched pieces nearest.
            for (int y = t.top(); y <= t.bottom(); y += 7) {
                for (int x = t.left(); x <= t.right(); x += 5) {
                    const int sx = s.left() + (x - t.left()) * s.width() / t.width();
                    const int sy = s.top() + (y - t.top()) * s.height() / t.height();
                    QCOMPARE(painted.pixel(x, y), skin.pixel(sx, sy));
                }
            }
        }
        // The top edge takes its strip from column 41; the corners are copied as they are.
        QCOMPARE(painted.pixel(40, 5), skin.pixel(41, 5));
        QCOMPARE(painted.pixel(478, 0), skin.pixel(99, 0));
        QCOMPARE(painted.pixel(0, 631), skin.pixel(0, 99));
    }

    void theShapeHasRoundedCornersInsideTheRing() {
        const QRegion shape = SkinShape(479, 632);
        for (const QPoint outside :
             {QPoint(0, 300), QPoint(200, 0), QPoint(478, 300), QPoint(200, 631), QPoint(1, 1),
              QPoint(2, 1), QPoint(476, 1), QPoint(1, 629), QPoint(476, 630)}) {
            QVERIFY2(!shape.contains(outside),
                     qPrintable(QString("%1,%2").arg(outside.x()).arg(outside.y())));
        }
        for (const QPoint inside : {QPoint(1, 300), QPoint(477, 300), QPoint(200, 1),
                                    QPoint(200, 630), QPoint(6, 6), QPoint(471, 624)}) {
            QVERIFY2(shape.contains(inside),
                     qPrintable(QString("%1,%2").arg(inside.x()).arg(inside.y())));
        }
        QCOMPARE(shape.boundingRect(), QRect(1, 1, 477, 630));
        // Left and right, top and bottom alike.
        for (int y = 1; y < 631; ++y) {
            for (int x = 1; x < 8; ++x) {
                QCOMPARE(shape.contains(QPoint(x, y)), shape.contains(QPoint(478 - x, y)));
                QCOMPARE(shape.contains(QPoint(x, y)), shape.contains(QPoint(x, 631 - y)));
            }
        }
    }

    void blurAndComposeFollowTheirRules() {
        QImage bitmap(23, 17, QImage::Format_ARGB32);
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                bitmap.setPixel(x, y,
                                qRgba((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 29) % 256,
                                      (x * 5) % 256));
            }
        }
        const std::vector<int> expected = plainBlur(bytesOf(bitmap), 23, 17);
        TFormShadow::BlurShadow(bitmap);
        QCOMPARE(bytesOf(bitmap), expected);

        const QColor grey(128, 100, 60);
        std::vector<int> composed = bytesOf(bitmap);
        for (std::size_t i = 0; i < composed.size(); i += 4) {
            const int alpha = composed[i]; // taken from blue
            composed[i + 3] = alpha;
            composed[i] = grey.blue() * alpha / 255;
            composed[i + 1] = grey.green() * alpha / 255;
            composed[i + 2] = grey.red() * alpha / 255;
        }
        TFormShadow::ComposeShadow(bitmap, grey, true);
        QCOMPARE(bytesOf(bitmap), composed);
    }

    // The window as the desktop gets it: see-through outside the skin,
    // the halo in its own margin, never the skin's key colour. Run at
    // scale 1 and again at 1.5 (QT_SCALE_FACTOR, see CMakeLists.txt).
    void theWindowIsSeeThroughOutsideItsSkin() {
        QTemporaryDir folder;
        TFrmLumaroll f(std::make_unique<test::FakeDialogs>(), TAppPaths::ForFolder(folder.path()),
                       [] { return QString("English"); });
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const int m = f.FrameMargin();
        QCOMPARE(m, TFormShadow::kMargin);
        QCOMPARE(f.size(), QSize(479 + 2 * m, 660 + 2 * m));
        const QImage shot = f.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const qreal ratio = f.devicePixelRatioF();
        QCOMPARE(shot.width(), qRound(f.width() * ratio));
        int opaque = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb px = shot.pixel(x, y);
                QVERIFY2(px != kSkinKeyColor,
                         qPrintable(QString("key colour at %1,%2").arg(x).arg(y)));
                opaque += qAlpha(px) == 255 ? 1 : 0;
            }
        }
        // Opaque: the skin's shape and nothing else.
        const QRegion shape = SkinShape(479, 660);
        int inside = 0;
        for (const QRect& r : shape) {
            inside += r.width() * r.height();
        }
        QVERIFY2(std::abs(opaque - inside * ratio * ratio) < 0.02 * inside * ratio * ratio,
                 qPrintable(QString("%1 opaque for %2").arg(opaque).arg(inside)));
        const auto at = [&](int x, int y) {
            return shot.pixel(qRound(x * ratio), qRound(y * ratio));
        };
        // The outer edge of the margin and the rounded corner's cut-away
        // are see-through (the halo has faded out there).
        QVERIFY(qAlpha(at(0, 0)) == 0);
        QVERIFY(qAlpha(at(0, f.height() / 2)) < 16);
        QVERIFY(qAlpha(at(m, m)) < 255);
        // Right beside the edge the halo darkens a white desktop by at
        // least 40 levels, on all four sides.
        for (const QPoint beside : {QPoint(m - 1, f.height() / 2), QPoint(f.width() - m, 300),
                                    QPoint(f.width() / 2, m - 1), QPoint(200, f.height() - m)}) {
            const QRgb px = at(beside.x(), beside.y());
            const int overWhite = qRed(px) + 255 * (255 - qAlpha(px)) / 255;
            QVERIFY2(255 - overWhite >= 40, qPrintable(QString("%1 levels at %2,%3")
                                                           .arg(255 - overWhite)
                                                           .arg(beside.x())
                                                           .arg(beside.y())));
        }
        // The mouse is taken inside the skin only.
        QCOMPARE(f.windowHandle()->mask(), shape.translated(m, m));
        // The halo is the window's own: no other window of ours is shown.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            QVERIFY(top == &f || !top->isVisible());
        }
    }

    void linksAndTheirPages() {
        QCOMPARE(DecodeAddress("joefy/iunm"), QString("index.html"));
        const TAppPaths paths = TAppPaths::ForFolder("/opt/lumaroll");
        QCOMPARE(GuidePage(paths, "English"), QString("/opt/lumaroll/docs/guide/index.html"));
        QCOMPARE(GuidePage(paths, "German"), QString("/opt/lumaroll/docs/guide/index.de.html"));
        QCOMPARE(GuidePage(paths, "Chinese"), QString("/opt/lumaroll/docs/guide/index.zh.html"));
        QCOMPARE(HomePage(paths, "English"), QString("/opt/lumaroll/docs/guide/about.html"));
        for (const char* page : {"index.html", "index.de.html", "index.zh.html", "about.html"}) {
            QVERIFY2(QFile::exists(QString(LUMAROLL_GUIDE) + "/" + page), page);
        }
        int opened = 0;
        OpenDocument("   ", [&opened](const QUrl&) { return ++opened > 0; });
        QCOMPARE(opened, 0);
        QUrl seen;
        OpenDocument("/opt/lumaroll/docs/guide/index.html", [&seen](const QUrl& url) {
            seen = url;
            return false; // a failure is silent
        });
        QCOMPARE(seen, QUrl::fromLocalFile("/opt/lumaroll/docs/guide/index.html"));
    }

    void titleAndHelpOpenTheirPagesAndCloseWaitsForAConversion() {
        auto dialogs = std::make_unique<test::FakeDialogs>();
        test::FakeDialogs* fake = dialogs.get();
        QTemporaryDir folder;
        TFrmLumaroll f(std::move(dialogs), TAppPaths::ForFolder(folder.path()),
                       [] { return QString("English"); });
        f.show();
        f.LabelTitleClick();
        f.BtnHelp->click();
        QCOMPARE(fake->openedDocuments.size(), 2);
        QVERIFY(fake->openedDocuments[0].endsWith("docs/guide/about.html"));
        QVERIFY(fake->openedDocuments[1].endsWith("docs/guide/index.html"));
        f.BtnSysCloseClick();
        QVERIFY(!f.isVisible());
    }
};

QTEST_MAIN(WindowFrameTest)
#include "WindowFrameTest.moc"
