/*
 * Finds which desktop program opens a file and with what arguments, against desktop entries
 * written for the occasion. The fixture points the XDG variables at a temporary tree, the tests
 * write entries and mimeapps.list files into it, and desktopProgramFor then reads them back
 * through those variables. The variables belong to the whole process, so they are saved before a
 * test and restored after it. The steps of the selection test build on one another and must keep
 * their order.
 */
#include "platform/widgets/desktopopen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The freedesktop.org folders pointed at a scratch tree for one test, and
// put back afterwards.
class DesktopEntries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The old values are read before the first qputenv, or TearDown would restore the scratch
        // paths. A variable that was not set is kept as nullopt, which is different from one set
        // to an empty value.
        for (const char *name :
            { "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP" })
            saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv("XDG_DATA_HOME", root.filePath(u"home-data"_s).toUtf8());
        qputenv("XDG_DATA_DIRS", root.filePath(u"system-data"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath(u"home-config"_s).toUtf8());
        qputenv("XDG_CONFIG_DIRS", root.filePath(u"system-config"_s).toUtf8());
        // Two desktop names, separated by a colon. The first one, in lower case, gives the file
        // name test-mimeapps.list that a later step writes.
        qputenv("XDG_CURRENT_DESKTOP", "Test:Other");
        // A Greek name makes the path and URL comparisons cover characters outside ASCII.
        file = root.filePath(u"σημειώσεις.txt"_s);
        write(file, "κείμενο\n");
        // The entries say just "sh" and the program is expected back as this full path, so the
        // fixture stops here on a machine where sh cannot be found.
        sh = QStandardPaths::findExecutable(u"sh"_s);
        ASSERT_FALSE(sh.isEmpty());
    }
    void TearDown() override
    {
        // A variable that was unset has to be removed again: putting back an empty value would
        // leave it defined.
        for (const auto &[name, value] : saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

    // A failed assertion in here leaves this helper, not the test that called it. The QFile closes
    // when it goes out of scope, so the bytes are on disk before anything looks for them.
    void write(const QString &path, const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A desktop entry under the user's applications (or the system's).
    void entry(const QString &id, const QByteArray &body, bool system = false)
    {
        // The group header and the type are added here, so a body holds just the remaining keys.
        // An id with a slash ends up in a subfolder, which write() creates.
        write(root.filePath((system ? u"system-data/applications/"_s : u"home-data/applications/"_s) + id),
            "[Desktop Entry]\nType=Application\n" + body);
    }
    void mimeApps(const QString &where, const QByteArray &body) { write(root.filePath(where), body); }
    // No program gives an empty string, so a failed comparison prints the two ids side by side.
    QString chosen()
    {
        const auto program = desktopProgramFor(file, { u"text/plain"_s });
        return program ? program->desktopId : QString();
    }

    QTemporaryDir root;
    QString file;
    QString sh;
    std::map<std::string, std::optional<QByteArray>> saved;
};

// Which entry opens a text file, by the rules of the lists and entries.
TEST_F(DesktopEntries, TheDesktopsGraphicalProgramForTheType)
{
    // This entry and the next three all declare text/plain, but each has one reason to be refused:
    // a terminal program, a program that does not exist, Hidden, and a TryExec that does not
    // exist.
    entry(u"terminal-editor.desktop"_s, "Name=Vi\nExec=sh %f\nTerminal=true\nMimeType=text/plain;\n");
    entry(u"missing.desktop"_s, "Name=Gone\nExec=zyr-no-such-program %f\nMimeType=text/plain;\n");
    entry(u"hidden.desktop"_s, "Name=Hidden\nExec=sh %f\nHidden=true\nMimeType=text/plain;\n");
    entry(u"tryexec.desktop"_s, "Name=Try\nTryExec=zyr-no-such-program\nExec=sh %f\nMimeType=text/plain;\n");
    entry(u"b-editor.desktop"_s, "Name=Editor B\nExec=sh %f\nMimeType=text/plain;\n");
    // The system entry sorts before b-editor.desktop by name, so the first step can tell the
    // user's folder coming first from plain alphabetical order.
    entry(u"a-editor.desktop"_s, "Name=Editor A\nExec=sh %f\nMimeType=text/plain;\n", true);
    // The subfolder becomes part of the id with a dash: vendor/viewer.desktop is listed as
    // vendor-viewer.desktop. Without a MimeType line it can be chosen only through a list.
    entry(u"vendor/viewer.desktop"_s, "Name=Viewer\nExec=sh %u\n");
    entry(u"image.desktop"_s, "Name=Pictures\nExec=sh %f\nMimeType=image/png;\n");
    struct Step {
        const char *name;
        QString list; // where a mimeapps.list goes ("" none)
        QByteArray body;
        QString expected;
    };
    // The lists stay on disk from one step to the next. Steps two to four overwrite the same
    // home-config/mimeapps.list, while test-mimeapps.list from step five still exists in step six,
    // which is why b-editor.desktop wins there over the system list.
    const Step steps[] = {
        // No list: the entries that declare the type, the user's first.
        { "declared, the user's entries first", {}, {}, u"b-editor.desktop"_s },
        { "a removed association is passed over", u"home-config/mimeapps.list"_s,
            "[Removed Associations]\ntext/plain=b-editor.desktop;\n", u"a-editor.desktop"_s },
        { "an added association before the declared ones", u"home-config/mimeapps.list"_s,
            "[Added Associations]\ntext/plain=vendor-viewer.desktop;\n", u"vendor-viewer.desktop"_s },
        // Terminal, missing, hidden and untried programs are skipped.
        { "defaults skip what cannot serve", u"home-config/mimeapps.list"_s,
            "[Default Applications]\ntext/plain=terminal-editor.desktop;missing.desktop;hidden.desktop;"
            "tryexec.desktop;a-editor.desktop;\n",
            u"a-editor.desktop"_s },
        { "the current desktop's own list counts first", u"home-config/test-mimeapps.list"_s,
            "[Default Applications]\ntext/plain=b-editor.desktop\n", u"b-editor.desktop"_s },
        { "a system list counts after the user's", u"system-config/mimeapps.list"_s,
            "[Default Applications]\ntext/plain=vendor-viewer.desktop\n", u"b-editor.desktop"_s },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        if (!s.list.isEmpty())
            mimeApps(s.list, s.body);
        EXPECT_EQ(chosen(), s.expected);
    }

    // Only programs that run in a terminal: none.
    QDir(root.filePath(u"home-config"_s)).removeRecursively();
    // With this folder goes vendor/viewer.desktop, the entry that the remaining system-config list
    // names, so that list has nothing left to offer.
    QDir(root.filePath(u"home-data"_s)).removeRecursively();
    QDir(root.filePath(u"system-data"_s)).removeRecursively();
    entry(u"terminal-editor.desktop"_s, "Name=Vi\nExec=sh %f\nTerminal=true\nMimeType=text/plain;\n");
    EXPECT_FALSE(desktopProgramFor(file, { u"text/plain"_s }).has_value());
}

// How an entry's Exec becomes the program and its arguments.
TEST_F(DesktopEntries, ExecFieldCodesAndQuoting)
{
    struct Case {
        const char *name;
        QByteArray exec;
        QStringList arguments;
    };
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString url = QUrl::fromLocalFile(path).toString();
    // In the icon case %i adds no argument, since the entry has no Icon key, %c becomes the
    // entry's name and %% a single percent sign; none of them stands for the file, so the path is
    // added last. In the last case \s turns into a blank before the line is split, so a\sb gives
    // two arguments.
    const Case cases[] = {
        { "a file code", "sh %f", { path } },
        { "a URL code", "sh --new %U", { u"--new"_s, url } },
        { "no code: the file goes last", "sh -e", { u"-e"_s, path } },
        { "quotes group and escape", R"(sh "a b" "c\"d" %F)", { u"a b"_s, u"c\"d"_s, path } },
        { "icon dropped, name and %% kept", "sh %i %c 100%%", { u"Editor"_s, u"100%"_s, path } },
        { "a code inside an argument", "sh --file=%f", { u"--file="_s + path } },
        { "an escaped blank in the value separates", R"(sh a\sb)", { u"a"_s, u"b"_s, path } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same entry, so the one just written is the sole candidate.
        entry(u"editor.desktop"_s, "Name=Editor\nExec=" + c.exec + "\nMimeType=text/plain;\n");
        const auto program = desktopProgramFor(file, { u"text/plain"_s });
        ASSERT_TRUE(program.has_value());
        EXPECT_EQ(program->program, sh);
        EXPECT_EQ(program->name, u"Editor"_s);
        EXPECT_EQ(program->arguments, c.arguments);
    }
}

// Without a graphical session nothing is started, so the caller says where
// the file is instead.
TEST_F(DesktopEntries, NoGraphicalSessionOpensNothing)
{
    // By the rules tested above this entry would qualify, so the refusal has to come from the
    // missing session.
    entry(u"editor.desktop"_s, "Name=Editor\nExec=sh -c \"exit 1\" %f\nMimeType=text/plain;\n");
    // The test relies on being run with Qt's offscreen platform. On another one it stops here,
    // before openWithDesktopProgram could start a program.
    ASSERT_EQ(QGuiApplication::platformName(), u"offscreen"_s);
    EXPECT_FALSE(hasGraphicalDesktop());
    EXPECT_FALSE(openWithDesktopProgram(file));
}

// The types looked under: the file's own first, no archive or byte stream.
TEST(DesktopTypes, OwnTypeFirstWithoutArchiveOrByteStream)
{
    const struct {
        const char *file;
        const char *first;
    } cases[] = {
        { "a.txt", "text/plain" },
        { "a.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
        { "a.pdf", "application/pdf" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The test creates none of these files, so the types have to come from the names. An xlsx
        // file is a zip container, which makes it the case where application/zip could slip in as
        // a more general type.
        const QStringList types = desktopMimeTypes(QString::fromLatin1(c.file));
        ASSERT_FALSE(types.isEmpty());
        EXPECT_EQ(types.first(), QString::fromLatin1(c.first));
        EXPECT_FALSE(types.contains(u"application/zip"_s));
        EXPECT_FALSE(types.contains(u"application/octet-stream"_s));
    }
}

} // namespace
