/*
 * A slider that lets a key callback act first and maps keypad plus and minus to single steps. A
 * click on the groove moves the value there before the base class's press handling grabs the
 * thumb. The selection is painted over the base drawing using the style's groove and thumb
 * geometry.
 */
#include "TrackBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace lumaroll {

TrackBar::TrackBar(QWidget* parent, const QString& name) : QSlider(Qt::Horizontal, parent) {
    setObjectName(name);
    setRange(0, 500);
    setSingleStep(1);
    // A page step of 1 makes Page Up and Page Down also move by one position.
    setPageStep(1);
    setTickPosition(QSlider::NoTicks);
    setFocusPolicy(Qt::StrongFocus);
}

void TrackBar::SetSelection(int start, int end) {
    selStart_ = start;
    selEnd_ = end;
    update();
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
    // When the callback returns true, all default handling is skipped.
    if (OnKeyDown && OnKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    if (keypad && event->key() == Qt::Key_Plus) {
        triggerAction(SliderSingleStepAdd);
    } else if (keypad && event->key() == Qt::Key_Minus) {
        triggerAction(SliderSingleStepSub);
    } else {
        QSlider::keyPressEvent(event);
    }
}

TrackBar::Parts TrackBar::parts() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this),
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this)};
}

int TrackBar::valueAt(int x) const {
    const auto [groove, handle] = parts();
    // The thumb's centre travels the groove width minus the thumb width; subtracting half a thumb
    // puts that centre under x.
    const int span = groove.width() - handle.width();
    return QStyle::sliderValueFromPosition(minimum(), maximum(),
                                           x - groove.left() - handle.width() / 2, span);
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // A press on the thumb itself is left to the base class as an ordinary drag start.
        if (!parts().handle.contains(event->position().toPoint())) {
            // The thumb jumps under the mouse; the press below then takes
            // hold of it, so a release ends the move like a drag's.
            setValue(valueAt(event->position().toPoint().x()));
        }
    }
    QSlider::mousePressEvent(event);
}

void TrackBar::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    // With start 0 and end at most 0, nothing is drawn on top.
    if (selEnd_ <= selStart_ && selStart_ == 0) {
        return;
    }
    // (Named copies: the lambda below captures them.)
    const Parts p = parts();
    const QRect groove = p.groove;
    const QRect handle = p.handle;
    const int span = groove.width() - handle.width();
    auto xOf = [&](int value) {
        return groove.left() + handle.width() / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
    };
    QPainter painter(this);
    const int x1 = xOf(selStart_);
    // The bar is at least 2 pixels wide, so an empty or reversed selection still shows as a mark.
    const int x2 = std::max(xOf(selEnd_), x1 + 2);
    // A 5-pixel bar centred on the groove, with a vertical line reaching 2 pixels past the groove
    // at each end.
    const QRect bar(x1, groove.center().y() - 2, x2 - x1, 5);
    painter.fillRect(bar, QColor(19, 119, 189));
    painter.setPen(QColor(19, 119, 189));
    painter.drawLine(x1, groove.top() - 2, x1, groove.bottom() + 2);
    painter.drawLine(x2 - 1, groove.top() - 2, x2 - 1, groove.bottom() + 2);
}

} // namespace lumaroll
