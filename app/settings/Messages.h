#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace lumaroll {

// The interface texts of messages, by their MS_ key, with English defaults
// wherever a language pack is silent.
class TMessages {
public:
    TMessages();

    QString operator[](const QString& key) const { return texts_.value(key); }
    void Set(const QString& key, const QString& text) { texts_[key] = text; }
    void ResetToEnglish();

    // Every key with its English default, in table order.
    static const std::vector<std::pair<const char*, const char*>>& Defaults();

private:
    QHash<QString, QString> texts_;
};

// A figure the core wrote ("12.3 KB") with the locale's decimal point.
QString InLocale(const std::string& figures, const QLocale& locale);

} // namespace lumaroll
