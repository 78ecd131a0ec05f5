/*
 * Draws a crop window over a preview and lets the user move, resize or draw it with the mouse. The
 * window is kept in the frame's pixels; ToView scales it to widget pixels, and ToFrame maps points
 * back, each time they are used. A press picks a drag mode from where it lands. Each move then
 * recomputes the window through dragged, from the press point and the window as it was at the
 * press, and reports a change through OnChanged. The release applies the last position and ends
 * the drag.
 */
#include "CropOverlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace lumaroll {

namespace {

constexpr double kGrip = 6; // widget pixels around an edge that take it

// Keeps r inside frame, at least minSide a side, moving rather than
// shrinking where it can.
QRect keptInside(QRect r, QSize frame, int minSide) {
    // Example with a 100×80 frame and minSide 10: the rectangle (90, 10, 30, 20) keeps its size
    // and moves left to 70, the furthest it can sit; a frame narrower than minSide lowers the
    // floor to the frame's width.
    r.setWidth(std::clamp(r.width(), std::min(minSide, frame.width()), frame.width()));
    r.setHeight(std::clamp(r.height(), std::min(minSide, frame.height()), frame.height()));
    r.moveLeft(std::clamp(r.left(), 0, frame.width() - r.width()));
    r.moveTop(std::clamp(r.top(), 0, frame.height() - r.height()));
    return r;
}

} // namespace

CropOverlay::CropOverlay(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void CropOverlay::SetFrame(QSize frame) {
    // Kept at least 1×1, so after SetFrame the scale in ToView cannot divide by zero.
    frame_ = frame.expandedTo(QSize(1, 1));
    update();
}

void CropOverlay::SetWindow(const QRect& window) {
    // Ignored during a drag, so a window set from outside does not undo the user's drag.
    if (drag_ == Drag::None && window != window_) {
        window_ = window;
        update();
    }
}

void CropOverlay::SetInteractive(bool on) {
    interactive_ = on;
    // When off, clicks pass through to the widget beneath instead of reaching the overlay.
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    update();
}

QRectF CropOverlay::ToView(const QRect& r) const {
    const double sx = static_cast<double>(width()) / frame_.width();
    const double sy = static_cast<double>(height()) / frame_.height();
    return {r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy};
}

QPoint CropOverlay::ToFrame(QPointF p) const {
    const double sx = static_cast<double>(frame_.width()) / std::max(width(), 1);
    const double sy = static_cast<double>(frame_.height()) / std::max(height(), 1);
    // Rounded to the nearest frame pixel; the widget's size is floored at 1 so a widget that is
    // not yet laid out does not divide by zero.
    return {static_cast<int>(std::lround(p.x() * sx)), static_cast<int>(std::lround(p.y() * sy))};
}

Qt::Edges CropOverlay::edgesAt(QPointF p) const {
    const QRectF r = ToView(window_);
    Qt::Edges edges;
    // A point outside the grip band around the window takes no edge, even when it lines up with
    // one.
    if (p.x() < r.left() - kGrip || p.x() > r.right() + kGrip || p.y() < r.top() - kGrip ||
        p.y() > r.bottom() + kGrip) {
        return edges;
    }
    // When the window is narrow enough that a point lies within kGrip of both sides, the left edge
    // wins; likewise top wins over bottom.
    if (std::abs(p.x() - r.left()) <= kGrip) {
        edges |= Qt::LeftEdge;
    } else if (std::abs(p.x() - r.right()) <= kGrip) {
        edges |= Qt::RightEdge;
    }
    if (std::abs(p.y() - r.top()) <= kGrip) {
        edges |= Qt::TopEdge;
    } else if (std::abs(p.y() - r.bottom()) <= kGrip) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

QRect CropOverlay::dragged(QPoint now) const {
    // Measured from the press rather than from the last move, so rounding in ToFrame does not
    // build up over a long drag.
    const QPoint delta = now - pressFrame_;
    if (drag_ == Drag::Move) {
        return keptInside(startWindow_.translated(delta), frame_, kMinSide);
    }
    if (drag_ == Drag::Draw) {
        // A QRect built from two points includes both, and normalized lets the drag go up or left
        // of the press.
        QRect r = QRect(pressFrame_, now).normalized();
        r = r.intersected(QRect(QPoint(0, 0), frame_));
        return keptInside(r, frame_, kMinSide);
    }
    // A resize: the dragged edges move, the others stay.
    int left = startWindow_.left();
    int top = startWindow_.top();
    // right and bottom lie one past the window's last pixel, so right - left gives back the width.
    int right = startWindow_.left() + startWindow_.width();
    int bottom = startWindow_.top() + startWindow_.height();
    if (edges_ & Qt::LeftEdge) {
        // Example: window (10, 10, 50, 40) with its left edge dragged 20 pixels left gives a left
        // of 0, clamped at the frame, and a width of 60.
        left = std::clamp(left + delta.x(), 0, right - kMinSide);
    }
    if (edges_ & Qt::RightEdge) {
        right = std::clamp(right + delta.x(), left + kMinSide, frame_.width());
    }
    if (edges_ & Qt::TopEdge) {
        top = std::clamp(top + delta.y(), 0, bottom - kMinSide);
    }
    if (edges_ & Qt::BottomEdge) {
        bottom = std::clamp(bottom + delta.y(), top + kMinSide, frame_.height());
    }
    return keptInside(QRect(left, top, right - left, bottom - top), frame_, kMinSide);
}

void CropOverlay::mousePressEvent(QMouseEvent* event) {
    if (!interactive_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF p = event->position();
    pressFrame_ = ToFrame(p);
    startWindow_ = window_;
    edges_ = edgesAt(p);
    // Edges are checked first, so a press within kGrip inside the window resizes it rather than
    // moving it.
    if (edges_ != Qt::Edges()) {
        drag_ = Drag::Resize;
    } else if (ToView(window_).contains(p)) {
        drag_ = Drag::Move;
    } else {
        drag_ = Drag::Draw;
    }
    event->accept();
}

void CropOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None) {
        const Qt::Edges edges = interactive_ ? edgesAt(event->position()) : Qt::Edges();
        // A side edge together with a top or bottom edge means a corner: top-left and bottom-right
        // get one diagonal cursor, the other two corners get the other.
        if ((edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge))) {
            setCursor(
                (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
                    ? Qt::SizeFDiagCursor
                    : Qt::SizeBDiagCursor);
        } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
            setCursor(Qt::SizeHorCursor);
        } else if (edges != Qt::Edges()) {
            setCursor(Qt::SizeVerCursor);
        } else {
            setCursor(ToView(window_).contains(event->position()) ? Qt::SizeAllCursor
                                                                  : Qt::CrossCursor);
        }
        return;
    }
    const QRect now = dragged(ToFrame(event->position()));
    if (now != window_) {
        window_ = now;
        update();
        // Called whenever the window changes during the drag, not only at release.
        if (OnChanged) {
            OnChanged(window_);
        }
    }
}

void CropOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_ != Drag::None) {
        // The release position is applied as a last move before the drag ends, so a release away
        // from the last move event still counts.
        mouseMoveEvent(event);
        drag_ = Drag::None;
    }
}

void CropOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = ToView(window_);
    // The part the GIF leaves out, dimmed.
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath inside;
    inside.addRect(r);
    // The dimmed region is the widget minus the window, so the preview shows undimmed inside the
    // window.
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 110));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    if (interactive_) {
        p.setPen(QPen(QColor(19, 119, 189), 1));
        p.setBrush(Qt::white);
        for (const QPointF c :
             {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
              QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()),
              QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())}) {
            // Eight 6-pixel handles centred on the corners and side midpoints, drawn only while
            // the window can be dragged.
            p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
        }
    }
    // The window's size, in the GIF's pixels.
    const QString size = sizeText_.isEmpty()
                             ? QString("%1 × %2").arg(window_.width()).arg(window_.height())
                             : sizeText_;
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // The label box is the text's width plus 8 and its height plus 2, set 4 pixels inside the
    // window's top-left corner; a non-empty sizeText_ replaces the frame-pixel size shown in it.
    const QRectF label(r.left() + 4, r.top() + 4, p.fontMetrics().horizontalAdvance(size) + 8,
                       p.fontMetrics().height() + 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(label, 3, 3);
    p.setPen(Qt::white);
    p.drawText(label, Qt::AlignCenter, size);
}

} // namespace lumaroll
