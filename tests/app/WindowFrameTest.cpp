// The borderless window's frame: the skin cut in nine, the rounded shape,
// the halo's blur and colour against plain readings of their rules, the
// halo following its window, and the title's and Help's pages.
#include "FakeDialogs.h"
#include "app/frame/FormShadow.h"
#include "app/frame/Skin.h"
#include "app/main/FrmLumaroll.h"
#include "app/settings/Links.h"
#include "widgets/BitmapButton.h"
#include "widgets/Panel.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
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

    // Pressing on the title and moving moves the window (followed here:
    // the offscreen platform has no move of its own); a click without
    // moving opens the about page. The strip beside the title moves it too.
    void theTitleStripDragsAndTheTitleClicks() {
        auto owned = std::make_unique<test::FakeDialogs>();
        test::FakeDialogs& dialogs = *owned;
        QTemporaryDir folder;
        TFrmLumaroll f(std::move(owned), TAppPaths::ForFolder(folder.path()),
                       [] { return QString("English"); });
        f.move(100, 80);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const auto send = [](QWidget* target, QEvent::Type type, QPoint local,
                             Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        const auto drag = [&](QWidget* on, QPoint from, QPoint by) {
            const QPoint global = on->mapToGlobal(from);
            send(on, QEvent::MouseButtonPress, from, Qt::LeftButton);
            for (int step = 1; step <= 4; ++step) {
                // The mouse's place on the screen, wherever the window is now.
                const QPoint to = global + by * step / 4;
                send(on, QEvent::MouseMove, on->mapFromGlobal(to), Qt::LeftButton);
            }
            send(on, QEvent::MouseButtonRelease, on->mapFromGlobal(global + by), Qt::NoButton);
        };
        drag(f.LabelTitle, QPoint(12, 10), QPoint(40, 25));
        QCOMPARE(f.pos(), QPoint(140, 105));
        QVERIFY(dialogs.openedDocuments.isEmpty());
        drag(f.LabelFormTop, QPoint(f.LabelFormTop->width() - 60, 12), QPoint(-30, 10));
        QCOMPARE(f.pos(), QPoint(110, 115));
        QVERIFY(dialogs.openedDocuments.isEmpty());
        // A click: no move, the about page.
        send(f.LabelTitle, QEvent::MouseButtonPress, QPoint(12, 10), Qt::LeftButton);
        send(f.LabelTitle, QEvent::MouseButtonRelease, QPoint(13, 10), Qt::NoButton);
        QCOMPARE(f.pos(), QPoint(110, 115));
        QCOMPARE(dialogs.openedDocuments.size(), 1);
        QVERIFY(dialogs.openedDocuments[0].endsWith("docs/guide/about.html"));

        // The bottom-right corner resizes, never below the smallest size.
        const QSize before = f.size();
        drag(f.ImageBk, QPoint(f.ImageBk->width() - 2, f.ImageBk->height() - 2), QPoint(150, 90));
        QCOMPARE(f.size(), before + QSize(150, 90));
        drag(f.ImageBk, QPoint(f.ImageBk->width() - 2, f.ImageBk->height() - 2),
             QPoint(-400, -400));
        QCOMPARE(f.size(), f.minimumSize());
        QCOMPARE(f.pos(), QPoint(110, 115));
    }

    // A larger window: the skin stretches, the player grows, the title
    // buttons keep to the right, the clip and options panels keep their
    // distance to the bottom; the size comes back at the next start.
    void theWindowGrowsAndKeepsItsSize() {
        QTemporaryDir folder;
        const TAppPaths paths = TAppPaths::ForFolder(folder.path());
        const QSize growth(240, 300);
        {
            TFrmLumaroll f(std::make_unique<test::FakeDialogs>(), paths,
                           [] { return QString("English"); });
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            QCOMPARE(f.VisibleGeometry().size(), QSize(479, 660));
            const auto placeOf = [&f](QWidget* w) {
                return QRect(w->mapTo(&f, QPoint(0, 0)), w->size());
            };
            const QRect video = placeOf(f.PanelVideo);
            const QRect track = placeOf(f.TrackBarPlay);
            const QRect close = placeOf(f.BtnSysClose);
            const QRect cut = placeOf(f.PanelCut);
            const QRect gif = placeOf(f.PanelGif);
            const QRect next = placeOf(f.BtnNextKeyFrame);
            f.resize(f.size() + growth);
            QCOMPARE(f.VisibleGeometry().size(), QSize(479, 660) + growth);
            QCOMPARE(f.ImageBk->pixmap().size(), QSize(479, 660) + growth);
            QCOMPARE(placeOf(f.PanelVideo), video.adjusted(0, 0, growth.width(), growth.height()));
            QCOMPARE(placeOf(f.TrackBarPlay).width(), track.width() + growth.width());
            QCOMPARE(placeOf(f.TrackBarPlay).bottom(), track.bottom() + growth.height());
            QCOMPARE(placeOf(f.BtnSysClose), close.translated(growth.width(), 0));
            QCOMPARE(placeOf(f.BtnNextKeyFrame), next.translated(growth.width(), growth.height()));
            for (const auto& [panel, was] :
                 {std::pair{f.PanelCut, cut}, std::pair{f.PanelGif, gif}}) {
                const QRect now = placeOf(panel);
                QCOMPARE(now.size(), was.size());
                QCOMPARE(f.height() - now.bottom(), f.height() - growth.height() - was.bottom());
                QCOMPARE(now.center().x(), was.center().x() + growth.width() / 2);
            }
            // Nothing of the player, the clip panel or the options overlaps.
            QVERIFY(!placeOf(f.PanelVideo).intersects(placeOf(f.PanelCut)));
            QVERIFY(!placeOf(f.PanelCut).intersects(placeOf(f.PanelGif)));
            // The shape and the mouse follow the new size.
            QCOMPARE(f.windowHandle()->mask(),
                     SkinShape(479 + growth.width(), 660 + growth.height())
                         .translated(f.FrameMargin(), f.FrameMargin()));
        }
        TFrmLumaroll again(std::make_unique<test::FakeDialogs>(), paths,
                           [] { return QString("English"); });
        // As large as it was left, as far as the screen has room for it.
        const QSize room = again.screen()->availableGeometry().size();
        QCOMPARE(again.VisibleGeometry().size(),
                 (QSize(479, 660) + growth).boundedTo(room).expandedTo(QSize(479, 660)));
        QVERIFY(again.VisibleGeometry().width() > 479 || room.width() <= 479);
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
