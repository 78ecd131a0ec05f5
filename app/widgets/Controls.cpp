/*
 * Creates the labels, spin boxes and buttons of the dialogs. Each is named so a language pack can
 * find it, placed at a fixed rectangle, and owned by its parent widget.
 */
#include "Controls.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace lumaroll {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

QSpinBox* MakeSpinBox(QWidget* parent, const QString& name, int low, int high, int step, int value,
                      QRect place) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // The range is set before the value because QSpinBox clamps a value to its current range: a
    // value of 200 set first would become 99 under the default 0 to 99.
    spin->setRange(low, high);
    spin->setSingleStep(step);
    spin->setValue(value);
    spin->setGeometry(place);
    return spin;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, QRect place,
                        bool toggle) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setCheckable(toggle);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace lumaroll
