#pragma once

#include <QRect>
#include <QWidget>
#include <functional>

namespace lumaroll {

// Over the player's picture: the window the GIF cuts out of the frame,
// drawn as a rectangle with handles (the rest dimmed). Dragging inside moves
// it, a handle or an edge resizes it, a drag elsewhere on the picture draws
// a new one; it always stays inside the frame and at least kMinSide a side.
// Coordinates are the scaled frame's pixels, as the GIF options count them.
// Without Interactive it only shows the window (a stretched GIF: the whole
// frame).
class CropOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinSide = 10;

    CropOverlay(QWidget* parent, const QString& name);

    void SetFrame(QSize frame);
    void SetWindow(const QRect& window);
    QRect Window() const { return window_; }
    void SetInteractive(bool on);
    // What the size badge says ("" : the window's own size).
    void SetSizeText(const QString& text) {
        sizeText_ = text;
        update();
    }
    // The user moved or resized the window (called while dragging).
    std::function<void(const QRect&)> OnChanged;

    // Where a frame pixel lies in the widget, and back.
    QRectF ToView(const QRect& r) const;
    QPoint ToFrame(QPointF p) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The window's edges near p (widget coordinates); none inside or out.
    Qt::Edges edgesAt(QPointF p) const;
    QRect dragged(QPoint now) const;

    QSize frame_{1, 1};
    QRect window_;
    bool interactive_ = true;
    enum class Drag { None, Move, Resize, Draw } drag_ = Drag::None;
    Qt::Edges edges_;
    QPoint pressFrame_;
    QRect startWindow_;
    QString sizeText_;
};

} // namespace lumaroll
