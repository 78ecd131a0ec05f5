/*
 * Builds and paints the window's halo as one ARGB picture that is kMargin larger than the owner on
 * each side. SetOwnerShape stores the shape, sizes the picture and marks it dirty. Bitmap rebuilds
 * the picture on demand: the white shape on black, blurred, the inside cleared, then composed with
 * the colour. ApplyShadowColor either recomposes the colour alone or marks the picture dirty.
 * Until SetOwnerShape is called the picture is null and Paint draws nothing.
 */
#include "app/frame/FormShadow.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace lumaroll {

namespace {

// i * j div 255 for all bytes.
const std::array<std::uint8_t, 256 * 256>& mulTable() {
    // Built once, on first use, as 64 KiB indexed by i * 256 + j. The division truncates: 128 *
    // 128 / 255 gives 64, and 255 times a gives a.
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> t{};
        for (int i = 0; i < 256; ++i) {
            for (int j = 0; j < 256; ++j) {
                t[static_cast<std::size_t>(i) * 256 + static_cast<std::size_t>(j)] =
                    static_cast<std::uint8_t>(i * j / 255);
            }
        }
        return t;
    }();
    return table;
}

} // namespace

void TFormShadow::SetOwnerShape(const QRegion& shape, QSize ownerSize) {
    // An empty shape stands for the whole owner. For a 400 x 300 owner the picture becomes 432 x
    // 332, with the shape at (16, 16).
    QRegion placed = shape.isEmpty() ? QRegion(QRect(QPoint(0, 0), ownerSize)) : shape;
    placed.translate(kMargin, kMargin);
    const QSize size = ownerSize + QSize(2 * kMargin, 2 * kMargin);
    // The picture is reallocated, and later rebuilt, only when the shape or the size really
    // changes, so repeated calls with the same values cost nothing.
    if (placed != FShape || FBitmap.size() != size) {
        FShape = placed;
        FBitmap = QImage(size, QImage::Format_ARGB32);
        FDirty = true;
    }
}

void TFormShadow::ApplyShadowColor(const QColor& color) {
    if (color == FShadowColor) {
        return;
    }
    // Composing overwrites the blue bytes that held the blurred strength, so a new alpha can only
    // be applied by a full rebuild. A new hue with the same alpha reuses the stored alpha bytes.
    const bool sameStrength = color.alpha() == FShadowColor.alpha();
    FShadowColor = color;
    if (sameStrength && !FDirty && !FBitmap.isNull()) {
        // The picture keeps its alpha; only the colour is composed again.
        ComposeShadow(FBitmap, FShadowColor, false);
    } else {
        FDirty = true;
    }
}

const QImage& TFormShadow::Bitmap() {
    // A null picture (no shape set yet) is returned as it is and stays dirty.
    if (FDirty && !FBitmap.isNull()) {
        RebuildShadow();
    }
    return FBitmap;
}

void TFormShadow::Paint(QPainter& painter) {
    if (FShadowShown && !Bitmap().isNull()) {
        // The picture is premultiplied already.
        const QImage premultiplied(FBitmap.constBits(), FBitmap.width(), FBitmap.height(),
                                   FBitmap.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
        painter.drawImage(0, 0, premultiplied);
    }
}

void TFormShadow::RebuildShadow() {
    FDirty = false;
    // Opaque black: blue 0 outside the shape, with the white shape as the strength that the blur
    // spreads outward.
    FBitmap.fill(0xFF000000u);
    // The shape, white, then blurred; the part under the window itself
    // becomes fully transparent again.
    {
        QPainter p(&FBitmap);
        p.setClipRegion(FShape);
        p.fillRect(FShape.boundingRect(), QColor(255, 255, 255));
    }
    // Blurring before the inside is cleared lets the halo grow outward from the shape's edge. The
    // inside is then made black, which becomes alpha 0 after composing, so nothing is drawn under
    // the window itself.
    BlurShadow(FBitmap, kPasses);
    {
        QPainter p(&FBitmap);
        p.setClipRegion(FShape);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(FShape.boundingRect(), QColor(0, 0, 0));
    }
    ComposeShadow(FBitmap, FShadowColor, true);
}

void TFormShadow::BlurShadow(QImage& bitmap, int passes) {
    const int w = bitmap.width();
    const int h = bitmap.height();
    // Each pass reaches one pixel further diagonally. With kPasses at 4 the halo spreads 1 + 2 + 3
    // + 4 = 10 pixels, within the 16-pixel margin.
    for (int r = 1; r <= passes; ++r) {
        for (int y = 0; y < h; ++y) {
            const int up = std::max(y - r, 0);
            const int down = std::min(y + r, h - 1);
            for (int x = 0; x < w; ++x) {
                const int left = std::max(x - r, 0);
                const int right = std::min(x + r, w - 1);
                const std::uint8_t* a = bitmap.constScanLine(up) + 4 * left;
                const std::uint8_t* b = bitmap.constScanLine(up) + 4 * right;
                const std::uint8_t* c = bitmap.constScanLine(down) + 4 * left;
                const std::uint8_t* d = bitmap.constScanLine(down) + 4 * right;
                std::uint8_t* out = bitmap.scanLine(y) + 4 * x;
                // Only bytes 0 to 2 are averaged, so alpha keeps the 0xFF of the fill. The work is
                // in place, so the rows read above were already blurred in this pass.
                for (int k = 0; k < 3; ++k) {
                    out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k]) >> 2);
                }
            }
        }
    }
}

void TFormShadow::ComposeShadow(QImage& bitmap, const QColor& color, bool takeAlpha) {
    const auto& mul = mulTable();
    const auto times = [&mul](int value, int alpha) {
        return mul[static_cast<std::size_t>(value) * 256 + static_cast<std::size_t>(alpha)];
    };
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* p = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 4) {
            if (takeAlpha) {
                // Alpha is blue scaled by the colour's alpha: blue 200 with colour alpha 128 gives
                // 100.
                p[3] = times(p[0], color.alpha());
            }
            // Premultiplied colour: red 255 under alpha 100 is stored as 100.
            p[0] = times(color.blue(), p[3]);
            p[1] = times(color.green(), p[3]);
            p[2] = times(color.red(), p[3]);
        }
    }
}

} // namespace lumaroll
