/*
 * Moves or resizes a borderless window through the window system's startSystemMove or
 * startSystemResize. When the system refuses, it records the starting mouse position and geometry
 * and applies each later mouse position relative to them. The caller feeds MouseMoved and
 * MouseReleased, and their true results mark the events that belong to a drag followed here.
 */
#include "app/frame/FrameDrag.h"

#include <QWidget>
#include <QWindow>

namespace lumaroll {

void TFrameDrag::StartMove(QPoint globalPos) {
    QWindow* handle = window_->windowHandle();
    // When the system takes the move, no state is kept and MouseMoved ignores the later events.
    if (handle != nullptr && handle->startSystemMove()) {
        return;
    }
    dragging_ = true;
    edges_ = {};
    startMouse_ = globalPos;
    startGeometry_ = window_->geometry();
}

void TFrameDrag::StartResize(Qt::Edges edges, QPoint globalPos) {
    QWindow* handle = window_->windowHandle();
    if (handle != nullptr && handle->startSystemResize(edges)) {
        return;
    }
    dragging_ = true;
    edges_ = edges;
    startMouse_ = globalPos;
    startGeometry_ = window_->geometry();
}

bool TFrameDrag::MouseMoved(QPoint globalPos) {
    if (!dragging_) {
        return false;
    }
    const QPoint delta = globalPos - startMouse_;
    // Offsets are measured from the start rather than from the last event, so errors never
    // accumulate.
    if (edges_ == Qt::Edges()) {
        window_->move(startGeometry_.topLeft() + delta);
    } else {
        window_->setGeometry(Resized(startGeometry_, edges_, delta, window_->minimumSize()));
    }
    return true;
}

bool TFrameDrag::MouseReleased() {
    // Reports whether a followed drag was running, and ends it.
    const bool was = dragging_;
    dragging_ = false;
    return was;
}

Qt::Edges TFrameDrag::EdgesAt(QPoint pos, QSize size, int grip) {
    Qt::Edges edges;
    // Left and top win over right and bottom when the area is narrower than two grips. For
    // example, size 100 x 80 with grip 5 at point (2, 78) gives left and bottom.
    if (pos.x() < grip) {
        edges |= Qt::LeftEdge;
    } else if (pos.x() >= size.width() - grip) {
        edges |= Qt::RightEdge;
    }
    if (pos.y() < grip) {
        edges |= Qt::TopEdge;
    } else if (pos.y() >= size.height() - grip) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

QRect TFrameDrag::Resized(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum) {
    QRect r = start;
    if (edges & Qt::LeftEdge) {
        // QRect's right edge is inclusive: a start at x 100 with width 200 has right 299. Dragging
        // the left edge by +180 with a minimum width of 50 stops at left 250, width 50.
        r.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    }
    if (edges & Qt::RightEdge) {
        r.setRight(std::max(start.right() + delta.x(), start.left() + minimum.width() - 1));
    }
    if (edges & Qt::TopEdge) {
        r.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    }
    if (edges & Qt::BottomEdge) {
        r.setBottom(std::max(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    }
    return r;
}

} // namespace lumaroll
