#include "app/dialogs/TextObject.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace lumaroll {

namespace {

constexpr double kGrip = 8;      // the resizing corner, in picture pixels
constexpr int kShadowOffset = 2; // the shadow's offset down and right, in pixels
constexpr int kShadowMargin = 4; // room for the offset and the softening
constexpr double kShadowAlpha = 150.0 / 255.0;

// Softens a shadow's coverage (one byte a pixel): two passes of a 3-tap
// box blur across and then down, about a 2-pixel radius.
void SoftenAlpha(QImage& alpha) {
    // Two passes of a 3-tap box filter across, then down (rows at a time, so
    // that a large picture is walked in memory order).
    const int w = alpha.width();
    const int h = alpha.height();
    std::vector<int> line(static_cast<std::size_t>(w));
    std::vector<std::uint8_t> above(static_cast<std::size_t>(w));
    std::vector<std::uint8_t> here(static_cast<std::size_t>(w));
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = alpha.scanLine(y);
            for (int x = 0; x < w; ++x) {
                line[static_cast<std::size_t>(x)] = row[x];
            }
            for (int x = 0; x < w; ++x) {
                const int left = line[static_cast<std::size_t>(std::max(x - 1, 0))];
                const int right = line[static_cast<std::size_t>(std::min(x + 1, w - 1))];
                row[x] = static_cast<std::uint8_t>(
                    (left + line[static_cast<std::size_t>(x)] + right) / 3);
            }
        }
        if (h == 0) {
            continue;
        }
        std::copy_n(alpha.constScanLine(0), w, above.begin());
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = alpha.scanLine(y);
            std::copy_n(row, w, here.begin());
            const std::uint8_t* below = alpha.constScanLine(std::min(y + 1, h - 1));
            for (int x = 0; x < w; ++x) {
                const auto i = static_cast<std::size_t>(x);
                row[x] = static_cast<std::uint8_t>((above[i] + here[i] + below[x]) / 3);
            }
            above.swap(here);
        }
    }
}

} // namespace

TextObject::TextObject(const Style& style, QSizeF box) : box_(box) {
    setFlags(ItemIsSelectable | ItemIsMovable | ItemIsFocusable | ItemSendsGeometryChanges);
    setTextInteractionFlags(Qt::NoTextInteraction);
    document()->setDocumentMargin(2);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { keepLength(); });
    SetTextStyle(style);
    SetBox(box);
}

void TextObject::SetTextStyle(const Style& style) {
    style_ = style;
    applyStyle();
}

void TextObject::applyStyle() {
    QFont font(style_.family);
    font.setPointSize(std::clamp(style_.size, 1, TTextWorkspace::kSizeMax));
    font.setBold(style_.bold);
    font.setItalic(style_.italic);
    font.setUnderline(style_.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    setFont(font);
    setDefaultTextColor(style_.color);
    setTransformOriginPoint(box_.width() / 2, box_.height() / 2);
    setRotation(style_.rotation / 10.0);
    update();
}

void TextObject::SetBox(QSizeF box) {
    prepareGeometryChange();
    box_ = QSizeF(std::clamp(box.width(), TTextWorkspace::kBoxMin, TTextWorkspace::kBoxMax),
                  std::clamp(box.height(), TTextWorkspace::kBoxMin, TTextWorkspace::kBoxMax));
    setTextWidth(box_.width());
    setTransformOriginPoint(box_.width() / 2, box_.height() / 2);
    update();
}

void TextObject::EndEditing() {
    if (textInteractionFlags() != Qt::NoTextInteraction) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
        setTextInteractionFlags(Qt::NoTextInteraction);
        clearFocus();
    }
}

void TextObject::keepLength() {
    // Typed or pasted text past the limit is cut (the document signals
    // again after the cut, then within the limit).
    QTextDocument* doc = document();
    if (doc->characterCount() - 1 > TTextWorkspace::kTextMax) {
        QTextCursor cursor(doc);
        cursor.setPosition(TTextWorkspace::kTextMax);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

QRectF TextObject::InkRect() const {
    return QRectF(QPointF(0, 0), QSizeF(document()->idealWidth(), document()->size().height()))
        .intersected(boundingRect());
}

QRectF TextObject::boundingRect() const {
    // Text that overflows its box shows below it, within the largest box.
    const QRectF text = QGraphicsTextItem::boundingRect();
    return QRectF(QPointF(0, 0), QSizeF(std::min(std::max(text.width(), box_.width()),
                                                 TTextWorkspace::kBoxMax + kShadowMargin),
                                        std::min(std::max(text.height(), box_.height()),
                                                 TTextWorkspace::kBoxMax + kShadowMargin)));
}

void TextObject::paintShadow(QPainter* painter, const QStyleOptionGraphicsItem* option) {
    // The part of the text that the painter's device shows, in device
    // pixels: what the shadow costs is bounded by the visible area.
    const QRectF exposed = option->exposedRect.isEmpty() ? boundingRect() : option->exposedRect;
    const QTransform toDevice = painter->worldTransform();
    // Only where there is text: a short text in a large box costs little.
    const QRectF ink =
        QRectF(QPointF(0, 0), QSizeF(document()->idealWidth(), document()->size().height()))
            .intersected(boundingRect());
    QRect area = toDevice.mapRect(exposed.intersected(ink))
                     .toAlignedRect()
                     .adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin);
    if (painter->device() != nullptr) {
        area &= QRect(0, 0, painter->device()->width(), painter->device()->height());
    }
    if (painter->hasClipping()) {
        area &=
            toDevice.mapRect(painter->clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    if (area.isEmpty()) {
        return;
    }
    // The text's coverage only (one byte a pixel), softened, then laid down
    // as a half-transparent black.
    QImage shadow(area.size(), QImage::Format_Alpha8);
    shadow.fill(0);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(-area.topLeft());
        p.setTransform(toDevice, true);
        p.translate(kShadowOffset, kShadowOffset);
        p.setClipRect(boundingRect());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        document()->documentLayout()->draw(&p, context);
    }
    SoftenAlpha(shadow);
    painter->save();
    painter->resetTransform();
    painter->setOpacity(painter->opacity() * kShadowAlpha);
    painter->drawImage(area.topLeft(), shadow);
    painter->restore();
}

void TextObject::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (style_.shadow) {
        paintShadow(painter, option);
    }
    QStyleOptionGraphicsItem plain(*option);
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
    EndEditing();
}

TTextRecord TextObject::Record() const {
    return {.style = style_, .box = box_, .pos = pos(), .text = toPlainText()};
}

TextObject* TextObject::FromRecord(const TTextRecord& record) {
    auto* object = new TextObject(record.style, record.box);
    object->setPlainText(record.text.left(TTextWorkspace::kTextMax));
    object->setPos(record.pos);
    return object;
}

} // namespace lumaroll
