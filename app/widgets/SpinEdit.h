#pragma once

#include <QSpinBox>

namespace lumaroll {

// An integer spin edit that keeps its value within its bounds; a new upper
// bound below the value pulls the value down, and an upper bound below the
// lower one wins over it. Changes are reported when editing is finished.
class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    SpinEdit(QWidget* parent, const QString& name, int low, int high, int step, int value);

    // Sets the bounds as the options rule gives them.
    void SetBounds(int low, int high);
    void SetUpperBound(int high) { SetBounds(lowBound_, high); }

private:
    int lowBound_;
};

} // namespace lumaroll
