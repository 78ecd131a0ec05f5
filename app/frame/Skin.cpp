#include "app/frame/Skin.h"

#include <QPainter>
#include <array>
#include <cmath>

namespace lumaroll {

namespace {

// Edges: (left, top, right, bottom), right and bottom exclusive.
QRect edges(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Copies source (from the skin) into target (of the picture), each target
// pixel taking the source pixel its place scales to.
void stretch(const QImage& skin, const QRect& source, QImage& picture, const QRect& target) {
    if (source.isEmpty() || target.isEmpty()) {
        return;
    }
    for (int y = 0; y < target.height(); ++y) {
        const int sy = source.top() + y * source.height() / target.height();
        const auto* from = reinterpret_cast<const QRgb*>(skin.constScanLine(sy));
        auto* to = reinterpret_cast<QRgb*>(picture.scanLine(target.top() + y));
        for (int x = 0; x < target.width(); ++x) {
            to[target.left() + x] = from[source.left() + x * source.width() / target.width()];
        }
    }
}

} // namespace

std::array<TSkinPiece, 9> SkinPieces(int sw, int sh, int w, int h) {
    return {{
        {edges(0, 0, 40, 40), edges(0, 0, 40, 40)},                       // top-left corner
        {edges(sw - 40, 0, sw, 40), edges(w - 40, 0, w, 40)},             // top-right corner
        {edges(41, 0, 61, 40), edges(40, 0, w - 40, 40)},                 // top edge
        {edges(0, sh - 20, 20, sh), edges(0, h - 20, 20, h)},             // bottom-left corner
        {edges(sw - 20, sh - 20, sw, sh), edges(w - 20, h - 20, w, h)},   // bottom-right corner
        {edges(0, 40, 20, 80), edges(0, 40, 20, h - 20)},                 // left edge
        {edges(sw - 20, 40, sw, 80), edges(w - 20, 40, w, h - 20)},       // right edge
        {edges(20, sh - 20, sw - 20, sh), edges(20, h - 20, w - 20, h)},  // bottom edge
        {edges(20, 40, sw - 20, sh - 20), edges(20, 40, w - 20, h - 20)}, // centre
    }};
}

QImage ApplySkin(const QImage& skin, int width, int height) {
    const QImage source = skin.convertToFormat(QImage::Format_RGB32);
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (const TSkinPiece& piece : SkinPieces(source.width(), source.height(), width, height)) {
        // A piece taken through a strip: the strip's own copy, then stretched.
        const QImage strip = source.copy(piece.source);
        stretch(strip, strip.rect(), picture, piece.target);
    }
    return picture;
}

QRegion SkinShape(int width, int height) {
    // Row by row: a pixel belongs to the shape when its centre lies inside
    // the rounded rectangle (1, 1) ... (width - 1, height - 1), corner
    // radius 4.5: the skin's outer ring (its first and last rows and
    // columns) stays outside on all four sides.
    constexpr double kRadius = 4.5;
    const double top = 1.0;
    const double bottom = height - 1;
    const double right = width - 1;
    QRegion shape;
    for (int y = 1; y < height - 1; ++y) {
        const double cy = y + 0.5;
        double dy = 0;
        if (cy < top + kRadius) {
            dy = top + kRadius - cy;
        } else if (cy > bottom - kRadius) {
            dy = cy - (bottom - kRadius);
        }
        const double inset = dy > 0 ? kRadius - std::sqrt(kRadius * kRadius - dy * dy) : 0;
        const int first = static_cast<int>(std::ceil(1.0 + inset - 0.5));
        const int last = static_cast<int>(std::floor(right - inset - 0.5));
        if (first <= last) {
            shape += QRect(first, y, last - first + 1, 1);
        }
    }
    return shape;
}

QImage SeeThroughSkin(const QImage& painted, const QRegion& shape) {
    QImage picture(painted.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setClipRegion(shape);
        p.drawImage(0, 0, painted);
    }
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (row[x] == kSkinKeyColor) {
                row[x] = 0;
            }
        }
    }
    return picture;
}

} // namespace lumaroll
