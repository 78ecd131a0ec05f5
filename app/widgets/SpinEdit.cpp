/*
 * An integer spin box that remembers its lower bound, so the upper bound can be changed alone.
 */
#include "SpinEdit.h"

#include <algorithm>

namespace lumaroll {

SpinEdit::SpinEdit(QWidget* parent, const QString& name, int low, int high, int step, int value)
    : QSpinBox(parent), lowBound_(low) {
    setObjectName(name);
    setRange(low, high);
    setSingleStep(step);
    setValue(value);
    setKeyboardTracking(false);
    setAccelerated(true);
}

void SpinEdit::SetBounds(int low, int high) {
    lowBound_ = low;
    // When high is below low, the range becomes high ... high, so high wins.
    setRange(std::min(low, high), high);
}

} // namespace lumaroll
