#pragma once

#include <QString>

namespace lumaroll {

// Where the program finds its files. AppDir is the program folder; the
// settings file and the Temp folder live there when it can be written, else
// in the user's configuration folder ($XDG_CONFIG_HOME/lumaroll); language
// packs come from the program's own data.
struct TAppPaths {
    QString AppDir;       // with a trailing separator
    QString SettingsDir;  // holds Options.ini and Temp/, with a trailing separator
    QString LanguagesDir; // holds Lug.idx and the packs, with a trailing separator
    QString GuideDir;     // the guide and about pages, with a trailing separator

    QString OptionsFile() const { return SettingsDir + "Options.ini"; }
    QString WatermarkFile() const { return SettingsDir + "Temp/wp.png"; }

    // The paths of the running program.
    static TAppPaths ForProgram();
    // Everything in one folder (a portable program folder; tests).
    static TAppPaths ForFolder(const QString& folder);
};

} // namespace lumaroll
