/*
 * Finds the installed graphical program for a file by reading the desktop's key files directly,
 * and starts it detached. The search turns the file into a list of MIME types, asks the
 * mimeapps.list files and then the desktop entries for ids under each type, and takes the first id
 * whose entry yields a runnable program. Environment variables, lists and entries are read anew on
 * each search and nothing is cached, so a changed setting counts at the next call at the price of
 * many small file reads. Folder order carries the precedence throughout: the user's folders come
 * before the system's.
 */
#include "platform/widgets/desktopopen.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Relative entries are dropped, and the fallback steps in only when no absolute one remains:
// "/opt/share/:rel" gives just "/opt/share", while an unset variable or "rel" alone gives the
// fallback.
QStringList pathList(const char *variable, const QStringList &fallback)
{
    QStringList dirs;
    for (const QString &dir : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    return dirs.isEmpty() ? fallback : dirs;
}

// An unset or empty variable is not an absolute path either, so it ends in the folder under the
// home directory, as a relative one does.
QString homeDir(const char *variable, const QString &underHome)
{
    const QString dir = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(dir) ? QDir::cleanPath(dir) : QDir::homePath() + u'/' + underHome;
}

// The folders holding desktop entries, the user's first.
QStringList applicationDirs()
{
    // The order matters to the callers: entryPath returns the first match, so an entry in the
    // user's folder hides one of the same id further down.
    QStringList dirs { homeDir("XDG_DATA_HOME", u".local/share"_s) };
    dirs << pathList("XDG_DATA_DIRS", { u"/usr/local/share"_s, u"/usr/share"_s });
    for (QString &dir : dirs)
        dir += u"/applications"_s;
    return dirs;
}

// The mimeapps.list files in the order they count: the user's
// configuration, the system's, then beside the desktop entries; in each
// folder the current desktop's own list first.
QStringList mimeAppsLists()
{
    // The desktop names keep their order and are lower-cased for the file names: "ubuntu:GNOME"
    // looks for ubuntu-mimeapps.list, then gnome-mimeapps.list, then the plain mimeapps.list, all
    // in one folder before the next folder's turn.
    QStringList desktops;
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList dirs { homeDir("XDG_CONFIG_HOME", u".config"_s) };
    dirs << pathList("XDG_CONFIG_DIRS", { u"/etc/xdg"_s });
    dirs << applicationDirs();
    QStringList files;
    for (const QString &dir : dirs) {
        for (const QString &desktop : desktops)
            files << dir + u'/' + desktop + u"-mimeapps.list"_s;
        files << dir + u"/mimeapps.list"_s;
    }
    return files;
}

// The groups of a key file: group -> key -> value, values unescaped.
using TKeyFile = QHash<QString, QHash<QString, QString>>;

// An unknown escape keeps its backslash and a lone backslash at the end stays as it is, so
// "a\sb\;" becomes "a b\;".
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default: // kept for the list and Exec rules that follow
            out += c;
            out += next;
        }
    }
    return out;
}

// A file that cannot be opened gives an empty map, so callers may pass paths that need not exist
// and simply find no keys. Lines before the first group header are ignored, and a group that
// appears twice is merged into one.
TKeyFile readKeyFile(const QString &path)
{
    TKeyFile groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return groups;
    QString group;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=" and lines with an empty key.
        if (eq <= 0 || group.isEmpty())
            continue;
        // The key is taken whole, so a localized "Name[el]" is a separate key and never replaces
        // "Name". The value is trimmed before it is unescaped, which lets a "\s" at either end
        // survive as a real blank.
        const QString key = line.left(eq).trimmed();
        if (!groups[group].contains(key)) // the first of a key counts
            groups[group].insert(key, unescapeValue(line.mid(eq + 1).trimmed()));
    }
    return groups;
}

// Blank items and the usual closing semicolon leave nothing behind: "a.desktop; b.desktop;" gives
// two ids. The MimeType lists of the entries are split here as well.
QStringList idList(const QString &value)
{
    QStringList ids;
    for (const QString &id : value.split(u';', Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    return ids;
}

// Splits an Exec value into arguments: blanks separate them, double
// quotes group them, and inside quotes a backslash takes the next
// character as it is.
QStringList splitExec(const QString &exec)
{
    // inArg is kept apart from current because an argument can be empty: a pair of quotes with
    // nothing between them still counts as one. With app "a b" %f the result is app, a b and %f. A
    // quote left open runs to the end of the text.
    QStringList args;
    QString current;
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                current += exec[++i];
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u'"') {
            quoted = true;
            inArg = true;
        } else if (c.isSpace()) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    return args;
}

// The arguments of Exec for one file: its field codes replaced, the file
// appended when Exec names no place for it.
QStringList execArguments(
    const QStringList &exec, const QString &fileName, const QString &name, const QString &entryPath)
{
    // placed records whether any code has taken the file, whether as an argument of its own or
    // inside one: for /tmp/a.csv, "--file=%f" becomes "--file=/tmp/a.csv" and nothing is appended.
    QStringList out;
    bool placed = false;
    for (const QString &arg : exec) {
        if (arg == u"%f"_s || arg == u"%F"_s) {
            out << fileName;
            placed = true;
            continue;
        }
        if (arg == u"%u"_s || arg == u"%U"_s) {
            out << QUrl::fromLocalFile(fileName).toString();
            placed = true;
            continue;
        }
        if (arg == u"%i"_s)
            continue; // the icon is not passed on
        // Codes are replaced in a single pass over the original argument, so a percent sign in the
        // file name or the entry's name is not taken for a code. "%%" gives one percent sign, and
        // an argument made only of an ignored code vanishes.
        QString expanded;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != u'%' || i + 1 == arg.size()) {
                expanded += arg[i];
                continue;
            }
            const QChar code = arg[++i];
            if (code == u'%')
                expanded += u'%';
            else if (code == u'c')
                expanded += name;
            else if (code == u'k')
                expanded += entryPath;
            else if (code == u'f' || code == u'F') {
                expanded += fileName;
                placed = true;
            } else if (code == u'u' || code == u'U') {
                expanded += QUrl::fromLocalFile(fileName).toString();
                placed = true;
            }
            // every other code (the deprecated ones) stands for nothing
        }
        if (!expanded.isEmpty())
            out << expanded;
    }
    if (!placed)
        out << fileName;
    return out;
}

// The desktop entry file of an id: "a-b.desktop" may also stand for the
// file "b.desktop" in the folder "a".
QString entryPath(const QString &id)
{
    // Dashes turn into folder separators one at a time from the left: "a-b-c.desktop" is tried as
    // itself, as "a/b-c.desktop" and as "a/b/c.desktop". Each round uses up a dash, so the loop
    // ends, and all forms are tried in one folder before the next.
    for (const QString &dir : applicationDirs()) {
        QString candidate = id;
        for (;;) {
            const QString path = dir + u'/' + candidate;
            if (QFileInfo(path).isFile())
                return path;
            const qsizetype dash = candidate.indexOf(u'-');
            if (dash < 0)
                break;
            candidate[dash] = u'/';
        }
    }
    return QString();
}

// An absolute path must be an executable file and is returned unchanged; a bare name is looked up
// on the PATH. Empty means not installed.
QString findProgram(const QString &program)
{
    if (program.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// The program of an entry, or none when the entry does not serve: not an
// application, hidden, run in a terminal, or its program is not installed.
std::optional<TDesktopProgram> programOf(const QString &id, const QString &fileName)
{
    // Only the first file found for the id is judged. A user's copy marked Hidden therefore
    // switches off the system's entry of the same id instead of falling through to it.
    const QString path = entryPath(id);
    if (path.isEmpty())
        return std::nullopt;
    const TKeyFile file = readKeyFile(path);
    const auto entry = file.constFind(u"Desktop Entry"_s);
    if (entry == file.cend())
        return std::nullopt;
    auto value = [&](const QString &key) { return entry->value(key); };
    auto isTrue = [&](const QString &key) { return value(key).compare(u"true"_s, Qt::CaseInsensitive) == 0; };
    // An entry without a Type is accepted; only a different Type rules it out.
    if ((!value(u"Type"_s).isEmpty() && value(u"Type"_s) != u"Application"_s) || isTrue(u"Hidden"_s)
        || isTrue(u"Terminal"_s))
        return std::nullopt;
    if (!value(u"TryExec"_s).isEmpty() && findProgram(value(u"TryExec"_s)).isEmpty())
        return std::nullopt;
    const QStringList exec = splitExec(value(u"Exec"_s));
    if (exec.isEmpty())
        return std::nullopt;
    const QString program = findProgram(exec.first());
    if (program.isEmpty())
        return std::nullopt;
    // The first word of Exec is the program itself, so only the rest goes through the field codes.
    // The file name is made absolute because openWithDesktopProgram starts the program in the
    // file's own folder, where a relative name would point elsewhere.
    return TDesktopProgram { id, value(u"Name"_s), program,
        execArguments(exec.mid(1), QFileInfo(fileName).absoluteFilePath(), value(u"Name"_s), path) };
}

// The ids of the entries that declare a type, folder by folder.
QStringList declaringEntries(const QString &mimeType)
{
    // Reads every desktop entry in the folders for each type asked, which makes it the slowest
    // source; desktopProgramFor turns to it last.
    QStringList ids;
    for (const QString &dir : applicationDirs()) {
        QStringList here;
        QDirIterator it(dir, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const TKeyFile file = readKeyFile(path);
            const QStringList types = idList(file.value(u"Desktop Entry"_s).value(u"MimeType"_s));
            // The id is the path below the folder with dashes for separators: "kde/foo.desktop"
            // becomes "kde-foo.desktop", which entryPath can turn back into the file.
            if (types.contains(mimeType))
                here << QDir(dir).relativeFilePath(path).replace(u'/', u'-');
        }
        // The directory walk promises no order, so sorting keeps the choice between several
        // programs the same from run to run.
        here.sort();
        ids << here;
    }
    return ids;
}

} // namespace

QStringList desktopMimeTypes(const QString &fileName)
{
    // The zip type is left out only as an ancestor: a real zip file keeps its own type and still
    // finds an archive program. The byte stream type goes even when it is the file's own, which
    // can leave the list empty and the search without a result.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName);
    QStringList types { type.name() };
    types << type.aliases();
    for (const QString &parent : type.allAncestors())
        if (parent != u"application/zip"_s && parent != u"application/octet-stream"_s)
            types << parent;
    types.removeAll(u"application/octet-stream"_s);
    types.removeDuplicates();
    return types;
}

std::optional<TDesktopProgram> desktopProgramFor(const QString &fileName)
{
    return desktopProgramFor(fileName, desktopMimeTypes(fileName));
}

std::optional<TDesktopProgram> desktopProgramFor(const QString &fileName, const QStringList &types)
{
    // Read once here, since the same lists are consulted for every type.
    QList<TKeyFile> lists;
    for (const QString &path : mimeAppsLists())
        lists << readKeyFile(path);

    // One type goes through all three sources before the next is tried, so a program that merely
    // declares the file's own type wins over the default of a parent type.
    for (const QString &mime : types) {
        for (const TKeyFile &list : lists)
            for (const QString &id : idList(list.value(u"Default Applications"_s).value(mime)))
                if (auto program = programOf(id, fileName))
                    return program;
        // Removals gather in list order, and a list's additions are tried before its own removals
        // count. A removal in the user's list thus blocks the same id added by a system list, but
        // not one added in the user's list itself. Defaults are not affected.
        QSet<QString> removed;
        for (const TKeyFile &list : lists) {
            for (const QString &id : idList(list.value(u"Added Associations"_s).value(mime)))
                if (!removed.contains(id))
                    if (auto program = programOf(id, fileName))
                        return program;
            for (const QString &id : idList(list.value(u"Removed Associations"_s).value(mime)))
                removed.insert(id);
        }
        // By now the removals of every list are known, so one made anywhere keeps a declaring
        // entry out.
        for (const QString &id : declaringEntries(mime))
            if (!removed.contains(id))
                if (auto program = programOf(id, fileName))
                    return program;
    }
    return std::nullopt;
}

bool hasGraphicalDesktop()
{
    // The platform is asked first because a display variable may be set in the environment even
    // when Qt itself draws to no screen.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen"_s || platform == u"minimal"_s)
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

bool openWithDesktopProgram(const QString &fileName)
{
    if (!hasGraphicalDesktop())
        return false;
    const auto program = desktopProgramFor(fileName);
    if (!program)
        return false;
    return QProcess::startDetached(program->program, program->arguments, QFileInfo(fileName).absolutePath());
}
