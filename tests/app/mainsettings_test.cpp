/*
 * Covers what the main window remembers between runs: theme, language, recent files and new-cube
 * sources in one settings file, and also dropped files and the registration of the cube type. A
 * test typically writes the settings file, calls restart() to build a window that reads it, acts,
 * and closes the window, which writes the file back. restart() alone stores nothing, so a test
 * that wants its changes kept must close or exit first. The fixture turns the XDG folders to the
 * test's own folder, so registrations end up there.
 */
#include "app/app_fixture.h"
#include "app/cubedocument.h"
#include "cubedoc_fixture.h"
#include "settings/fileassociation.h"

#include "platform/widgets/theme.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one. The case
// without a settings file relies on that.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window's memory: the settings file (ZYR_SETTINGS_FILE, set by
// the test main), the recent entries, drops and the cube type's
// association (the XDG folders point into the test's folder).
class MainSettingsTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp() runs, so that whatever it creates already sees the
        // redirected folders.
        env.set("XDG_CONFIG_HOME", dir.filePath(u"config"_s));
        env.set("XDG_DATA_HOME", dir.filePath(u"data"_s));
        env.set("XDG_CONFIG_DIRS", dir.filePath(u"etc/xdg"_s));
        env.set("XDG_DATA_DIRS", dir.filePath(u"usr/share"_s));
        MainFormTest::SetUp();
    }
    static QString settingsFile() { return qEnvironmentVariable("ZYR_SETTINGS_FILE"); }
    void writeSettings(const QByteArray &text)
    {
        // Opening with WriteOnly empties an existing file first, so text becomes the whole
        // content. The file is closed when the function ends and can be read by a new window at
        // once.
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A new main window, as the next start of the program.
    void restart()
    {
        // The old window is destroyed without being closed, and that writes no settings. A file
        // prepared before restart() therefore reaches the new window unchanged.
        form.reset();
        settle();
        // The theme belongs to the program and not to the window. Put back to 1 here, any other
        // theme after the start can only have come from the settings file.
        SetCurrentTheme(1);
        form = std::make_unique<TMainFRM>();
        form->show();
        settle();
    }
    // Chooses a file in the open dialog.
    void choose(const QString &path)
    {
        // Goes through the dialog on purpose: files chosen there enter the recent list, which a
        // direct OpenDocument or a drop does not show.
        dialogs->fileNames = { path };
        form->mnOpen()->trigger();
    }
    QString file(const QString &name) { return cubeFile(name); }
    // The file menu's items as captions; "-" for a separator.
    QStringList menu() const
    {
        QStringList items;
        for (const QAction *a : form->ppMenu()->actions())
            items.append(a->isSeparator() ? u"-"_s : a->text());
        return items;
    }
    QStringList shortcuts() const
    {
        // An item without a shortcut adds an empty string, so the list keeps the same positions as
        // the recent items. PortableText keeps "Ctrl" the same in every language.
        QStringList keys;
        for (const QAction *a : form->recentItems())
            keys.append(a->shortcut().toString(QKeySequence::PortableText));
        return keys;
    }

    TScopedEnvironment env;
};

TEST_F(MainSettingsTest, RecentEntriesAsTheFileMenuShowsThem)
{
    // Captions are taken from the window itself, so the test checks the order of the menu and not
    // the wording.
    const QString newCube = form->mnNewCube()->text();
    const QString open = form->mnOpen()->text();
    const QString exit = form->mnExit()->text();
    const QString language = form->ppLanguage()->title();
    EXPECT_EQ(menu(), (QStringList { newCube, open, u"-"_s, language, exit })) << "no entries: five items";

    const QString a = file(u"a.qmx"_s);
    const QString b = file(u"b&c.qmx"_s);
    choose(a);
    choose(b);
    // Qt reads a single & in a menu text as the mark of an access key, so the caption doubles it.
    // recentEntries() below keeps the path as it is.
    EXPECT_EQ(menu(),
        (QStringList {
            newCube, open, u"-"_s, QString(b).replace(u"&"_s, u"&&"_s), a, u"-"_s, language, exit }));
    EXPECT_EQ(form->recentEntries(), (QStringList { b, a }));
    EXPECT_EQ(shortcuts(), (QStringList { u"Ctrl+1"_s, u"Ctrl+2"_s }));
    // The window holds them: the shortcuts work with the menu shut.
    for (QAction *item : form->recentItems())
        EXPECT_TRUE(form->actions().contains(item));
}

TEST_F(MainSettingsTest, TheDialogKeepsFiveEntriesNewestFirstDuplicatesAndFailuresIncluded)
{
    QStringList chosen;
    // Prepending builds the expected order, f6 down to f1. The first five of these, f6 to f2, must
    // remain, and f1 is the one dropped.
    for (int i = 1; i <= 6; ++i) {
        chosen.prepend(file(u"f%1.qmx"_s.arg(i)));
        choose(chosen.first());
    }
    EXPECT_EQ(form->recentEntries(), chosen.mid(0, 5)) << "the sixth pushed out the oldest";
    EXPECT_EQ(shortcuts(), (QStringList { u"Ctrl+1"_s, u"Ctrl+2"_s, u"Ctrl+3"_s, u"Ctrl+4"_s, u"Ctrl+5"_s }));
    // Five fixed items, five entries and the second separator make 11.
    EXPECT_EQ(form->ppMenu()->actions().size(), 11);

    // The same file twice: two entries.
    choose(chosen.first());
    EXPECT_EQ(form->recentEntries().mid(0, 2), (QStringList { chosen.first(), chosen.first() }));

    // Failures still head the list: an unreadable cube, a browser report
    // that cannot open, and a name that only beeps.
    const QString junk = junkFile(u"junk.qmx"_s);
    choose(junk);
    EXPECT_EQ(form->recentEntries().first(), junk);
    const QString report = junkFile(u"bad.pbw"_s);
    choose(report);
    EXPECT_EQ(form->recentEntries().first(), report);
    const QString text = junkFile(u"notes.txt"_s);
    choose(text);
    EXPECT_EQ(form->recentEntries().first(), text);
    EXPECT_EQ(form->recentEntries().size(), 5);
    EXPECT_EQ(dialogs->beeps, 1);
    EXPECT_EQ(dialogs->messages.size(), 3)
        << "the cube's message, the report's error, the extensions that open";

    // Cancelled or missing: nothing.
    dialogs->fileNames.clear();
    // An empty list of names cancels the dialog. The next choice names a file that was never
    // written, and neither may enter the list.
    form->mnOpen()->trigger();
    choose(dir.filePath(u"never.qmx"_s));
    EXPECT_EQ(form->recentEntries().first(), text);
}

TEST_F(MainSettingsTest, AnEntryOpensItsFileAndStaysWhereItIs)
{
    const QString a = file(u"a.qmx"_s);
    const QString b = file(u"b.qmx"_s);
    choose(a);
    choose(b);
    form->CloseDocument();
    // Ctrl+2 with the menu shut.
    form->activateWindow();
    // b was chosen last and is entry 1, so Ctrl+2 stands for a. The window was activated first
    // because Qt matches such shortcuts against the active window.
    QTest::keyClick(form.get(), Qt::Key_2, Qt::ControlModifier);
    ASSERT_NE(cubeDocument(), nullptr);
    EXPECT_EQ(cubeDocument()->FileName(), a);
    EXPECT_EQ(form->recentEntries(), (QStringList { b, a })) << "not moved";

    // A deleted file's entry does nothing and stays.
    form->CloseDocument();
    QFile::remove(b);
    // The first entry is b, whose file was just deleted. The trigger must pass without opening or
    // reporting anything.
    form->recentItems().first()->trigger();
    EXPECT_EQ(cubeDocument(), nullptr);
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_EQ(form->recentEntries(), (QStringList { b, a }));
}

// The warnings about the settings file, caught for the test (Qt's own
// warnings of the offscreen platform pass).
QStringList caughtWarnings;
// A Qt message handler is a plain function and cannot capture anything, so it collects into a
// variable outside the test. Only warnings that mention the settings file's path are recorded.
void catchWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && text.contains(qEnvironmentVariable("ZYR_SETTINGS_FILE")))
        caughtWarnings.append(text);
}

// Takes each file through a start and an exit with nothing changed in between, and compares the
// state after loading, the warning, the untouched file, the rewritten file and the backup.
TEST_F(MainSettingsTest, SettingsOfEveryKindAtStartAndAtExit)
{
    struct Case {
        const char *name;
        QByteArray file; // empty: none
        int theme;
        QStringList entries;
        QByteArray written; // after a close with nothing changed
        QString warning; // contained in the one warning at the start; empty: none
    };
    const Case cases[] = {
        { "no settings file", {}, 1, {}, "[GENERAL]\nTHEME=1\n", {} },
        { "theme and two entries", "[GENERAL]\nTHEME=3\n[LASTCHOICES]\nITEM1=/b.qmx\nITEM2=/a.qmx\n", 3,
            { u"/b.qmx"_s, u"/a.qmx"_s }, "[GENERAL]\nTHEME=3\n[LASTCHOICES]\nITEM1=/b.qmx\nITEM2=/a.qmx\n",
            {} },
        { "a theme of 9", "[GENERAL]\nTHEME=9\n", 1, {}, "[GENERAL]\nTHEME=1\n", {} },
        { "a theme that is no number", "[GENERAL]\nTHEME=green\n", 1, {}, "[GENERAL]\nTHEME=1\n", {} },
        { "keys in file order, renumbered at exit",
            "[LASTCHOICES]\nITEM10=/ten.qmx\nITEM2=/two, with; commas.qmx\nITEM1=C:\\old\\one.qmx\n", 1,
            { u"/ten.qmx"_s, u"/two, with; commas.qmx"_s, u"C:\\old\\one.qmx"_s },
            "[LASTCHOICES]\nITEM1=/ten.qmx\nITEM2=/two, with; commas.qmx\nITEM3=C:\\old\\one.qmx\n"
            "[GENERAL]\nTHEME=1\n",
            {} },
        { "other sections stay, an empty list goes",
            "; mine\n[OTHER]\nK=V\n[LASTCHOICES]\n[GENERAL]\nTHEME=2\n", 2, {},
            "; mine\n[OTHER]\nK=V\n[GENERAL]\nTHEME=2\n", {} },
        // What cannot be read is skipped, the rest counts and stays.
        { "a line without =", "[GENERAL]\nTHEME=3\ngarbage line\n[LASTCHOICES]\nITEM1=/a.qmx\n[MINE]\nX=1\n",
            3, { u"/a.qmx"_s }, "[GENERAL]\nTHEME=3\n[LASTCHOICES]\nITEM1=/a.qmx\n[MINE]\nX=1\n",
            u"line 3 cannot"_s },
        { "a malformed section header", "[OTHER\nK=V\n[GENERAL]\nTHEME=4\n[LASTCHOICES\n= no key\n", 4, {},
            "K=V\n[GENERAL]\nTHEME=4\n", u"lines 1, 5, 6 cannot be read and are skipped"_s },
        // The older program's file: code page 1253, written back in UTF-8.
        { "Greek paths in code page 1253",
            "[GENERAL]\r\nTHEME=2\r\n[LASTCHOICES]\r\nITEM1=C:"
            "\\\xc5\xf1\xe3\xe1\xf3\xdf\xe5\xf2\\\xea\xfd\xe2\xef\xf2.qmx\r\n",
            2, { u"C:\\Εργασίες\\κύβος.qmx"_s },
            "[GENERAL]\nTHEME=2\n[LASTCHOICES]\nITEM1=C:\\Εργασίες\\κύβος.qmx\n", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both files must go before a case starts. A backup left by the case before would make the
        // check for the .bak file wrong.
        QFile::remove(settingsFile());
        QFile::remove(settingsFile() + u".bak"_s);
        if (!c.file.isEmpty())
            writeSettings(c.file);
        caughtWarnings.clear();
        // Installed only around the start, and again around the close, so that each list of
        // warnings belongs to one of the two steps.
        const QtMessageHandler previous = qInstallMessageHandler(catchWarning);
        restart();
        qInstallMessageHandler(previous);
        EXPECT_EQ(CurrentTheme(), c.theme);
        EXPECT_EQ(form->recentEntries(), c.entries);
        EXPECT_EQ(form->settingsPath(), settingsFile());
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(caughtWarnings.isEmpty()) << caughtWarnings.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(caughtWarnings.size(), 1) << caughtWarnings.join(u'\n').toStdString();
            EXPECT_TRUE(caughtWarnings[0].startsWith(settingsFile())) << caughtWarnings[0].toStdString();
            EXPECT_TRUE(caughtWarnings[0].contains(c.warning)) << caughtWarnings[0].toStdString();
        }
        // Read at start, the file is left as it was (a crash loses nothing).
        EXPECT_EQ(readAll(settingsFile()), c.file);
        caughtWarnings.clear();
        qInstallMessageHandler(catchWarning);
        form->close();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(caughtWarnings.isEmpty()) << "warned once, at the start";
        EXPECT_EQ(readAll(settingsFile()), c.written);
        // A file not read whole is kept as it was before it is rewritten.
        const bool whole = c.warning.isEmpty() && QString::fromUtf8(c.file).toUtf8() == c.file;
        EXPECT_EQ(QFile::exists(settingsFile() + u".bak"_s), !whole);
        if (!whole) {
            EXPECT_EQ(readAll(settingsFile() + u".bak"_s), c.file);
        }
    }
    QFile::remove(settingsFile() + u".bak"_s);
}

// The limit of five is not applied when loading. With 11 entries loaded, a choice adds one at the
// front and removes one, so the count stays at 11.
TEST_F(MainSettingsTest, MoreThanFiveLoadedEntriesStayAndLoseOneEntryPerChoice)
{
    QByteArray text = "[LASTCHOICES]\n";
    QStringList loaded;
    for (int i = 1; i <= 11; ++i) {
        loaded.append(u"/files/%1.qmx"_s.arg(i));
        text += QStringLiteral("ITEM%1=%2\n").arg(i).arg(loaded.last()).toUtf8();
    }
    writeSettings(text);
    restart();
    EXPECT_EQ(form->recentEntries(), loaded);
    const QStringList keys = shortcuts();
    EXPECT_EQ(keys.first(), u"Ctrl+1"_s);
    EXPECT_EQ(keys.at(8), u"Ctrl+9"_s);
    // Digits stop at Ctrl+9, so the tenth and eleventh entries are there without a shortcut.
    EXPECT_EQ(keys.at(9), QString()) << "no digit beyond 9";
    EXPECT_EQ(keys.at(10), QString());

    const QString chosen = file(u"new.qmx"_s);
    choose(chosen);
    // The new file moves the loaded ones down by one, so index 5 is /files/5.qmx. Before the
    // choice it stood at menu position 7: entries begin at 3, after two items and a separator, and
    // it was the fifth.
    QStringList expected = QStringList { chosen } + loaded;
    expected.removeAt(5); // menu position 7
    EXPECT_EQ(form->recentEntries(), expected);
    EXPECT_EQ(form->recentEntries().size(), 11);
}

TEST_F(MainSettingsTest, ThemeAndThreeFilesComeBackAtTheNextStart)
{
    form->ppColor()->actions().at(2)->trigger(); // AegeanBlue
    QStringList files;
    for (const char *name : { "a.qmx", "b.qmx", "c.qmx" }) {
        files.prepend(file(QLatin1String(name)));
        choose(files.first());
    }
    // Exit closes the window, and that is what writes the settings. With restart() alone the theme
    // and the files would be lost.
    form->mnExit()->trigger();
    restart();
    EXPECT_EQ(CurrentTheme(), 3);
    EXPECT_EQ(form->recentEntries(), files);
    EXPECT_EQ(shortcuts(), (QStringList { u"Ctrl+1"_s, u"Ctrl+2"_s, u"Ctrl+3"_s }));
}

TEST_F(MainSettingsTest, ASettingsFileThatCannotBeWrittenIsReportedAtExit)
{
    // A folder where the file should be.
    QFile::remove(settingsFile());
    // mkpath() creates a folder under the settings file's own name, so opening that path for
    // writing must fail.
    ASSERT_TRUE(QDir().mkpath(settingsFile()));
    form->close();
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages.first().text.contains(settingsFile()));
    // The path comes from the environment and is not in this test's own folder by construction, so
    // the folder is removed to let later tests write a file there.
    QDir(settingsFile()).removeRecursively();
}

TEST_F(MainSettingsTest, TheLanguageChosenIsKeptForTheNextStart)
{
    // The ticks are brought up to date when the menu is about to show, so the signal is sent
    // before they are read.
    const auto checked = [this] {
        Q_EMIT form->ppLanguage()->aboutToShow();
        QStringList on;
        for (const QAction *item : form->ppLanguage()->actions())
            if (item->isChecked())
                on << item->text();
        return on;
    };
    writeSettings("[GENERAL]\nTHEME=2\n");
    restart();
    EXPECT_EQ(form->languageSetting(), QString()) << "no choice yet: the locale decides";
    EXPECT_EQ(checked(), QStringList { u"Ελληνικά"_s }) << "the language running";
    // The menu says when a choice counts, in both languages.
    const QAction *note = form->ppLanguage()->actions().last();
    EXPECT_FALSE(note->isEnabled());
    EXPECT_TRUE(note->text().contains(u"επόμενη εκκίνηση"_s) && note->text().contains(u"next start"_s));

    form->ppLanguage()->actions().at(1)->trigger(); // English
    // The tick moves to the choice at once, although the note in the menu says that the language
    // itself changes at the next start.
    EXPECT_EQ(checked(), QStringList { u"English"_s });
    form->close();
    // The language joins the existing section after THEME. While no choice had been made, no
    // LANGUAGE line was there.
    EXPECT_EQ(readAll(settingsFile()), "[GENERAL]\nTHEME=2\nLANGUAGE=en\n");
    restart();
    EXPECT_EQ(form->languageSetting(), u"en"_s);
    EXPECT_EQ(checked(), QStringList { u"English"_s });
    form->ppLanguage()->actions().at(0)->trigger();
    form->close();
    EXPECT_EQ(readAll(settingsFile()), "[GENERAL]\nTHEME=2\nLANGUAGE=el\n");

    // A value that is no language counts as no choice and stays as it is.
    writeSettings("[GENERAL]\nTHEME=2\nLANGUAGE=fr\n");
    restart();
    // An unknown code reads as an empty setting, the same as no choice, but the line in the file
    // must survive the exit unchanged.
    EXPECT_EQ(form->languageSetting(), QString());
    form->close();
    EXPECT_EQ(readAll(settingsFile()), "[GENERAL]\nTHEME=2\nLANGUAGE=fr\n");
}

// A drop from the file manager, sent as the desktop sends it.
void drop(QWidget *target, QMimeData *data)
{
    const QPoint at = target->rect().center();
    // The enter event goes first, as in a real drag, where the target decides there whether it
    // takes the data. Both events only refer to data, which stays the caller's and must live until
    // this function returns.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

TEST_F(MainSettingsTest, ADropOpensTheFirstLocalFileAfterItHasReturned)
{
    EXPECT_TRUE(form->acceptDrops());
    const QString first = file(u"first.qmx"_s);
    QMimeData files;
    // The remote address stands first on purpose: it has to be passed over, so that the second
    // item, the first local file, is the one opened.
    files.setUrls({ QUrl(u"https://example.org/remote.qmx"_s), QUrl::fromLocalFile(first),
        QUrl::fromLocalFile(file(u"second.qmx"_s)), QUrl::fromLocalFile(file(u"third.qmx"_s)) });
    drop(form.get(), &files);
    EXPECT_EQ(cubeDocument(), nullptr) << "not inside the drop";
    settle();
    ASSERT_NE(cubeDocument(), nullptr);
    EXPECT_EQ(cubeDocument()->FileName(), first);
    EXPECT_TRUE(form->recentEntries().isEmpty()) << "a dropped file is no recent entry";

    // Text, or only remote files: nothing.
    form->CloseDocument();
    QMimeData text;
    // The text is the path of a file that exists, which shows that only URLs count and not text
    // that happens to name a file.
    text.setText(first);
    drop(form.get(), &text);
    QMimeData remote;
    remote.setUrls({ QUrl(u"https://example.org/remote.qmx"_s) });
    drop(form.get(), &remote);
    settle();
    EXPECT_EQ(cubeDocument(), nullptr);
    EXPECT_EQ(dialogs->beeps, 0);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(MainSettingsTest, TheCubeTypeIsRegisteredOnceAndThenLeftAlone)
{
    // These two paths follow from the XDG_DATA_HOME and XDG_CONFIG_HOME values set in SetUp().
    const QString desktop = dir.filePath(u"data/applications/zyr.desktop"_s);
    const QString list = dir.filePath(u"config/mimeapps.list"_s);
    form->OpenDocument(file(u"a.qmx"_s));
    ASSERT_NE(cubeDocument(), nullptr);
    // Asked with the extension in capitals, so the lookup must not depend on case.
    EXPECT_EQ(GetOpenCommand(u".QMX"_s), QCoreApplication::applicationFilePath());
    ASSERT_TRUE(QFileInfo::exists(desktop));

    // Registered now: the next open writes nothing (a changed file stays).
    QFile::remove(list);
    {
        // The braces close the file before it is read again below, so that the added line is
        // certain to be on disk.
        QFile f(desktop);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("X-Marked=yes\n");
    }
    const QByteArray marked = readAll(desktop);
    form->OpenDocument(file(u"b.qmx"_s));
    ASSERT_NE(cubeDocument(), nullptr);
    // The extra line would be lost if the desktop file were written anew, and the deleted list
    // would reappear. Neither happening proves that the second open wrote nothing.
    EXPECT_EQ(readAll(desktop), marked);
    EXPECT_FALSE(QFileInfo::exists(list));

    // Nothing is registered for a cube that fails to open.
    QDir(dir.filePath(u"data"_s)).removeRecursively();
    // With the data folder gone the type is no longer registered, so a successful open would write
    // the desktop file again. The refused one must not.
    form->OpenDocument(junkFile(u"junk.qmx"_s));
    EXPECT_FALSE(QFileInfo::exists(desktop));
}

TEST_F(MainSettingsTest, AFailedRegistrationNeverTouchesTheOpenCube)
{
    // The data folder is a file: nothing can be written there.
    QFile blocker(dir.filePath(u"data"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    form->OpenDocument(file(u"a.qmx"_s));
    // The cube is open and no message appeared, so a failure to register stays without effect on
    // the user's work.
    EXPECT_NE(cubeDocument(), nullptr);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

} // namespace

// The new-cube window's sources come back in file order (newest first) and
// go out the same way, as ITEM1…; the other sections stay.
TEST_F(MainSettingsTest, NewCubeSourcesComeBackNewestFirstAndAreWrittenInOrder)
{
    // The OTHER section is there to show that rewriting the sources leaves foreign sections in the
    // file.
    writeSettings("[NEWCUBESOURCES]\nITEM1=sqlite:/data/b.db\nITEM2=postgresql://ana@db:5432/sales\n"
                  "ITEM3=csv:/data/a.csv\n[OTHER]\nKEY=1\n");
    restart();
    const QStringList sources
        = { u"sqlite:/data/b.db"_s, u"postgresql://ana@db:5432/sales"_s, u"csv:/data/a.csv"_s };
    EXPECT_EQ(form->newCubeSources(), sources);
    form->mnExit()->trigger();
    const QByteArray written = readAll(settingsFile());
    // Searched for as one run of text, which fixes the order and numbering but leaves room for
    // other sections that the exit writes.
    EXPECT_TRUE(written.contains("[NEWCUBESOURCES]\nITEM1=sqlite:/data/b.db\nITEM2=postgresql://ana@db:5432/"
                                 "sales\nITEM3=csv:/data/a.csv\n"))
        << written.constData();
    EXPECT_TRUE(written.contains("[OTHER]\nKEY=1")) << written.constData();
    // A second start reads what the program wrote itself, so the order must hold over the full
    // round trip.
    restart();
    EXPECT_EQ(form->newCubeSources(), sources);
}
