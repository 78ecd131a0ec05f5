#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class QWidget;

namespace lumaroll {

// Moving and resizing a borderless window with the mouse: by the window
// system's own move or resize where it offers one (it then also snaps and
// tiles), else by following the mouse here until the button is let go.
class TFrameDrag {
public:
    explicit TFrameDrag(QWidget* window) : window_(window) {}

    // The button is held at globalPos (pressed, or moved while pressed).
    void StartMove(QPoint globalPos);
    void StartResize(Qt::Edges edges, QPoint globalPos);
    // A drag followed here: the mouse moved or was let go. True while
    // such a drag runs (the event is then the drag's).
    bool MouseMoved(QPoint globalPos);
    bool MouseReleased();
    bool Dragging() const { return dragging_; }

    // The edges of a width x height area that a point within grip pixels
    // of them touches (a corner touches two).
    static Qt::Edges EdgesAt(QPoint pos, QSize size, int grip);
    // start resized by dragging edges by delta, never below minimum (the
    // edges opposite the dragged ones stay where they are).
    static QRect Resized(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum);

private:
    QWidget* window_;
    bool dragging_ = false;
    Qt::Edges edges_; // none: a move
    QPoint startMouse_;
    QRect startGeometry_;
};

} // namespace lumaroll
