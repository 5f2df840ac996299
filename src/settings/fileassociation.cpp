/*
 * Ties the program's file types to it on a freedesktop desktop, and finds out which program opens
 * such a type now. Lookup goes from extension to MIME type, then through the default lists and the
 * installed desktop files to the program in an Exec line. Registration writes a MIME package, a
 * desktop entry, an icon and the default, and then runs the desktop's update tools. Both
 * directions rely on one table of types, and Exec quoting and parsing mirror each other, so a
 * change to one needs the matching change in the other.
 */
#include "settings/fileassociation.h"

#include "platform/base/error.h"
#include "platform/base/inifile.h"
#include "platform/base/savefile.h"
#include "settings/xdgpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

const QString DesktopEntrySection = u"Desktop Entry"_s;
const QString DefaultsSection = u"Default Applications"_s;

QString desktopId()
{
    return QString::fromUtf16(DesktopFileId);
}

// The applications folders, the user's first.
QStringList applicationFolders()
{
    QStringList folders { xdg::dataHome() + u"/applications"_s };
    for (const QString &dir : xdg::dataDirs())
        folders.append(dir + u"/applications"_s);
    return folders;
}

// The mimeapps.list files in the order the desktop reads them: per folder,
// the current desktop's own list before the common one.
QStringList mimeAppsLists()
{
    QStringList desktops;
    // A value of "Foo:GNOME" gives, in each folder, foo-mimeapps.list, then gnome-mimeapps.list,
    // then mimeapps.list. The names are put in lower case because the files are named that way.
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops.append(name.toLower());
    // The order carries meaning: GetOpenCommand takes the first default that leads to a program,
    // so configuration folders outrank application folders.
    QStringList folders { xdg::configHome() };
    folders += xdg::configDirs();
    folders += applicationFolders();
    QStringList lists;
    for (const QString &folder : folders) {
        for (const QString &desktop : desktops)
            lists.append(folder + u'/' + desktop + u"-mimeapps.list"_s);
        lists.append(folder + u"/mimeapps.list"_s);
    }
    return lists;
}

// An INI-like file of the desktop (mimeapps.list, mimeinfo.cache, a
// .desktop file); one that cannot be read or parsed counts as absent.
TIniFile readDesktopFile(const QString &path)
{
    try {
        if (QFileInfo(path).isFile())
            return TIniFile::load(path);
    } catch (const EZyrError &) {
    }
    return {};
}

QStringList idList(const QString &value)
{
    // These lists usually end in a semicolon, so empty parts are normal: "a.desktop; b.desktop;"
    // gives two ids.
    QStringList ids;
    for (const QString &id : value.split(u';', Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    return ids;
}

// The program of an installed desktop file: the first of that id in the
// applications folders counts, and a hidden one is not installed.
QString programOf(const QString &id)
{
    // An id is a plain file name inside an applications folder; anything with a slash or another
    // ending names no program.
    if (id.contains(u'/') || !id.endsWith(u".desktop"_s))
        return {};
    for (const QString &folder : applicationFolders()) {
        const QString path = folder + u'/' + id;
        if (!QFileInfo(path).isFile())
            continue;
        // The first file found decides, even when it is hidden or has no usable Exec line. A file
        // with Hidden=true in the user's folder therefore masks a system entry of the same id.
        const TIniFile entry = readDesktopFile(path);
        if (entry.readString(DesktopEntrySection, u"Hidden"_s).trimmed() == u"true"_s)
            return {};
        return desktopExecProgram(entry.readString(DesktopEntrySection, u"Exec"_s));
    }
    return {};
}

// Desktop files of a folder that list the type: in its cache, then in
// their own MimeType lines (a cache may be missing or old).
QStringList idsListing(const QString &folder, const QString &mimeType)
{
    QStringList ids
        = idList(readDesktopFile(folder + u"/mimeinfo.cache"_s).readString(u"MIME Cache"_s, mimeType));
    const QStringList files = QDir(folder).entryList({ u"*.desktop"_s }, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // Ids from the cache keep their place at the front. Skipping them here saves reading their
        // files and keeps a file from being added twice.
        if (ids.contains(file))
            continue;
        const TIniFile entry = readDesktopFile(folder + u'/' + file);
        if (idList(entry.readString(DesktopEntrySection, u"MimeType"_s)).contains(mimeType))
            ids.append(file);
    }
    return ids;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there. It reports only success or failure,
    // so the error code is supplied here.
    if (!QDir().mkpath(folder))
        throw EWriteError(path, u"the folder %1 cannot be made"_s.arg(folder), ENOENT);
    writeFileAtomically(path, bytes);
}

// Runs a desktop tool when it is installed; what it does is its business.
void runIfPresent(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // The tool gets 30 seconds and is then killed. The second wait gives a killed process time to
    // end before the QProcess object is destroyed; after a normal end it has nothing to wait for.
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished(1000);
}

} // namespace

const QList<TZyrFileType> &zyrFileTypes()
{
    // Built on first use and shared from then on. Each row holds the extension in capitals without
    // a dot, the MIME type, and the English and Greek descriptions. MIME types must stay distinct,
    // because registration picks its rows by them.
    static const QList<TZyrFileType> types = {
        { u"QMX"_s, u"application/x-zyr-cube"_s, u"Statistical cube"_s, u"Στατιστικός κύβος"_s },
        { u"PBW"_s, u"application/x-zyr-browser-report"_s, u"Browser report"_s, u"Αναφορά πλοήγησης"_s },
        { u"RPS"_s, u"application/x-zyr-saved-report"_s, u"Saved report"_s, u"Αποθηκευμένη αναφορά"_s },
        { u"PRT"_s, u"application/x-zyr-print-file"_s, u"Print file"_s, u"Αρχείο εκτύπωσης"_s },
        { u"QMC"_s, u"application/x-zyr-live-cube"_s, u"Live statistical cube"_s, u"Ζωντανός κύβος"_s },
    };
    return types;
}

QString zyrMimeType(const QString &extension)
{
    // The dot is optional and case does not matter: ".qmx", "qmx" and "QMX" all give
    // application/x-zyr-cube. An unknown extension gives an empty string, which callers test for.
    const QString bare = extension.startsWith(u'.') ? extension.mid(1) : extension;
    for (const TZyrFileType &type : zyrFileTypes())
        if (type.extension.compare(bare, Qt::CaseInsensitive) == 0)
            return type.mimeType;
    return {};
}

namespace {

// The reverse lookup, by exact match. Registration uses it to tell the program's own types from
// foreign ones.
QString zyrMimeTypeExtension(const QString &mimeType)
{
    for (const TZyrFileType &type : zyrFileTypes())
        if (type.mimeType == mimeType)
            return type.extension;
    return {};
}

} // namespace

QByteArray mimePackageXml(const QList<TZyrFileType> &types)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    // Declared before any element is open, so it lands on the root element that follows.
    writer.writeDefaultNamespace(u"http://www.freedesktop.org/standards/shared-mime-info"_s);
    writer.writeStartElement(u"mime-info"_s);
    for (const TZyrFileType &type : types) {
        writer.writeStartElement(u"mime-type"_s);
        writer.writeAttribute(u"type"_s, type.mimeType);
        writer.writeTextElement(u"comment"_s, type.comment);
        writer.writeStartElement(u"comment"_s);
        // An attribute can be written only while the start tag is still open, so it has to come
        // before the text.
        writer.writeAttribute(u"xml:lang"_s, u"el"_s);
        writer.writeCharacters(type.greekComment);
        writer.writeEndElement();
        // File managers show our files with the program's icon.
        writer.writeEmptyElement(u"icon"_s);
        // The same name as the zyr.svg that RegisterFileType puts into the icon theme; the two
        // must change together.
        writer.writeAttribute(u"name"_s, u"zyr"_s);
        // Globs match without case unless told otherwise: *.QMX too.
        writer.writeEmptyElement(u"glob"_s);
        writer.writeAttribute(u"pattern"_s, u"*."_s + type.extension.toLower());
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

QByteArray desktopEntry(const QString &execProgram, const QStringList &mimeTypes)
{
    QString text = u"[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=ZYR\n"
                   "GenericName=Korvan Cube Viewer\n"
                   "GenericName[el]=Προβολή κύβων Korvan\n"
                   "Comment=View statistical cubes, browser reports, saved reports and print files\n"
                   "Comment[el]=Προβολή στατιστικών κύβων, αναφορών και αρχείων εκτύπωσης\n"_s;
    // execProgram goes in as it is, so it must already have been through desktopExecQuote. The
    // desktop replaces %f with the file to open, which is why it stands outside the quotes.
    text += u"Exec="_s + execProgram + u" %f\n"_s;
    text += u"Icon=zyr\n"
            "Terminal=false\n"
            "Categories=Office;Viewer;\n"_s;
    // join only puts semicolons between the types; the last one needs its own to end the list.
    text += u"MimeType="_s + mimeTypes.join(u';') + u";\n"_s;
    return text.toUtf8();
}

// Works in two layers. The first puts the program in quotes, sets a backslash before the
// characters special there, and doubles a percent sign, which would otherwise start a field code
// such as %f. The second escapes the result as a string value. So /opt/a$b becomes "/opt/a\$b" and
// then "/opt/a\\$b", quotes included.
QString desktopExecQuote(const QString &program)
{
    QString quoted = u"\""_s;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // The Exec value is a string value: its own escapes come on top.
    QString value;
    for (const QChar c : quoted) {
        if (c == u'\\')
            value += u"\\\\"_s;
        else if (c == u'\n')
            value += u"\\n"_s;
        else if (c == u'\t')
            value += u"\\t"_s;
        else if (c == u'\r')
            value += u"\\r"_s;
        else
            value += c;
    }
    return value;
}

// Takes off the layers of desktopExecQuote in reverse order: string escapes, then quotes, then
// doubled percent signs. Only the first word is returned, so arguments such as %f are dropped.
QString desktopExecProgram(const QString &execValue)
{
    // The string value's escapes first.
    QString exec;
    for (qsizetype i = 0; i < execValue.size(); ++i) {
        const QChar c = execValue[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == execValue.size()) {
            exec += c;
            continue;
        }
        // A pair that is no string escape, such as \$, keeps its backslash for the quoted word
        // below to resolve. An entry that escaped the dollar sign only once therefore gives the
        // same program.
        const QChar next = execValue[++i];
        if (next == u's')
            exec += u' ';
        else if (next == u'n')
            exec += u'\n';
        else if (next == u't')
            exec += u'\t';
        else if (next == u'r')
            exec += u'\r';
        else if (next == u'\\')
            exec += u'\\';
        else
            exec += QString(c) + next;
    }
    // Then the first word, quoted or bare.
    exec = exec.trimmed();
    QString program;
    if (exec.startsWith(u'"')) {
        qsizetype i = 1;
        // Runs to the first quote without a backslash before it, so spaces inside the quotes stay
        // part of the program's path. An escaped character is taken literally.
        for (; i < exec.size() && exec[i] != u'"'; ++i) {
            if (exec[i] == u'\\' && i + 1 < exec.size())
                ++i;
            program += exec[i];
        }
        if (i >= exec.size())
            return {}; // no closing quote: not a valid Exec line
    } else {
        // A bare program ends at the first white space: "viewer %f" gives "viewer".
        const qsizetype end = exec.indexOf(QRegularExpression(u"\\s"_s));
        program = end < 0 ? exec : exec.left(end);
    }
    return program.replace(u"%%"_s, u"%"_s);
}

QString GetOpenCommand(const QString &ExtensionKey)
{
    const QString mimeType = zyrMimeType(ExtensionKey);
    if (mimeType.isEmpty())
        return {};
    // All the default lists are tried before any desktop file that merely lists the type. An id
    // that leads to no program is passed over, so a default left by a removed program falls
    // through to the next candidate.
    for (const QString &list : mimeAppsLists()) {
        const TIniFile defaults = readDesktopFile(list);
        for (const QString &id : idList(defaults.readString(DefaultsSection, mimeType))) {
            const QString program = programOf(id);
            if (!program.isEmpty())
                return program;
        }
    }
    for (const QString &folder : applicationFolders()) {
        for (const QString &id : idsListing(folder, mimeType)) {
            const QString program = programOf(id);
            if (!program.isEmpty())
                return program;
        }
    }
    return {};
}

// An error from any of the writes ends the registration at that point, with the files written
// before it left in place. The default is set only after the desktop entry it names has been
// written.
void RegisterFileType(const QString &Extension, const QString &ExePath)
{
    const QString mimeType = zyrMimeType(Extension);
    if (mimeType.isEmpty())
        throw EZyrError(u"%1: not a file type of this program"_s.arg(Extension));
    QList<TZyrFileType> types;
    // Finds at least one row, because the MIME type came from this same table; first() below
    // depends on that.
    for (const TZyrFileType &type : zyrFileTypes())
        if (type.mimeType == mimeType)
            types.append(type);

    const QString data = xdg::dataHome();
    const QString packageName = u"zyr-"_s + types.first().extension.toLower() + u".xml"_s;
    writeFile(data + u"/mime/packages/"_s + packageName, mimePackageXml(types));

    // The types this user's desktop file opens already stay with it: the
    // cube registered first keeps opening after a live cube registers.
    const QString applications = data + u"/applications"_s;
    const QString desktopPath = applications + u'/' + desktopId();
    QStringList mimeTypes;
    // The type being registered is left out here and appended after the loop, so registering it
    // again does not list it twice. With the cube already there, adding the live cube gives the
    // cube's type and then the live cube's.
    for (const QString &known :
        idList(readDesktopFile(desktopPath).readString(DesktopEntrySection, u"MimeType"_s)))
        if (known != mimeType && !zyrMimeTypeExtension(known).isEmpty())
            mimeTypes.append(known);
    mimeTypes.append(mimeType);
    writeFile(desktopPath, desktopEntry(desktopExecQuote(ExePath), mimeTypes));

    QFile icon(u":/settings/icons/zyr.svg"_s);
    // An icon that cannot be opened is skipped, and the registration goes on without it.
    if (icon.open(QIODevice::ReadOnly))
        writeFile(data + u"/icons/hicolor/scalable/apps/zyr.svg"_s, icon.readAll());

    // The default, with the user's other lines kept. A list that cannot be
    // parsed is not overwritten.
    const QString listPath = xdg::configHome() + u"/mimeapps.list"_s;
    TIniFile list;
    // Loaded directly and not through readDesktopFile, which would turn an unreadable list into an
    // empty one and lose the user's lines on saving. Here the error from load leaves the function
    // before save is reached.
    if (QFileInfo::exists(listPath))
        list = TIniFile::load(listPath);
    list.writeString(DefaultsSection, mimeType, desktopId() + u';');
    list.save(listPath);

    // These come last because they build their caches from the files written above; the second one
    // makes the mimeinfo.cache that idsListing reads.
    runIfPresent(u"update-mime-database"_s, { data + u"/mime"_s });
    runIfPresent(u"update-desktop-database"_s, { applications });
}
