#pragma once

#include "platform/base/inifile.h"

#include <QByteArray>
#include <QString>

// The settings file's name.
inline constexpr char16_t SettingsFileName[] = u"ZYR.QDS";

// Where the settings file lives: $ZYR_SETTINGS_FILE when set; else beside
// the executable (exeFolder) when a ZYR.QDS already stands there and can be
// rewritten - a portable copy; else $XDG_CONFIG_HOME/zyr/ZYR.QDS.
QString settingsFilePath(const QString &exeFolder);
// The same for the running program.
QString settingsFilePath();

// The settings file as the program reads and writes it. Reading never
// fails on content: a line that cannot be read is skipped (one warning on
// stderr names them), a file that is not UTF-8 (one of the older program,
// with Greek paths in code page 1253) is read as code page 1253, and the
// sections and keys we do not use stay as they were. Writing is UTF-8;
// before a file that was not read whole (a line skipped, or another code
// page) is replaced, its old bytes are kept beside it as NAME.bak.
class TSettingsFile
{
public:
    // Reads path; a missing file gives empty settings. Throws EZyrError only
    // when the file exists and cannot be read. warn false: no warning (the
    // same file read again).
    static TSettingsFile load(const QString &path, bool warn = true);

    const QString &path() const { return m_path; }
    TIniFile &ini() { return m_ini; }
    const TIniFile &ini() const { return m_ini; }
    // False when a line was skipped or the text was not UTF-8.
    bool readWhole() const { return m_readWhole; }
    // Where the old bytes are kept before a file not read whole is replaced.
    QString backupPath() const { return m_path + QStringLiteral(".bak"); }

    // Writes the settings (atomically, making the folder), keeping the old
    // file first when it was not read whole. Throws EZyrError.
    void save();

private:
    QString m_path;
    TIniFile m_ini;
    QByteArray m_original; // the bytes read, for the backup
    bool m_readWhole = true;
};
