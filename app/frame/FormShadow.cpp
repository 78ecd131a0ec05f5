#include "app/frame/FormShadow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <array>

#ifdef LUMAROLL_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace lumaroll {

namespace {

// i * j div 255 for all bytes.
const std::array<std::uint8_t, 256 * 256>& mulTable() {
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> t{};
        for (int i = 0; i < 256; ++i) {
            for (int j = 0; j < 256; ++j) {
                t[static_cast<std::size_t>(i) * 256 + static_cast<std::size_t>(j)] =
                    static_cast<std::uint8_t>(i * j / 255);
            }
        }
        return t;
    }();
    return table;
}

#ifdef LUMAROLL_HAVE_XCB
// Whether a compositing manager runs on the X11 screen.
bool compositing() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (atom == nullptr) {
        return false;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool managed = owner != nullptr && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return managed;
}
#endif

} // namespace

TFormShadow::TFormShadow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setObjectName("FormShadow");
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

TFormShadow::~TFormShadow() {
    if (FOwnerForm) {
        FOwnerForm->removeEventFilter(this);
    }
}

bool TFormShadow::Available() {
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen") {
        return true; // nothing is seen, but the places can be checked
    }
#ifdef LUMAROLL_HAVE_XCB
    if (platform == "xcb") {
        return compositing();
    }
#endif
    return false;
}

void TFormShadow::SetOwnerForm(QWidget* owner) {
    if (owner == FOwnerForm) {
        return;
    }
    if (FOwnerForm) {
        FOwnerForm->removeEventFilter(this);
    }
    FOwnerForm = owner;
    if (owner != nullptr) {
        owner->installEventFilter(this);
    }
    FDirty = true;
    PokeOwner();
}

void TFormShadow::SetShadowVisible(bool on) {
    if (on != FShadowShown) {
        FShadowShown = on;
        PokeOwner();
    }
}

void TFormShadow::ApplyShadowColor(const QColor& color) {
    if (color != FShadowColor) {
        FShadowColor = color;
        if (!FBitmap.isNull()) {
            ComposeShadow(FBitmap, FShadowColor, false);
            update();
        }
    }
}

bool TFormShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FOwnerForm) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            PokeOwner();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormShadow::PokeOwner() {
    QWidget* owner = FOwnerForm;
    // Whether the desktop can show the halo is asked when it is to appear,
    // not on every move of the window.
    if (owner == nullptr || (!isVisible() && !Available())) {
        hide();
        return;
    }
    const bool normal = !(owner->windowState() &
                          (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (!FShadowShown || !normal || !owner->isVisible()) {
        hide();
        return;
    }
    RebuildShadow();
    const QPoint place = owner->pos() - QPoint(kMargin, kMargin);
    setGeometry(QRect(place, FBitmap.size()));
    if (!isVisible()) {
        show();
        owner->raise(); // the halo lies just behind its window
    }
}

void TFormShadow::RebuildShadow() {
    QWidget* owner = FOwnerForm;
    const QSize size = owner->size() + QSize(2 * kMargin, 2 * kMargin);
    if (FBitmap.size() != size) {
        FBitmap = QImage(size, QImage::Format_ARGB32);
        FDirty = true;
    }
    if (!FDirty) {
        return;
    }
    FDirty = false;
    FBitmap.fill(0xFF000000u);
    // The owner's shape (its mask when it has one), white, then blurred;
    // the part under the window itself becomes fully transparent again.
    QRegion shape = owner->mask().isEmpty() ? QRegion(owner->rect()) : owner->mask();
    shape.translate(kMargin, kMargin);
    {
        QPainter p(&FBitmap);
        p.setClipRegion(shape);
        p.fillRect(shape.boundingRect(), QColor(255, 255, 255));
    }
    BlurShadow(FBitmap);
    {
        QPainter p(&FBitmap);
        p.setClipRegion(shape);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(shape.boundingRect(), QColor(0, 0, 0));
    }
    ComposeShadow(FBitmap, FShadowColor, true);
    update();
}

void TFormShadow::BlurShadow(QImage& bitmap) {
    const int w = bitmap.width();
    const int h = bitmap.height();
    for (int r = 1; r <= 3; ++r) {
        for (int y = 0; y < h; ++y) {
            const int up = std::max(y - r, 0);
            const int down = std::min(y + r, h - 1);
            for (int x = 0; x < w; ++x) {
                const int left = std::max(x - r, 0);
                const int right = std::min(x + r, w - 1);
                const std::uint8_t* a = bitmap.constScanLine(up) + 4 * left;
                const std::uint8_t* b = bitmap.constScanLine(up) + 4 * right;
                const std::uint8_t* c = bitmap.constScanLine(down) + 4 * left;
                const std::uint8_t* d = bitmap.constScanLine(down) + 4 * right;
                std::uint8_t* out = bitmap.scanLine(y) + 4 * x;
                for (int k = 0; k < 3; ++k) {
                    out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k]) >> 2);
                }
            }
        }
    }
}

void TFormShadow::ComposeShadow(QImage& bitmap, const QColor& color, bool takeAlpha) {
    const auto& mul = mulTable();
    const auto times = [&mul](int value, int alpha) {
        return mul[static_cast<std::size_t>(value) * 256 + static_cast<std::size_t>(alpha)];
    };
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* p = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 4) {
            if (takeAlpha) {
                p[3] = p[0];
            }
            p[0] = times(color.blue(), p[3]);
            p[1] = times(color.green(), p[3]);
            p[2] = times(color.red(), p[3]);
        }
    }
}

void TFormShadow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The picture is premultiplied already.
    const QImage premultiplied(FBitmap.constBits(), FBitmap.width(), FBitmap.height(),
                               FBitmap.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    p.drawImage(0, 0, premultiplied);
}

} // namespace lumaroll
