/*
 * Builds a push button with an object name, caption, tooltip and an optional 16-pixel SVG icon
 * taken from the resources.
 */
#include "BitmapButton.h"

#include <QIcon>

namespace lumaroll {

BitmapButton::BitmapButton(QWidget* parent, const QString& name, const QString& icon,
                           const QString& caption, const QString& hint)
    : QPushButton(caption, parent) {
    // A language pack's section finds the button by this object name.
    setObjectName(name);
    if (!icon.isEmpty()) {
        setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
        setIconSize(QSize(16, 16));
    }
    setToolTip(hint);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

} // namespace lumaroll
