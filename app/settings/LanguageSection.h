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

// The language whose windows use a font of their own.
inline const QString kChinese = QStringLiteral("Chinese");
// The family for the Chinese interface: the one the packs name, else a CJK
// family that is installed.
QString ChineseFontFamily();
// A window of its own (a dialog, the preview) in the language in force:
// applies the pack's section for it (packFile "" for the built-in English)
// and, for Chinese, the 9-point Chinese font.
void ApplyWindowLanguage(QWidget* window, const QString& packFile, const QString& language);

} // namespace lumaroll
