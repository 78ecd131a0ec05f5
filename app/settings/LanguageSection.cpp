/*
 * Applies a language pack's section to a window. ApplyLanguageSection reads the pack into an
 * IniFile and indexes the window's named descendants by lower-case object name. It then passes
 * each line of the window's section, in file order, to applyLine. applyLine splits the key into
 * control and property and sends list items, integer properties and texts to their setters. It
 * reports whether the line was applied, passed over or ends the section. ApplyWindowLanguage adds
 * the Chinese font after the pack's section.
 */
#include "app/settings/LanguageSection.h"

#include "app/settings/IniFile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

namespace lumaroll {

namespace {

// EndSection comes only from an integer value that fails to parse; the caller then drops the
// remaining lines.
enum class Outcome { Applied, PassedOver, EndSection };

Outcome setText(QWidget* target, const QString& property, const QString& value) {
    // "hint" is checked first, so it sets the tooltip on any kind of widget, the window included.
    if (property == "hint") {
        target->setToolTip(value);
        return Outcome::Applied;
    }
    if (property != "caption" && property != "text") {
        return Outcome::PassedOver;
    }
    if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        edit->setText(value);
    } else if (target->isWindow()) {
        target->setWindowTitle(value);
    } else {
        return Outcome::PassedOver;
    }
    return Outcome::Applied;
}

// Integer properties the packs may set, by their names in the packs.
bool isIntegerProperty(QWidget* target, const QString& p) {
    static const QStringList geometry = {"left", "top", "width", "height"};
    return geometry.contains(p) || (p == "itemindex" && qobject_cast<QComboBox*>(target)) ||
           ((p == "value" || p == "minvalue" || p == "maxvalue") &&
            qobject_cast<QSpinBox*>(target));
}

void setInteger(QWidget* target, const QString& p, int v) {
    if (p == "left") {
        target->move(v, target->y());
    } else if (p == "top") {
        target->move(target->x(), v);
    } else if (p == "width") {
        target->resize(v, target->height());
    } else if (p == "height") {
        target->resize(target->width(), v);
    } else if (p == "itemindex") {
        auto* box = qobject_cast<QComboBox*>(target);
        // An index outside the list is ignored: with 3 items, a value of 3 or -1 leaves the
        // selection as it was.
        if (v >= 0 && v < box->count()) {
            box->setCurrentIndex(v);
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(target)) {
        if (p == "value") {
            spin->setValue(v);
        } else if (p == "minvalue") {
            spin->setMinimum(v);
        } else {
            spin->setMaximum(v);
        }
    }
}

Outcome applyLine(QWidget* window, const QHash<QString, QWidget*>& controls, const QString& key,
                  const QString& value) {
    const int dot = static_cast<int>(key.indexOf('.'));
    // A key with no dot, or with nothing before its dot (".Caption"), targets the window itself.
    const QString controlName = dot < 0 ? QString() : key.left(dot).trimmed().toLower();
    const QString property = (dot < 0 ? key : key.mid(dot + 1)).trimmed().toLower();
    QWidget* target = controlName.isEmpty() ? window : controls.value(controlName);
    if (target == nullptr) {
        return Outcome::PassedOver;
    }
    if (property == "items") {
        auto* box = qobject_cast<QComboBox*>(target);
        if (box == nullptr) {
            return Outcome::PassedOver;
        }
        QStringList lines = value.split("||");
        // Example: "Low||High||" splits into "Low", "High" and "", and two items are kept; an
        // empty value still gives one empty item, because its split has a single part.
        if (lines.size() > 1 && lines.last().isEmpty()) {
            lines.removeLast(); // a trailing "||" adds no empty line
        }
        box->clear();
        box->addItems(lines);
        return Outcome::Applied;
    }
    // This check comes before setText, so geometry names never fall through to the text setters; a
    // property such as "value" on a widget that is not a spin box does fall through, and is passed
    // over there.
    if (isIntegerProperty(target, property)) {
        int number = 0;
        QString text = value.trimmed();
        bool ok = false;
        // "$1F" is read as hexadecimal 31 and "12" as decimal 12; "abc" or "" fails and ends the
        // section.
        if (text.startsWith('$')) {
            number = text.mid(1).toInt(&ok, 16);
        } else {
            number = text.toInt(&ok, 10);
        }
        if (!ok) {
            return Outcome::EndSection;
        }
        setInteger(target, property, number);
        return Outcome::Applied;
    }
    return setText(target, property, value);
}

} // namespace

QString ChineseFontFamily() {
    const QStringList wanted = {QString::fromUtf8("微软雅黑"), "Microsoft YaHei",
                                "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"};
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    // When none of the families is installed, the first name is returned anyway.
    return wanted.first();
}

void ApplyWindowLanguage(QWidget* window, const QString& packFile, const QString& language) {
    if (!packFile.isEmpty()) {
        ApplyLanguageSection(window, packFile);
    }
    if (language == kChinese) {
        QFont font = window->font();
        font.setFamilies({ChineseFontFamily(), "Noto Sans CJK SC", "DejaVu Sans"});
        font.setPointSize(9);
        window->setFont(font);
    }
}

bool ApplyLanguageSection(QWidget* window, const QString& packFile) {
    const IniFile pack(packFile.toStdString());
    QHash<QString, QWidget*> controls;
    // findChildren searches all descendants, not only direct children. Two controls whose names
    // differ only in case share a key, and the one found later replaces the earlier.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->objectName().isEmpty()) {
            controls.insert(child->objectName().toLower(), child);
        }
    }
    for (const auto& [key, value] : pack.ReadSection(window->objectName().toStdString())) {
        if (applyLine(window, controls, QString::fromStdString(key),
                      QString::fromStdString(value)) == Outcome::EndSection) {
            break;
        }
    }
    // true is returned whatever happened, including a section with no lines or one ended early by
    // EndSection.
    return true;
}

} // namespace lumaroll
