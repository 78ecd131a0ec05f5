/*
 * Paints each rectangle in turn, clipped to the target, so later shapes cover earlier ones; the
 * target must accept SetPixelColor.
 */
#include "gif/graphics/Metafile.h"

#include <algorithm>

namespace lumaroll {

void TMetafile::Draw(TBitmap& target) const {
    for (const Shape& s : shapes_) {
        for (int y = std::max(s.top, 0); y < std::min(s.bottom, target.Height()); ++y) {
            for (int x = std::max(s.left, 0); x < std::min(s.right, target.Width()); ++x) {
                target.SetPixelColor(x, y, s.color);
            }
        }
    }
}

} // namespace lumaroll
