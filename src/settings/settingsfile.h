#pragma once

#include <QString>

// The settings file's name.
inline constexpr char16_t SettingsFileName[] = u"ZYR.QDS";

// Where the settings file lives: $ZYR_SETTINGS_FILE when set; else beside
// the executable (exeFolder) when a ZYR.QDS already stands there and can be
// rewritten - a portable copy; else $XDG_CONFIG_HOME/zyr/ZYR.QDS.
QString settingsFilePath(const QString &exeFolder);
// The same for the running program.
QString settingsFilePath();
