#pragma once

#include <QPushButton>

namespace lumaroll {

// A push button with a picture from the program's resources and a caption.
class BitmapButton : public QPushButton {
    Q_OBJECT
public:
    BitmapButton(QWidget* parent, const QString& name, const QString& icon, const QString& caption,
                 const QString& hint = {});
};

} // namespace lumaroll
