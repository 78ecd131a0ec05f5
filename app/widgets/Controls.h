#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace lumaroll {

// The plain controls of the dialogs, named and placed as their layouts give them.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect place);
// A spin edit of low ... high, stepping by step, showing value.
QSpinBox* MakeSpinBox(QWidget* parent, const QString& name, int low, int high, int step, int value,
                      QRect place);
// A button that takes the focus by Tab and click; toggle: it stays down.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, QRect place,
                        bool toggle = false);

} // namespace lumaroll
