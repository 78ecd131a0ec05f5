/*
 * Builds the four folders the program uses. ForFolder puts them all under one folder. ForProgram
 * starts from the binary's folder and moves the packs and guide to ../share/lumaroll when Lug.idx
 * is there and not beside the binary. In that case, or when the binary's folder cannot be written,
 * settings go to the user's configuration folder.
 */
#include "app/settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumaroll {

namespace {

QString withSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

bool writable(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

TAppPaths TAppPaths::ForFolder(const QString& folder) {
    // "/opt/app" and "/opt/app/" both give "/opt/app/", and the packs are then looked for in
    // "/opt/app/Languages/".
    const QString dir = withSlash(QDir(folder).absolutePath());
    return {dir, dir, dir + "Languages/", dir + "docs/guide/"};
}

TAppPaths TAppPaths::ForProgram() {
    TAppPaths paths = ForFolder(QCoreApplication::applicationDirPath());
    // An installed program: packs in share/lumaroll beside bin/, settings per
    // user (also for root, who could write into the program's folder).
    bool installed = false;
    if (!QFileInfo::exists(paths.LanguagesDir + "Lug.idx")) {
        const QString shared = QDir(paths.AppDir + "../share/lumaroll/Languages").absolutePath();
        if (QFileInfo::exists(shared + "/Lug.idx")) {
            paths.LanguagesDir = withSlash(shared);
            paths.GuideDir =
                QDir(paths.AppDir + "../share/lumaroll/docs/guide").absolutePath() + '/';
            installed = true;
        }
    }
    if (installed || !writable(paths.AppDir)) {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty()) {
            config = QDir::homePath() + "/.config";
        }
        paths.SettingsDir = withSlash(config + "/lumaroll");
        QDir().mkpath(paths.SettingsDir);
    }
    return paths;
}

} // namespace lumaroll
