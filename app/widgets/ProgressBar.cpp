/*
 * Keeps a 64-bit total and position, and on every change maps both into QProgressBar's int range
 * by dividing them by one common factor.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <limits>

namespace lumaroll {

ProgressBar::ProgressBar(QWidget* parent, const QString& name) : QProgressBar(parent) {
    setObjectName(name);
    setTextVisible(false);
    apply();
}

void ProgressBar::SetTotal(std::int64_t total) {
    total_ = std::max<std::int64_t>(total, 1);
    apply();
}

void ProgressBar::SetPosition(std::int64_t position) {
    position_ = std::max<std::int64_t>(position, 0);
    apply();
}

void ProgressBar::apply() {
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    // Example: a total of 5,000,000,000 exceeds 2,147,483,647, so the divisor is 3 (rounded up)
    // and the range becomes 0 ... 1,666,666,666. Totals that fit in an int use 1.
    const std::int64_t divisor = total_ > kMax ? (total_ + kMax - 1) / kMax : 1;
    const int total = static_cast<int>(total_ / divisor);
    setRange(0, total);
    setValue(static_cast<int>(std::min<std::int64_t>(position_ / divisor, total)));
}

} // namespace lumaroll
