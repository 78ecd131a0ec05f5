/*
 * Letterboxes a source rectangle centred inside bounds, trimming the margins on one axis only.
 */
#include "PlayerMath.h"

#include <cmath>

namespace lumaroll {

TRect FitRectInto(const TRect& source, const TRect& bounds) {
    TRect r = bounds;
    if (bounds.width() <= 0 || bounds.height() <= 0 || source.width() <= 0 ||
        source.height() <= 0) {
        return r;
    }
    const double sx = static_cast<double>(source.width()) / bounds.width();
    const double sy = static_cast<double>(source.height()) / bounds.height();
    // The axis needing more shrinking fills the bounds. For example, a 200x100 source in 100x100
    // bounds gives sx 2 and sy 1, so the height becomes 50 and 25 is trimmed top and bottom.
    if (sx >= sy) {
        const int m =
            static_cast<int>(std::nearbyint((bounds.height() - source.height() / sx) / 2));
        r.top += m;
        r.bottom -= m;
    } else {
        const int m = static_cast<int>(std::nearbyint((bounds.width() - source.width() / sy) / 2));
        r.left += m;
        r.right -= m;
    }
    return r;
}

} // namespace lumaroll
