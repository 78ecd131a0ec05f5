#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>

class QPainter;

namespace lumaroll {

// The soft halo around the borderless main window, drawn by the window
// itself in a see-through margin of kMargin pixels on every side (as
// client-side decorations draw their shadows), so it is raised, moved and
// minimized with the window and never left behind. This class makes the
// picture: the window's shape, white, blurred, the part under the window
// cleared, the colour premultiplied by the result. It is redrawn only when
// the shape changes; a new colour only composes it again.
class TFormShadow {
public:
    static constexpr int kMargin = 16;
    // Blur passes: enough for the halo to fade out over the margin.
    static constexpr int kPasses = 4;

    // The owner's shape, in its own coordinates (0, 0 at the owner's
    // top-left); the halo picture is kMargin larger on every side.
    void SetOwnerShape(const QRegion& shape, QSize ownerSize);
    void SetShadowVisible(bool on) { FShadowShown = on; }
    bool ShadowVisible() const { return FShadowShown; }
    // The halo's colour; its alpha scales the halo's strength.
    void ApplyShadowColor(const QColor& color);
    // The picture (premultiplied alpha), rebuilt first where needed.
    const QImage& Bitmap();
    // Draws the halo with its top-left at (0, 0), when it is shown.
    void Paint(QPainter& painter);

    // In-place passes r = 1 ... passes over blue, green and red: each pixel
    // becomes the quarter of the sum of the four pixels r away diagonally,
    // coordinates clamped to the picture, rows top to bottom and pixels left
    // to right (so the rows above are already blurred).
    static void BlurShadow(QImage& bitmap, int passes = 3);
    // Premultiplies the colour by each pixel's alpha (x * a div 255), the
    // alpha first taken from the blue byte (scaled by the colour's own
    // alpha) when takeAlpha.
    static void ComposeShadow(QImage& bitmap, const QColor& color, bool takeAlpha);

private:
    void RebuildShadow();

    bool FShadowShown = false;
    QColor FShadowColor = Qt::black;
    QRegion FShape;
    QImage FBitmap; // blue, green, red, alpha per pixel
    bool FDirty = true;
};

} // namespace lumaroll
