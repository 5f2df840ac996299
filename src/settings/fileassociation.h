#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The desktop's association of our file types with this program, the
// freedesktop way: a shared-mime-info package for the types, a .desktop
// file that opens them, and the user's default in mimeapps.list. Per user,
// under $XDG_DATA_HOME and $XDG_CONFIG_HOME; the package installs the same
// files system-wide.

// One of our file types.
struct TZyrFileType {
    QString extension; // "QMX"
    QString mimeType; // "application/x-zyr-cube"
    QString comment; // English
    QString greekComment;
};
// Our types: cubes, browser reports, saved reports, print files and live
// cubes.
const QList<TZyrFileType> &zyrFileTypes();
// The MIME type of an extension ("QMX", ".qmx"); empty for none of ours.
QString zyrMimeType(const QString &extension);

// The id of our desktop file.
inline constexpr char16_t DesktopFileId[] = u"zyr.desktop";

// The shared-mime-info package declaring the given types.
QByteArray mimePackageXml(const QList<TZyrFileType> &types);
// Our desktop file, opening one file (%f) with program.
QByteArray desktopEntry(const QString &execProgram, const QStringList &mimeTypes);
// A program path as the first word of an Exec value, by the Desktop Entry
// rules: quoted, with ", `, $ and \ escaped inside the quotes, % doubled,
// and the whole escaped again as a string value (\\, \n, \t, \r).
QString desktopExecQuote(const QString &program);
// The program of an Exec value as a .desktop file holds it: its first
// word, unquoted and unescaped; empty when there is none.
QString desktopExecProgram(const QString &execValue);

// The program registered to open files of the extension's type ("QMX",
// ".QMX"), as the desktop finds it: the first installed default of the
// mimeapps.list files in the XDG config and data search paths, else an
// installed .desktop file that lists the type (in an applications folder's
// mimeinfo.cache or its own MimeType line). Empty when no program is
// registered. Never throws.
QString GetOpenCommand(const QString &ExtensionKey);

// Registers ExePath for the extension's type, for this user: the MIME
// package, a .desktop file (that keeps the types of ours it lists
// already), our icon, the default in mimeapps.list (the
// user's other lines kept), then update-mime-database and
// update-desktop-database when they exist (their failure is no error).
// Throws EZyrError when a file cannot be written or the extension is not
// one of ours.
void RegisterFileType(const QString &Extension, const QString &ExePath);
