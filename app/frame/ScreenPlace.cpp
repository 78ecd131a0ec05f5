/*
 * Holds rectangle rules for placing windows, plus thin calls that apply them to real screens.
 * Every rule ends in WholeOnScreen. The Qt-facing calls find a screen's available area from a
 * point or from a widget's frame centre. They then move the window by the difference between its
 * frame and the place the rule gives, so the window manager's frame is included.
 */
#include "app/frame/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace lumaroll::ScreenPlace {

namespace {

int overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    // The area of the intersection; zero when the rectangles do not meet or either one is empty.
    return common.isEmpty() ? 0 : common.width() * common.height();
}

} // namespace

QRect WholeOnScreen(QRect window, const QRect& available) {
    // Right and bottom are pulled in first and left and top last, so an oversize window ends with
    // its top-left inside. A window 500 wide in 0 ... 399 moves to -100, then back to 0.
    if (window.right() > available.right()) {
        window.moveRight(available.right());
    }
    if (window.bottom() > available.bottom()) {
        window.moveBottom(available.bottom());
    }
    if (window.left() < available.left()) {
        window.moveLeft(available.left());
    }
    if (window.top() < available.top()) {
        window.moveTop(available.top());
    }
    return window;
}

QRect Beside(const QRect& owner, QSize size, const QRect& available, int gap) {
    QRect place(QPoint(0, owner.top() + gap), size);
    const int roomRight = available.right() - owner.right() - gap;
    const int roomLeft = owner.left() - gap - available.left();
    // The right side is chosen when it fits, or when it has at least as much room as the left. For
    // owner right 499, available right 1919 and gap 8, the room is 1412, so a window 300 wide
    // starts at x 508.
    if (roomRight >= size.width() || roomRight >= roomLeft) {
        place.moveLeft(owner.right() + 1 + gap);
    } else {
        place.moveRight(owner.left() - 1 - gap);
    }
    return WholeOnScreen(place, available);
}

QRect StartPlace(const std::optional<QRect>& stored, QSize size, QSize minimum,
                 const QList<QRect>& screens, const QRect& primary) {
    if (stored) {
        const QRect wanted(stored->topLeft(), stored->size().expandedTo(minimum));
        const QRect* best = nullptr;
        // The strict > keeps the first screen listed when two overlap equally.
        for (const QRect& screen : screens) {
            if (overlap(wanted, screen) > 0 &&
                (best == nullptr || overlap(wanted, screen) > overlap(wanted, *best))) {
                best = &screen;
            }
        }
        if (best != nullptr) {
            return WholeOnScreen(
                QRect(wanted.topLeft(), wanted.size().boundedTo(best->size()).expandedTo(minimum)),
                *best);
        }
    }
    // size is used only here; a stored rectangle keeps its own size.
    QRect centred(QPoint(0, 0), size.boundedTo(primary.size()).expandedTo(minimum));
    centred.moveCenter(primary.center());
    return WholeOnScreen(centred, primary);
}

QRect AvailableAt(QPoint point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // A null rectangle when the application has no screen; callers check isEmpty.
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QRect AvailableAround(const QWidget* widget) {
    return AvailableAt(widget->window()->frameGeometry().center());
}

void KeepWhole(QWidget* window, const QWidget* parent) {
    const QRect available = AvailableAround(parent != nullptr ? parent : window);
    if (available.isEmpty()) {
        return;
    }
    const QRect frame = window->frameGeometry();
    const QRect whole = WholeOnScreen(frame, available);
    // Moving by the frame's shift keeps the offset between pos, which excludes the frame, and the
    // frame geometry.
    window->move(window->pos() + (whole.topLeft() - frame.topLeft()));
}

void CentreOn(QWidget* window, const QWidget* parent) {
    QRect place(QPoint(0, 0), window->frameGeometry().size());
    place.moveCenter(parent->window()->frameGeometry().center());
    const QRect available = AvailableAround(parent);
    if (!available.isEmpty()) {
        place = WholeOnScreen(place, available);
    }
    window->move(place.topLeft() + (window->pos() - window->frameGeometry().topLeft()));
}

} // namespace lumaroll::ScreenPlace
