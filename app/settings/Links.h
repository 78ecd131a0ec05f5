#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace lumaroll {

struct TAppPaths;

// The pages the window's title and Help button open: the program's own
// guide and about pages, installed with it. Each link has the Chinese
// page's address and the other languages' addresses, which are stored with
// every character code raised by one.
QString DecodeAddress(const QString& stored);
// The file the title (the about page) and Help (the guide) open in a language.
QString HomePage(const TAppPaths& paths, const QString& language);
QString GuidePage(const TAppPaths& paths, const QString& language);

// Opens a file or web address with the desktop's handler: nothing for an
// empty target; a failure is silent. opener stands in for the desktop.
void OpenDocument(const QString& target, const std::function<bool(const QUrl&)>& opener = nullptr);

} // namespace lumaroll
