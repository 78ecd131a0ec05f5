#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace lumaroll {

// The soft grey halo around the borderless main window: a frameless,
// see-through window that lets every click through, lies 16 pixels up and
// to the left of its owner, just behind it, and follows it as it moves,
// shows, hides, minimizes and restores (an event filter on the owner). Its
// picture is redrawn only when the owner's size changes. Where the desktop
// cannot show see-through windows (no compositing manager on X11, or a
// platform that does not let programs place windows, such as Wayland), no
// halo is shown and nothing else changes.
class TFormShadow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;

    TFormShadow();
    ~TFormShadow() override;

    void SetOwnerForm(QWidget* owner);
    void SetShadowVisible(bool on);
    void ApplyShadowColor(const QColor& color);
    const QImage& Bitmap() const { return FBitmap; }

    // Three in-place passes (r = 1, 2, 3) over blue, green and red: each
    // pixel becomes the quarter of the sum of the four pixels r away
    // diagonally, coordinates clamped to the picture, rows top to bottom and
    // pixels left to right (so the rows above are already blurred).
    static void BlurShadow(QImage& bitmap);
    // Premultiplies the colour by each pixel's alpha (x * a div 255), the
    // alpha first taken from the blue byte when takeAlpha.
    static void ComposeShadow(QImage& bitmap, const QColor& color, bool takeAlpha);
    // Whether this desktop can show the halo.
    static bool Available();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Places, redraws, shows or hides the halo after the owner changed.
    void PokeOwner();
    void RebuildShadow();

    QPointer<QWidget> FOwnerForm;
    bool FShadowShown = false;
    QColor FShadowColor = Qt::black;
    QImage FBitmap; // blue, green, red, alpha per pixel
    bool FDirty = true;
};

} // namespace lumaroll
