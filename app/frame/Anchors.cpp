/*
 * Keeps each widget's geometry at the window's smallest size with its follow fractions. Apply
 * moves and resizes each widget that still exists from that base, by rounded fractions of the
 * growth.
 */
#include "app/frame/Anchors.h"

#include <cmath>

namespace lumaroll {

void TAnchors::Add(QWidget* widget, Follow follow) {
    anchors_.push_back({widget, widget->geometry(), follow});
}

void TAnchors::Apply(QSize growth) const {
    const auto part = [](int amount, double fraction) {
        // lround rounds halves away from zero, so a growth of 5 at 0.5 gives 3.
        return static_cast<int>(std::lround(amount * fraction));
    };
    for (const Anchor& a : anchors_) {
        // QPointer turns null once its widget is deleted, and such widgets are skipped.
        if (a.widget) {
            a.widget->setGeometry(a.base.x() + part(growth.width(), a.follow.moveX),
                                  a.base.y() + part(growth.height(), a.follow.moveY),
                                  a.base.width() + part(growth.width(), a.follow.growWidth),
                                  a.base.height() + part(growth.height(), a.follow.growHeight));
        }
    }
}

} // namespace lumaroll
