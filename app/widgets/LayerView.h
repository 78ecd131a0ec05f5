#pragma once

#include <QGraphicsView>
#include <QImage>
#include <vector>

class QGraphicsPixmapItem;

namespace lumaroll {

class LayerRuler;

// A picture view of stacked layers over a chessboard, with rulers in
// picture pixels along the top and the left. Layer 0 lies at (0, 0); every
// other layer has a position relative to it, a display size (its picture
// is stretched to it) and a transparency from 0 (invisible) to 255
// (opaque). The mouse wheel does nothing and the layers cannot be dragged.
// The view fits the pictures in while they are larger than it, else shows
// them at real size; its context menu switches between the two.
class LayerView : public QGraphicsView {
    Q_OBJECT
public:
    LayerView(QWidget* parent, const QString& name);
    ~LayerView() override;

    int LayerCount() const { return static_cast<int>(layers_.size()); }
    // Sets a layer's picture; index LayerCount() adds a layer. The display
    // size becomes the picture's size unless one was set.
    void SetLayerPicture(int index, const QImage& picture);
    void SetLayerPosition(int index, QPoint position);
    void SetLayerDisplaySize(int index, QSize size);
    void SetLayerTransparency(int index, int transparency);
    // Removes the layers from index on.
    void RemoveLayersFrom(int index);

    const QImage& LayerPicture(int index) const { return layers_.at(index).picture; }
    QPoint LayerPosition(int index) const;
    QSize LayerDisplaySize(int index) const { return layers_.at(index).displaySize; }
    int LayerTransparency(int index) const { return layers_.at(index).transparency; }

    // Fits the pictures into the view (smaller ones are not enlarged), or
    // shows them pixel for pixel.
    void ZoomToFit();
    void ZoomRealSize();
    // Multiplies the zoom (fitting ends).
    void ZoomBy(double factor);
    double Zoom() const { return transform().m11(); }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Layer {
        QGraphicsPixmapItem* item = nullptr;
        QImage picture;
        QSize displaySize;
        int transparency = 255;
    };
    void placeLayer(Layer& layer);
    void sceneChanged();
    void layOutRulers();

    std::vector<Layer> layers_;
    bool fitting_ = true;
    LayerRuler* topRuler_ = nullptr;
    LayerRuler* leftRuler_ = nullptr;
};

} // namespace lumaroll
