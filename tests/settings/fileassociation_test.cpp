/*
 * Checks how a program path is written into and read out of a desktop entry, how file types are
 * registered and looked up through the XDG folders, and where the settings file is found. The
 * FileAssociationTest fixture points the XDG variables into one temporary folder. Its tests lay
 * down desktop files and lists there, call RegisterFileType or GetOpenCommand, and compare the
 * resulting bytes or program path. The settings file test sets up its own environment and changes
 * it step by step, so each of its checks depends on the ones before it.
 */
#include "platform/base/error.h"
#include "settings/fileassociation.h"
#include "settings/settingsfile.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as empty, so a missing file fails a comparison with expected
// text instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folders are made first because QFile::open creates a file but no folders. A failed
// ASSERT returns from this helper alone; the calling test goes on.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

TEST(DesktopExec, AProgramPathIsQuotedByTheDesktopEntryRulesAndReadBack)
{
    struct Case {
        QString path;
        QString exec; // as the .desktop file holds it
    };
    // Two layers of escaping add up here. Inside the quotes, a quote, dollar, backtick or
    // backslash gets a backslash, and the entry's string rules then double each backslash. So $ is
    // stored with two backslashes before it, and one backslash in the path becomes four. A percent
    // sign is doubled because a single one starts a field code such as %f.
    const Case cases[] = {
        { u"/usr/bin/zyr"_s, u"\"/usr/bin/zyr\""_s },
        { u"/home/user/My Programs/zyr"_s, u"\"/home/user/My Programs/zyr\""_s },
        { u"/opt/Εφαρμογές/zyr"_s, u"\"/opt/Εφαρμογές/zyr\""_s },
        { u"/opt/a\"b/zyr"_s, u"\"/opt/a\\\\\"b/zyr\""_s },
        { u"/opt/$HOME`x`/zyr"_s, u"\"/opt/\\\\$HOME\\\\`x\\\\`/zyr\""_s },
        { u"/opt/back\\slash/zyr"_s, u"\"/opt/back\\\\\\\\slash/zyr\""_s },
        { u"/opt/100%/zyr"_s, u"\"/opt/100%%/zyr\""_s },
        { u"/opt/semi;colon'quote/zyr"_s, u"\"/opt/semi;colon'quote/zyr\""_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(desktopExecQuote(c.path), c.exec);
        // The appended field code shows that reading stops at the closing quote, so the result is
        // the path without " %f".
        EXPECT_EQ(desktopExecProgram(c.exec + u" %f"_s), c.path);
    }
    // What other programs write: bare words, \s, missing closing quotes.
    EXPECT_EQ(desktopExecProgram(u"gnumeric %U"_s), u"gnumeric"_s);
    EXPECT_EQ(desktopExecProgram(u"  /usr/bin/x"_s), u"/usr/bin/x"_s);
    EXPECT_EQ(desktopExecProgram(u"/opt/a\\sb/x %f"_s), u"/opt/a"_s) << "\\s is a space: it ends the word";
    // A quoted word without its end gives no program at all, the same empty string as an empty
    // line, rather than a guess at where the path stops.
    EXPECT_EQ(desktopExecProgram(u"\"/opt/unclosed %f"_s), QString());
    EXPECT_EQ(desktopExecProgram(QString()), QString());
}

TEST(FileTypes, TheInstalledFilesAreTheOnesTheProgramWrites)
{
    const QString packaging = testsupport::sourceDir() + u"/packaging/"_s;
    // The packaged file is compared byte for byte with the generated text, so a change to
    // zyrFileTypes() or to the generator needs the file in packaging changed along with it.
    EXPECT_EQ(readAll(packaging + u"zyr.xml"_s), mimePackageXml(zyrFileTypes()));
    QStringList types;
    for (const TZyrFileType &type : zyrFileTypes())
        types.append(type.mimeType);
    // The types go into the entry in the order of zyrFileTypes(), so reordering that list changes
    // the packaged desktop file too.
    EXPECT_EQ(readAll(packaging + u"zyr.desktop"_s), desktopEntry(u"zyr"_s, types));
    EXPECT_EQ(types,
        (QStringList { u"application/x-zyr-cube"_s, u"application/x-zyr-browser-report"_s,
            u"application/x-zyr-saved-report"_s, u"application/x-zyr-print-file"_s,
            u"application/x-zyr-live-cube"_s }));
    // Case and the leading dot do not matter: ".qmx", ".QMC" and "PRT" are all found. An extension
    // that is not the program's own gives an empty string.
    EXPECT_EQ(zyrMimeType(u".qmx"_s), u"application/x-zyr-cube"_s);
    EXPECT_EQ(zyrMimeType(u".QMC"_s), u"application/x-zyr-live-cube"_s);
    EXPECT_EQ(zyrMimeType(u"PRT"_s), u"application/x-zyr-print-file"_s);
    EXPECT_EQ(zyrMimeType(u".doc"_s), QString());
}

// The desktop's folders, all in a temporary folder: the user's config and
// data, and one system folder of each.
class FileAssociationTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.set("XDG_CONFIG_HOME", path(u"config"_s));
        env.set("XDG_DATA_HOME", path(u"data"_s));
        env.set("XDG_CONFIG_DIRS", path(u"etc/xdg"_s));
        env.set("XDG_DATA_DIRS", path(u"usr/share"_s));
        // Under the MIME applications standard this variable selects desktop-specific lists that
        // go before mimeapps.list. Left set, the desktop running the tests could change which
        // files are looked up.
        env.unset("XDG_CURRENT_DESKTOP");
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    // Writes a minimal entry into the system's applications folder and returns its path. The exec
    // and mimeTypes bytes go in as they are, so the caller does the quoting and the closing
    // semicolon; extra is appended to the same group and has to be whole lines.
    QString systemDesktop(
        const QString &id, const QByteArray &exec, const QByteArray &mimeTypes, const QByteArray &extra = {})
    {
        const QString file = path(u"usr/share/applications/"_s + id);
        writeText(file,
            "[Desktop Entry]\nType=Application\nName=X\nExec=" + exec + "\nMimeType=" + mimeTypes + "\n"
                + extra);
        return file;
    }

    // Declared before env, so it is destroyed after it: the folder still exists while the
    // environment holder is taken down.
    QTemporaryDir dir;
    TScopedEnvironment env;
};

TEST_F(FileAssociationTest, RegisteringWritesTheUsersFilesAndIsFoundThen)
{
    EXPECT_EQ(GetOpenCommand(u".QMX"_s), QString());
    // The user's own defaults stay.
    writeText(path(u"config/mimeapps.list"_s),
        "[Default Applications]\ntext/plain=gedit.desktop;\n\n[Added "
        "Associations]\nimage/png=eog.desktop;\n");
    const QString exe = u"/home/user/My Programs/zyr"_s;
    RegisterFileType(u"QMX"_s, exe);

    const QByteArray desktop = readAll(path(u"data/applications/zyr.desktop"_s));
    // The path holds a space and so has to be quoted. The newlines in the pattern pin the whole
    // line, so nothing may stand before or after it.
    EXPECT_TRUE(desktop.contains("\nExec=\"/home/user/My Programs/zyr\" %f\n")) << desktop.constData();
    EXPECT_TRUE(desktop.contains("\nMimeType=application/x-zyr-cube;\n")) << desktop.constData();
    // RegisterFileType was given "QMX", yet the package's file name and its glob are in lower
    // case.
    const QByteArray xml = readAll(path(u"data/mime/packages/zyr-qmx.xml"_s));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.qmx\"/>")) << xml.constData();
    EXPECT_TRUE(xml.contains(u"Στατιστικός κύβος"_s.toUtf8())) << xml.constData();
    EXPECT_TRUE(xml.contains("<comment>Statistical cube</comment>")) << xml.constData();
    EXPECT_FALSE(xml.contains("x-zyr-browser-report"));
    // QFileInfo reports size 0 for a missing file, so this covers both a missing and an empty
    // icon.
    EXPECT_TRUE(QFileInfo(path(u"data/icons/hicolor/scalable/apps/zyr.svg"_s)).size() > 0);
    // The new default goes at the end of its own section, before the blank line, and the user's
    // other lines stay byte for byte.
    EXPECT_EQ(readAll(path(u"config/mimeapps.list"_s)),
        QByteArray(
            "[Default Applications]\ntext/plain=gedit.desktop;\napplication/x-zyr-cube=zyr.desktop;\n\n"
            "[Added Associations]\nimage/png=eog.desktop;\n"));

    // The lookup undoes what registration wrote: the quotes and %f are gone and the plain path
    // comes back.
    EXPECT_EQ(GetOpenCommand(u".QMX"_s), exe);
    EXPECT_EQ(GetOpenCommand(u".qmx"_s), exe);
    EXPECT_EQ(GetOpenCommand(u".PBW"_s), QString()) << "only the cube type was registered";

    // A live cube registered later joins the cube in the same desktop file.
    RegisterFileType(u"QMC"_s, exe);
    // The second registration has to merge with the desktop file of the first; writing it afresh
    // would drop the cube type and break the last check below.
    const QByteArray both = readAll(path(u"data/applications/zyr.desktop"_s));
    EXPECT_TRUE(both.contains("\nMimeType=application/x-zyr-cube;application/x-zyr-live-cube;\n"))
        << both.constData();
    // Unlike the shared desktop file, the MIME package is one file for each extension.
    EXPECT_TRUE(readAll(path(u"data/mime/packages/zyr-qmc.xml"_s)).contains("<glob pattern=\"*.qmc\"/>"));
    EXPECT_EQ(GetOpenCommand(u".qmc"_s), exe);
    EXPECT_EQ(GetOpenCommand(u".qmx"_s), exe);
}

TEST_F(FileAssociationTest, AnInstalledProgramCountsAsRegistered)
{
    struct Case {
        const char *name;
        // Takes the fixture as a parameter, so the lambdas in the table need no capture; it runs
        // after the folders have been cleared.
        std::function<void(FileAssociationTest &)> arrange;
        QString expected;
    };
    const Case cases[] = {
        { "nothing installed", [](FileAssociationTest &) {}, QString() },
        { "a desktop file listing the type",
            [](FileAssociationTest &t) {
                t.systemDesktop(u"zyr.desktop"_s, "zyr %f", "application/x-zyr-cube;");
            },
            u"zyr"_s },
        { "listed in the cache only",
            [](FileAssociationTest &t) {
                // The entry itself lists only text/plain, so the cache alone leads to it. Its
                // quoted path with a space comes back unquoted.
                t.systemDesktop(u"other.desktop"_s, "\"/opt/other viewer/bin/ov\" %F", "text/plain;");
                writeText(t.path(u"usr/share/applications/mimeinfo.cache"_s),
                    "[MIME Cache]\napplication/x-zyr-cube=other.desktop;\n");
            },
            u"/opt/other viewer/bin/ov"_s },
        { "a hidden desktop file",
            [](FileAssociationTest &t) {
                // Hidden=true means the entry counts as deleted, although it lists the type.
                t.systemDesktop(u"zyr.desktop"_s, "zyr %f", "application/x-zyr-cube;", "Hidden=true\n");
            },
            QString() },
        { "another type only",
            [](FileAssociationTest &t) {
                // The listed type begins with the wanted one, so a prefix or substring match would
                // wrongly find it; whole list items have to be compared.
                t.systemDesktop(u"zyr.desktop"_s, "zyr %f", "application/x-zyr-cube-not;");
            },
            QString() },
        { "a default in the system's mimeapps.list before a listing",
            [](FileAssociationTest &t) {
                // a.desktop lists the type, but the default list goes first. There missing.desktop
                // has no file and is passed over, and b.desktop is taken although it does not list
                // the type itself.
                t.systemDesktop(u"a.desktop"_s, "/usr/bin/a", "application/x-zyr-cube;");
                t.systemDesktop(u"b.desktop"_s, "/usr/bin/b", "text/plain;");
                writeText(t.path(u"etc/xdg/mimeapps.list"_s),
                    "[Default Applications]\napplication/x-zyr-cube=missing.desktop;b.desktop;\n");
            },
            u"/usr/bin/b"_s },
        { "a default naming nothing installed",
            [](FileAssociationTest &t) {
                writeText(t.path(u"config/mimeapps.list"_s),
                    "[Default Applications]\napplication/x-zyr-cube=gone.desktop;\n");
            },
            QString() },
        { "a damaged desktop file",
            [](FileAssociationTest &t) {
                // Bytes that are neither valid UTF-8 nor a desktop entry are passed over without
                // an exception.
                writeText(t.path(u"usr/share/applications/bad.desktop"_s), "\xff\xfe garbage");
            },
            QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each case has to start by removing what the one
        // before it wrote. The cases write under these three folders only.
        QDir(path(u"usr"_s)).removeRecursively();
        QDir(path(u"etc"_s)).removeRecursively();
        QDir(path(u"config"_s)).removeRecursively();
        c.arrange(*this);
        EXPECT_EQ(GetOpenCommand(u".QMX"_s), c.expected);
    }
}

TEST_F(FileAssociationTest, AFailedRegistrationIsAnErrorAndLeavesAnUnreadableListAlone)
{
    // The data folder is a file: nothing can be made under it.
    writeText(path(u"data"_s), "not a folder");
    EXPECT_THROW(RegisterFileType(u"QMX"_s, u"/usr/bin/zyr"_s), EZyrError);
    // With the obstacle gone, the next failure can come from the damaged list instead of the data
    // folder.
    QFile::remove(path(u"data"_s));

    const QByteArray damaged = "[Default Applications]\nthis line is no entry\n";
    writeText(path(u"config/mimeapps.list"_s), damaged);
    EXPECT_THROW(RegisterFileType(u"QMX"_s, u"/usr/bin/zyr"_s), EZyrError);
    // A list that cannot be read must not be rewritten, since the user's entries in it would be
    // lost.
    EXPECT_EQ(readAll(path(u"config/mimeapps.list"_s)), damaged);
    EXPECT_THROW(RegisterFileType(u"DOC"_s, u"/usr/bin/zyr"_s), EZyrError);
}

TEST(SettingsFile, LivesWhereTheRulesSay)
{
    QTemporaryDir dir;
    TScopedEnvironment env;
    env.set("XDG_CONFIG_HOME", dir.filePath(u"config"_s));
    const QString exeFolder = dir.filePath(u"bin"_s);
    QDir().mkpath(exeFolder);
    const QString portable = exeFolder + u"/ZYR.QDS"_s;
    const QString perUser = dir.filePath(u"config/zyr/ZYR.QDS"_s);

    env.unset("ZYR_SETTINGS_FILE");
    EXPECT_EQ(settingsFilePath(exeFolder), perUser) << "no copy beside the program";
    writeText(portable, "[GENERAL]\nTHEME=2\n");
    EXPECT_EQ(settingsFilePath(exeFolder), portable) << "a portable copy";
    // Without write permission the portable copy could be read but not saved to, so the choice
    // falls back to the per-user path.
    QFile::setPermissions(portable, QFileDevice::ReadOwner);
    if (!QFileInfo(portable).isWritable()) { // root writes anyway
        EXPECT_EQ(settingsFilePath(exeFolder), perUser) << "a copy that cannot be rewritten";
    }
    // The copy is made writable again so that the variable has to win over a portable file that
    // would otherwise be chosen. The file it names does not exist, and the path is still returned.
    QFile::setPermissions(portable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    env.set("ZYR_SETTINGS_FILE", dir.filePath(u"elsewhere/my.ini"_s));
    EXPECT_EQ(settingsFilePath(exeFolder), dir.filePath(u"elsewhere/my.ini"_s)) << "the variable wins";
    // The variable and the portable copy are both taken away below, which leaves XDG_CONFIG_HOME
    // to decide. The XDG rules ask for absolute paths, so this value is ignored.
    env.set("XDG_CONFIG_HOME", u"relative/path"_s);
    env.unset("ZYR_SETTINGS_FILE");
    QFile::remove(portable);
    EXPECT_EQ(settingsFilePath(exeFolder), QDir::homePath() + u"/.config/zyr/ZYR.QDS"_s)
        << "a relative XDG_CONFIG_HOME counts as unset";
}

} // namespace
