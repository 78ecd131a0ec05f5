#pragma once

#include <QString>

class QWidget;

namespace lumaroll {

// Applies the section named after the window (its object name) from a
// language pack to the window's controls: each line "Control.Property=value"
// (or "Property=value" for the window itself) sets a caption, hint, text,
// list items ("||" between lines) or an integer property such as Left, Top,
// Width or Height. Control and property names match without regard to
// letter case; unknown controls and properties are passed over; a value that
// is no integer where one is needed ends the section there. The line is split
// at its first "=", so a text may contain "=". Always true.
bool ApplyLanguageSection(QWidget* window, const QString& packFile);

} // namespace lumaroll
