/*
 * Creates the panel as a plain frame under its parent and gives it the object name.
 */
#include "Panel.h"

namespace lumaroll {

Panel::Panel(QWidget* parent, const QString& name) : QFrame(parent) {
    setObjectName(name);
}

} // namespace lumaroll
