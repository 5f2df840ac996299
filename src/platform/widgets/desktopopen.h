#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Opening a file we wrote with the program the desktop keeps for its type,
// the way the desktop's file manager does, but only with a graphical
// program: a program that runs in a terminal (or, without any desktop
// entry, a text-mode browser that a generic opener falls back to) would
// take over the console the viewer was started from.

// A program of the desktop, ready to start for one file.
struct TDesktopProgram {
    QString desktopId; // "org.gnome.TextEditor.desktop"
    QString name; // its Name
    QString program; // the program as found on the PATH, or as given when absolute
    QStringList arguments;
};

// The desktop's program for the file's type, after the freedesktop.org
// rules: the defaults of the mimeapps.list files, then their added
// associations, then the applications that declare the type (their
// mimeinfo.cache), for the type itself and then the types it derives from
// (a plain archive or a byte stream is not asked for). Entries that run in a
// terminal, are hidden, or whose program is not installed are passed over.
// None when there is no such program.
std::optional<TDesktopProgram> desktopProgramFor(const QString &fileName);
// The same for a file of the given types, tried in their order.
std::optional<TDesktopProgram> desktopProgramFor(const QString &fileName, const QStringList &mimeTypes);
// The types a program for the file is looked for under: its own type, its
// aliases, then the types it derives from, without the plain archive and
// byte stream types (a workbook is not opened as a zip file).
QStringList desktopMimeTypes(const QString &fileName);

// Whether a graphical session is there to show a program in.
bool hasGraphicalDesktop();

// Starts the desktop's program for the file, detached. False when there is
// no graphical session, no program for the type, or it did not start.
bool openWithDesktopProgram(const QString &fileName);
