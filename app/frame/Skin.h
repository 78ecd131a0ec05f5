#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <array>

namespace lumaroll {

// The main window's painted frame: the skin picture cut in nine pieces and
// stretched over a width x height window (corners kept, edges and centre
// stretched, nearest pixel), as a picture of its own so it can be tested
// without a window. Each piece is (source in the skin, target in the
// window), rectangles right and bottom exclusive.
struct TSkinPiece {
    QRect source;
    QRect target;
};
// The nine pieces for a skin of skinWidth x skinHeight, in painting order.
std::array<TSkinPiece, 9> SkinPieces(int skinWidth, int skinHeight, int width, int height);
QImage ApplySkin(const QImage& skin, int width, int height);

// The window's shape: a rectangle from (1, 1) to (width - 1, height - 1)
// (right and bottom exclusive) with corners rounded by a 9 x 9 ellipse, so
// the skin's one-pixel outer ring stays outside on all four sides.
QRegion SkinShape(int width, int height);
// The painted frame as the window shows it: every pixel outside shape, and
// any pixel of the skin's magenta key colour, fully transparent.
QImage SeeThroughSkin(const QImage& painted, const QRegion& shape);
constexpr QRgb kSkinKeyColor = 0xFFFF00FFu;

} // namespace lumaroll
