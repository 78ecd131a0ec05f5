#pragma once

#include "app/dialogs/TextWorkspace.h"

#include <QColor>
#include <QGraphicsTextItem>

namespace lumaroll {

// One text of the text watermark editor: a box in picture pixels holding
// text with a font, size, colour, style, rotation and an optional soft
// shadow; selectable, movable and resizable with the mouse (the lower
// right corner), its text edited in place after a double click.
class TextObject : public QGraphicsTextItem {
    Q_OBJECT
public:
    using Style = TTextStyle;

    explicit TextObject(const Style& style, QSizeF box = {100, 50});

    const Style& TextStyle() const { return style_; }
    void SetTextStyle(const Style& style);
    QSizeF Box() const { return box_; }
    void SetBox(QSizeF box);
    // Ends editing in place; the typed text stays.
    void EndEditing();

    // As the workspace file keeps it, and back.
    TTextRecord Record() const;
    static TextObject* FromRecord(const TTextRecord& record);

    // Where the text has ink (its laid-out lines, within the box's reach),
    // in its own coordinates: what painting it, and its shadow, costs.
    QRectF InkRect() const;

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
