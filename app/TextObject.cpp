/*
 * A QGraphicsTextItem shows one text of the watermark editor inside a fixed box measured in
 * picture pixels. The box only grows past its size when the text itself overflows it. The style
 * (font, colour, rotation, shadow) is applied as a whole through applyStyle. A mouse press near
 * the lower right corner of a selected, non-editing object resizes the box. Any other press moves
 * the object, and a double click switches to editing in place, which ends when focus leaves.
 * ToJson and FromJson carry the box, place, text and style, and FromJson clamps each number it
 * reads to a bounded range.
 */
#include "TextObject.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace lumaroll {

namespace {

// A press within this many pixels of both the right and the bottom edge starts a resize.
constexpr double kGrip = 8; // the resizing corner, in picture pixels
// The smallest side SetBox allows, in picture pixels; for example a requested 4x30 box becomes
// 10x30.
constexpr double kMinBox = 10;

} // namespace

// box_ is set before SetTextStyle because applyStyle reads it for the rotation origin.
TextObject::TextObject(const Style& style, QSizeF box) : box_(box) {
    setFlags(ItemIsSelectable | ItemIsMovable | ItemIsFocusable | ItemSendsGeometryChanges);
    setTextInteractionFlags(Qt::NoTextInteraction);
    document()->setDocumentMargin(2);
    SetTextStyle(style);
    SetBox(box);
}

void TextObject::SetTextStyle(const Style& style) {
    style_ = style;
    applyStyle();
}

void TextObject::applyStyle() {
    QFont font(style_.family);
    // A size below 1 is drawn at 1 point.
    font.setPointSize(std::max(style_.size, 1));
    font.setBold(style_.bold);
    font.setItalic(style_.italic);
    font.setUnderline(style_.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    setFont(font);
    setDefaultTextColor(style_.color);
    // The rotation turns about the box's centre, and it is stored in tenths of a degree: 450 turns
    // the text by 45 degrees.
    setTransformOriginPoint(box_.width() / 2, box_.height() / 2);
    setRotation(style_.rotation / 10.0);
    if (style_.shadow) {
        // A soft shadow down and to the right, as a drop shadow looks at 100 %.
        auto* shadow = new QGraphicsDropShadowEffect;
        shadow->setBlurRadius(4);
        shadow->setOffset(2, 2);
        shadow->setColor(QColor(0, 0, 0, 150));
        setGraphicsEffect(shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

void TextObject::SetBox(QSizeF box) {
    prepareGeometryChange();
    box_ = QSizeF(std::max(box.width(), kMinBox), std::max(box.height(), kMinBox));
    // The text wraps at the box width; the origin is set again because the centre moves with the
    // box.
    setTextWidth(box_.width());
    setTransformOriginPoint(box_.width() / 2, box_.height() / 2);
    update();
}

void TextObject::EndEditing() {
    // Does nothing unless the object is being edited; otherwise it drops the selection and leaves
    // text interaction, so the next press moves the object again.
    if (textInteractionFlags() != Qt::NoTextInteraction) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
        setTextInteractionFlags(Qt::NoTextInteraction);
        clearFocus();
    }
}

QRectF TextObject::boundingRect() const {
    const QRectF text = QGraphicsTextItem::boundingRect();
    // The larger of the text's extent and the box in each direction, so text that overflows the
    // box is still drawn and hit.
    return QRectF(QPointF(0, 0), QSizeF(std::max(text.width(), box_.width()),
                                        std::max(text.height(), box_.height())));
}

void TextObject::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    QStyleOptionGraphicsItem plain(*option);
    // The selected and focus states are removed so the base class draws no frame of its own; the
    // dashed box below stands in for it.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QGraphicsTextItem::paint(painter, &plain, widget);
    // The box while the object is selected (not part of the picture: the
    // picture is rendered with nothing selected).
    if (isSelected()) {
        painter->setPen(QPen(QColor(19, 119, 189), 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(QPointF(0, 0), box_));
        painter->fillRect(QRectF(box_.width() - kGrip, box_.height() - kGrip, kGrip, kGrip),
                          QColor(19, 119, 189));
    }
}

void TextObject::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setFocus(Qt::MouseFocusReason);
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}

void TextObject::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    const QPointF p = event->pos();
    // A resize starts only for a selected object that is not being edited and a press in the kGrip
    // square at the lower right corner; the flag holds until release.
    resizing_ = isSelected() && textInteractionFlags() == Qt::NoTextInteraction &&
                p.x() >= box_.width() - kGrip && p.y() >= box_.height() - kGrip;
    if (resizing_) {
        event->accept();
        return;
    }
    QGraphicsTextItem::mousePressEvent(event);
}

void TextObject::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (resizing_) {
        // The pointer position in item coordinates becomes the new box size, so the corner follows
        // the mouse; SetBox keeps each side at least kMinBox.
        SetBox(QSizeF(event->pos().x(), event->pos().y()));
        return;
    }
    QGraphicsTextItem::mouseMoveEvent(event);
}

void TextObject::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (resizing_) {
        resizing_ = false;
        return;
    }
    QGraphicsTextItem::mouseReleaseEvent(event);
}

void TextObject::focusOutEvent(QFocusEvent* event) {
    QGraphicsTextItem::focusOutEvent(event);
    // Leaving the object by focus ends editing, while the typed text stays.
    EndEditing();
}

QJsonObject TextObject::ToJson() const {
    return {{"left", pos().x()},
            {"top", pos().y()},
            {"width", box_.width()},
            {"height", box_.height()},
            {"text", toPlainText()},
            {"font", style_.family},
            {"size", style_.size},
            {"color", style_.color.name()},
            {"bold", style_.bold},
            {"italic", style_.italic},
            {"underline", style_.underline},
            {"rotation", style_.rotation},
            {"shadow", style_.shadow}};
}

TextObject* TextObject::FromJson(const QJsonObject& json) {
    // The text, the font and a valid colour are required. Every other field falls back to its
    // default when missing (size 8, box 100x50, place 0,0) and is clamped to a bounded range.
    const QColor color(json["color"].toString());
    if (!json["text"].isString() || !json["font"].isString() || !color.isValid()) {
        return nullptr;
    }
    Style style;
    style.family = json["font"].toString();
    style.size = std::clamp(json["size"].toInt(8), 1, 500);
    style.color = color;
    style.bold = json["bold"].toBool();
    style.italic = json["italic"].toBool();
    style.underline = json["underline"].toBool();
    style.rotation = std::clamp(json["rotation"].toInt(), -900, 900);
    style.shadow = json["shadow"].toBool();
    auto* object =
        new TextObject(style, QSizeF(std::clamp(json["width"].toDouble(100), 10.0, 5000.0),
                                     std::clamp(json["height"].toDouble(50), 10.0, 5000.0)));
    object->setPlainText(json["text"].toString());
    object->setPos(std::clamp(json["left"].toDouble(), -10000.0, 10000.0),
                   std::clamp(json["top"].toDouble(), -10000.0, 10000.0));
    return object;
}

} // namespace lumaroll
