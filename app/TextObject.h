#pragma once

#include <QColor>
#include <QGraphicsTextItem>
#include <QJsonObject>

namespace lumaroll {

// One text of the text watermark editor: a box in picture pixels holding
// text with a font, size, colour, style, rotation and an optional soft
// shadow; selectable, movable and resizable with the mouse (the lower
// right corner), its text edited in place after a double click.
class TextObject : public QGraphicsTextItem {
    Q_OBJECT
public:
    struct Style {
        QString family = "DejaVu Sans";
        int size = 8; // points
        QColor color = Qt::black;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int rotation = 0; // tenths of a degree
        bool shadow = false;
    };

    // What one text may cost, whatever a workspace file or typing asks:
    // its length, its size in points and its box.
    static constexpr int kTextMax = 2000;
    static constexpr int kSizeMax = 500;
    static constexpr double kBoxMax = 5000;

    explicit TextObject(const Style& style, QSizeF box = {100, 50});

    const Style& TextStyle() const { return style_; }
    void SetTextStyle(const Style& style);
    QSizeF Box() const { return box_; }
    void SetBox(QSizeF box);
    // Ends editing in place; the typed text stays.
    void EndEditing();

    QJsonObject ToJson() const;
    // Nothing when the object is not a valid text object.
    static TextObject* FromJson(const QJsonObject& json);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyStyle();
    void keepLength();
    // A soft shadow down and to the right, made of the visible part only.
    void paintShadow(QPainter* painter, const QStyleOptionGraphicsItem* option);

    Style style_;
    QSizeF box_;
    bool resizing_ = false;
};

} // namespace lumaroll
