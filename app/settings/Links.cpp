/*
 * Builds the paths of the about and guide pages for a language and opens files or addresses with
 * the desktop's handler. pageOf takes a link's Chinese name as stored, or decodes the German or
 * other name with DecodeAddress, and appends it to the guide folder.
 */
#include "app/settings/Links.h"

#include "app/settings/AppPaths.h"
#include "app/settings/LanguageSection.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace lumaroll {

namespace {

struct TLink {
    const char* chinese;
    const char* german; // stored raised by one
    const char* other;  // stored raised by one
};

constexpr TLink kHome{"about.html", "bcpvu/iunm", "bcpvu/iunm"};
constexpr TLink kGuide{"index.zh.html", "joefy/ef/iunm", "joefy/iunm"};

QString pageOf(const TLink& link, const TAppPaths& paths, const QString& language) {
    const QString page = language == kChinese   ? QString::fromLatin1(link.chinese)
                         : language == "German" ? DecodeAddress(QString::fromLatin1(link.german))
                                                : DecodeAddress(QString::fromLatin1(link.other));
    // The page name is appended directly, with no separator added between them.
    return paths.GuideDir + page;
}

} // namespace

QString DecodeAddress(const QString& stored) {
    QString address;
    address.reserve(stored.size());
    for (const QChar c : stored) {
        // Each UTF-16 code unit is lowered by one, so 0x0042 becomes 0x0041; a unit of 0 wraps to
        // 0xFFFF through the char16_t cast.
        address += QChar(static_cast<char16_t>(c.unicode() - 1));
    }
    return address;
}

QString HomePage(const TAppPaths& paths, const QString& language) {
    return pageOf(kHome, paths, language);
}

QString GuidePage(const TAppPaths& paths, const QString& language) {
    return pageOf(kGuide, paths, language);
}

void OpenDocument(const QString& target, const std::function<bool(const QUrl&)>& opener) {
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    // An absolute path becomes a file URL exactly as written, so characters such as "#" in it stay
    // part of the file name instead of being read as URL syntax.
    const QUrl url = QFileInfo(trimmed).isAbsolute() ? QUrl::fromLocalFile(trimmed)
                                                     : QUrl::fromUserInput(trimmed);
    // A failure is silent, as the desktop offers no general "open with"
    // choice to fall back on.
    static_cast<void>(opener ? opener(url) : QDesktopServices::openUrl(url));
}

} // namespace lumaroll
