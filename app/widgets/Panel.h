#pragma once

#include <QFrame>

namespace lumaroll {

// A panel that passes its enabled state on to the controls inside it:
// disabling it disables them all; enabling it again re-enables exactly the
// controls that were enabled before (each control keeps its own enabled
// flag underneath, as Qt widgets do for their children).
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent, const QString& name);
};

} // namespace lumaroll
