/*
 * Shows stacked picture layers in a graphics scene, each as a pixmap item whose transform
 * stretches its picture to its display size, with two ruler widgets placed in the viewport
 * margins. Every change to a layer's picture, position or size goes through sceneChanged, which
 * sets the scene rect to the union of the layers, refits while fitting_ is set and repaints the
 * view and rulers. ZoomToFit sets fitting_ and the other zoom calls clear it; a resize refits
 * while it holds. The rulers read the view's transform and scroll position on each paint, so every
 * zoom or scroll asks them to repaint.
 */
#include "LayerView.h"

#include <QContextMenuEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace lumaroll {

namespace {

// Thickness of each ruler, which is also the viewport margin left for it on the top and the left.
constexpr int kRulerWidth = 18;
// Side of one chessboard square, in scene (picture) pixels.
constexpr int kChessSquare = 8;

} // namespace

// One ruler of a LayerView: ticks and numbers in picture pixels for the part
// of the scene on show.
class LayerRuler : public QWidget {
public:
    LayerRuler(LayerView* view, Qt::Orientation orientation)
        : QWidget(view), view_(view), orientation_(orientation) {
        // Mouse events pass through the ruler to the widget underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(240, 240, 240));
        p.setPen(QColor(120, 120, 120));
        const bool horizontal = orientation_ == Qt::Horizontal;
        // m11 is the horizontal scale; the view only sets equal scales on both axes, so it serves
        // the vertical ruler as well.
        const double zoom = view_->transform().m11();
        if (zoom <= 0) {
            return;
        }
        // A labelled tick every 10, 50, 100 ... pixels, whichever keeps
        // the labels some 50 screen pixels apart.
        int step = 10;
        // Example: at zoom 0.5, the steps 10, 20 and 50 give 5, 10 and 25 screen pixels and 100
        // gives 50, so the step is 100; at zoom 20 the first step, 10, already suffices. If no
        // step reaches 50, the last one, 5000, stays.
        for (const int s : {10, 20, 50, 100, 200, 500, 1000, 2000, 5000}) {
            step = s;
            if (s * zoom >= 50) {
                break;
            }
        }
        const int extent = horizontal ? width() : height();
        // The viewport's top-left corner in scene coordinates, which is the picture pixel at the
        // ruler's start after scrolling.
        const QPointF first = view_->mapToScene(0, 0);
        const double origin = horizontal ? first.x() : first.y();
        // The top ruler also spans the corner, so the viewport starts after it.
        const double offset = horizontal ? kRulerWidth : 0;
        // Unlabelled ticks come every fifth of a step, e.g. every 20 pixels for step 100.
        const int minor = std::max(1, step / 5);
        // Rounds the first visible value down to a tick, so an origin of -37 with minor 20 starts
        // at -40; ticks left of or above the widget are drawn but clipped.
        const int from = static_cast<int>(std::floor(origin / minor)) * minor;
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        for (int v = from;; v += minor) {
            const double at = offset + (v - origin) * zoom;
            if (at > extent) {
                break;
            }
            // Negative multiples also count as major, since -100 % 100 is 0.
            const bool major = v % step == 0;
            const int length = major ? kRulerWidth - 4 : 4;
            const int pos = static_cast<int>(std::lround(at));
            if (horizontal) {
                p.drawLine(pos, kRulerWidth - length, pos, kRulerWidth);
                if (major) {
                    p.drawText(pos + 2, 9, QString::number(v));
                }
            } else {
                p.drawLine(kRulerWidth - length, pos, kRulerWidth, pos);
                if (major) {
                    // Left-ruler labels are rotated a quarter turn about their own origin; save
                    // and restore keep the rotation off the later ticks.
                    p.save();
                    p.translate(9, pos + 2);
                    p.rotate(90);
                    p.drawText(0, 0, QString::number(v));
                    p.restore();
                }
            }
        }
    }

private:
    LayerView* view_;
    Qt::Orientation orientation_;
};

// The margins reserve a kRulerWidth strip on the top and left for the rulers, and the centre
// anchor keeps the scene centred when the zoom changes. Smooth pixmap transform is off, so zoomed
// pixels stay sharp.
LayerView::LayerView(QWidget* parent, const QString& name) : QGraphicsView(parent) {
    setObjectName(name);
    setScene(new QGraphicsScene(this));
    setViewportMargins(kRulerWidth, kRulerWidth, 0, 0);
    setAlignment(Qt::AlignCenter);
    setDragMode(QGraphicsView::NoDrag);
    setBackgroundBrush(QColor(224, 232, 241));
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHint(QPainter::SmoothPixmapTransform, false);
    topRuler_ = new LayerRuler(this, Qt::Horizontal);
    leftRuler_ = new LayerRuler(this, Qt::Vertical);
    layOutRulers();
}

LayerView::~LayerView() = default;

void LayerView::SetLayerPicture(int index, const QImage& picture) {
    // Only the index one past the end appends; any other index beyond the end makes at() throw.
    if (index == LayerCount()) {
        Layer layer;
        layer.item = scene()->addPixmap({});
        // A Z value equal to the index stacks later layers over earlier ones.
        layer.item->setZValue(index);
        layer.item->setFlag(QGraphicsItem::ItemIsMovable, false);
        layers_.push_back(layer);
    }
    Layer& layer = layers_.at(index);
    layer.picture = picture;
    // A display size set earlier survives a new picture.
    if (layer.displaySize.isEmpty()) {
        layer.displaySize = picture.size();
    }
    layer.item->setPixmap(QPixmap::fromImage(picture));
    // The stretch must be in place before sceneChanged reads the item's bounding rect.
    placeLayer(layer);
    sceneChanged();
}

void LayerView::SetLayerPosition(int index, QPoint position) {
    if (index == 0) {
        return; // layer 0 is the origin
    }
    // The position is in scene pixels, with layer 0's top-left at (0, 0).
    layers_.at(index).item->setPos(position);
    sceneChanged();
}

QPoint LayerView::LayerPosition(int index) const {
    return layers_.at(index).item->pos().toPoint();
}

void LayerView::SetLayerDisplaySize(int index, QSize size) {
    layers_.at(index).displaySize = size;
    placeLayer(layers_.at(index));
    sceneChanged();
}

void LayerView::SetLayerTransparency(int index, int transparency) {
    Layer& layer = layers_.at(index);
    // Values outside 0 ... 255 are clamped; 128 gives an opacity of about 0.5.
    layer.transparency = std::clamp(transparency, 0, 255);
    layer.item->setOpacity(layer.transparency / 255.0);
}

void LayerView::RemoveLayersFrom(int index) {
    while (LayerCount() > index) {
        // Deleting the item also takes it out of the scene; layers go from the top of the stack
        // down.
        delete layers_.back().item;
        layers_.pop_back();
    }
    sceneChanged();
}

// Stretch factors are per axis: a 320x180 picture with display size 640x360 gets a scale of 2 × 2.
// If either size is empty the identity is used, so the picture shows at its own size.
void LayerView::placeLayer(Layer& layer) {
    const QSize own = layer.picture.size();
    QTransform stretch;
    if (!own.isEmpty() && !layer.displaySize.isEmpty()) {
        stretch.scale(static_cast<double>(layer.displaySize.width()) / own.width(),
                      static_cast<double>(layer.displaySize.height()) / own.height());
    }
    layer.item->setTransform(stretch);
}

void LayerView::sceneChanged() {
    QRectF bounds;
    for (const Layer& layer : layers_) {
        // Scene bounding rects include each item's position and stretch; with no layers the rect
        // stays null.
        bounds |= layer.item->sceneBoundingRect();
    }
    scene()->setSceneRect(bounds);
    // While fitting, the zoom follows every change in the scene's size.
    if (fitting_) {
        ZoomToFit();
    }
    viewport()->update();
    topRuler_->update();
    leftRuler_->update();
}

void LayerView::ZoomToFit() {
    fitting_ = true;
    const QRectF bounds = sceneRect();
    const QSize room = viewport()->size();
    double zoom = 1.0;
    // Leaves 4 pixels of slack; with an empty scene or a tiny viewport the zoom stays 1. Example:
    // a 1600x800 scene in an 804x404 viewport gives min(1, 0.5, 0.5) = 0.5, while a 200x100 scene
    // gives 1 and is never enlarged.
    if (!bounds.isEmpty() && room.width() > 4 && room.height() > 4) {
        zoom = std::min(
            {1.0, (room.width() - 4) / bounds.width(), (room.height() - 4) / bounds.height()});
    }
    // setTransform replaces the whole transform, so repeated fits do not compound.
    setTransform(QTransform::fromScale(zoom, zoom));
    topRuler_->update();
    leftRuler_->update();
}

void LayerView::ZoomRealSize() {
    fitting_ = false;
    setTransform({});
    topRuler_->update();
    leftRuler_->update();
}

void LayerView::ZoomBy(double factor) {
    fitting_ = false;
    // The zoom stays within 0.05 ... 20; for example, 16 × 1.5 = 24 becomes 20.
    const double zoom = std::clamp(Zoom() * factor, 0.05, 20.0);
    setTransform(QTransform::fromScale(zoom, zoom));
    topRuler_->update();
    leftRuler_->update();
}

void LayerView::drawBackground(QPainter* painter, const QRectF& rect) {
    QGraphicsView::drawBackground(painter, rect);
    if (layers_.empty()) {
        return;
    }
    // The chessboard behind layer 0, so that see-through parts show.
    const QRectF board = layers_.front().item->sceneBoundingRect();
    painter->save();
    // Only the part of the exposed rect inside layer 0 gets squares.
    painter->setClipRect(board);
    // Uses floor, not truncation, so squares left of or above the scene origin still line up on
    // multiples of 8.
    const int x0 = static_cast<int>(std::floor(rect.left() / kChessSquare));
    const int y0 = static_cast<int>(std::floor(rect.top() / kChessSquare));
    for (int y = y0; y * kChessSquare < rect.bottom(); ++y) {
        for (int x = x0; x * kChessSquare < rect.right(); ++x) {
            // Squares alternate by column plus row.
            const QColor c = (x + y) % 2 == 0 ? QColor(255, 255, 255) : QColor(230, 230, 230);
            painter->fillRect(
                QRectF(x * kChessSquare, y * kChessSquare, kChessSquare, kChessSquare), c);
        }
    }
    painter->restore();
}

void LayerView::wheelEvent(QWheelEvent* event) {
    // An ignored event travels on to the parent widget; the base class would have scrolled the
    // view.
    event->ignore(); // the wheel is off
}

void LayerView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // The rulers follow the new contents rect before the refit repaints them.
    layOutRulers();
    if (fitting_) {
        ZoomToFit();
    }
}

void LayerView::scrollContentsBy(int dx, int dy) {
    // Scrolling changes what mapToScene(0, 0) returns, so both rulers must redraw.
    QGraphicsView::scrollContentsBy(dx, dy);
    topRuler_->update();
    leftRuler_->update();
}

void LayerView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* fit = menu.addAction(tr("Zoom to fit"));
    QAction* real = menu.addAction(tr("Real size"));
    fit->setCheckable(true);
    real->setCheckable(true);
    // The check marks show the current mode; closing the menu without a choice returns null and
    // changes nothing.
    fit->setChecked(fitting_);
    real->setChecked(!fitting_);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == fit) {
        ZoomToFit();
    } else if (chosen == real) {
        ZoomRealSize();
    }
}

void LayerView::layOutRulers() {
    const QRect frame = contentsRect();
    // The top ruler spans the full width including the corner; the left ruler starts below it and
    // takes the remaining height.
    topRuler_->setGeometry(frame.left(), frame.top(), frame.width(), kRulerWidth);
    leftRuler_->setGeometry(frame.left(), frame.top() + kRulerWidth, kRulerWidth,
                            frame.height() - kRulerWidth);
}

} // namespace lumaroll
