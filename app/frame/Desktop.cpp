/*
 * Answers what the running Qt platform lets a window do, and makes the few X11 calls that Qt
 * lacks. Platform checks compare QGuiApplication's platform name. On xcb, in builds with XCB, the
 * raw connection comes from Qt's native interface and atoms are interned on it. Requests are
 * flushed at once, since XCB buffers them until a flush. Without XCB every X11 branch drops out:
 * translucency is then reported only for offscreen and Wayland, and frame extents are never set.
 */
#include "app/frame/Desktop.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef LUMAROLL_HAVE_XCB
#include <xcb/shape.h>
#include <xcb/xcb.h>
#endif

namespace lumaroll::Desktop {

namespace {

bool onPlatform(const char* name) {
    return QGuiApplication::platformName() == QLatin1String(name);
}

#ifdef LUMAROLL_HAVE_XCB
// Null when the application is not on X11 or the native interface is unavailable; each caller then
// does nothing or answers false.
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Interns name with only_if_exists 0, so the server creates the atom when it has none. A failed
// request gives XCB_ATOM_NONE. XCB allocates the reply with malloc, so free releases it.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

// Whether a compositing manager holds the screen's compositing selection.
bool x11Compositing() {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return false;
    }
    // The EWMH selection that a compositing manager owns for screen 0; only that screen is
    // checked.
    const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    // An owner of XCB_NONE means no compositing manager runs. The server is asked on every call,
    // so the answer follows a compositor being started or stopped.
    const bool managed = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    return managed;
}
#endif

} // namespace

// Any platform not listed here, and xcb in a build without XCB, answers false.
bool WindowsCanBeTranslucent() {
    if (onPlatform("offscreen") || onPlatform("wayland") || onPlatform("wayland-egl")) {
        return true;
    }
#ifdef LUMAROLL_HAVE_XCB
    if (onPlatform("xcb")) {
        return x11Compositing();
    }
#endif
    return false;
}

bool WindowsCanBePlaced() {
    // Matches every Wayland platform name, such as wayland and wayland-egl, by prefix; all others,
    // offscreen included, may place windows.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void SetInputShape(QWidget* window, const QRegion& region) {
    QWindow* handle = window->windowHandle();
    // Before a native window exists there is nothing to shape, so the call is dropped and has to
    // be made again once the window is shown.
    if (handle == nullptr) {
        return;
    }
    if (!onPlatform("xcb")) {
        // Wayland: a window's mask is its input region only.
        handle->setMask(region);
        return;
    }
#ifdef LUMAROLL_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (region.isEmpty()) {
        // An input mask of XCB_NONE removes the input shape, so the whole window takes the mouse
        // again.
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    } else {
        // The region in the window's device pixels.
        const qreal ratio = window->devicePixelRatioF();
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& r : region) {
            // Edges are scaled rather than sizes, so neighbouring rectangles still touch after
            // rounding. At ratio 1.5, x 10 ... 14 becomes 15 ... 22 (round(15 * 1.5) - 1), width
            // 8.
            const QRect device(
                QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
                QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1));
            // X11 rectangles hold 16-bit coordinates and sizes, hence the casts.
            rects.push_back({static_cast<std::int16_t>(device.x()),
                             static_cast<std::int16_t>(device.y()),
                             static_cast<std::uint16_t>(device.width()),
                             static_cast<std::uint16_t>(device.height())});
        }
        // UNSORTED promises nothing about the rectangles' order, so the server takes them as the
        // region yields them.
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                             XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<std::uint32_t>(rects.size()), rects.data());
    }
    xcb_flush(connection);
#endif
}

void SetFrameExtents(QWidget* window, const QMargins& extents) {
#ifdef LUMAROLL_HAVE_XCB
    // Only X11 gets the property; on any other platform the call returns here.
    xcb_connection_t* connection = onPlatform("xcb") ? x11Connection() : nullptr;
    if (connection == nullptr || window->windowHandle() == nullptr) {
        return;
    }
    const qreal ratio = window->devicePixelRatioF();
    // Scaled to device pixels and ordered left, right, top, bottom, the order of the property's
    // four cardinals. At ratio 2 a 16-pixel margin is written as 32.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(qRound(extents.left() * ratio)),
                                    static_cast<std::uint32_t>(qRound(extents.right() * ratio)),
                                    static_cast<std::uint32_t>(qRound(extents.top() * ratio)),
                                    static_cast<std::uint32_t>(qRound(extents.bottom() * ratio))};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()),
                        atom(connection, "_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, values);
    xcb_flush(connection);
#else
    (void)window;
    (void)extents;
#endif
}

} // namespace lumaroll::Desktop
