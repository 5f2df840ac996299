#include "platform/base/error.h"
#include "settings/recentfiles.h"
#include "settings/settingsfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList warnings;
void catchWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings.append(text);
}

// The file read as well as it can be, then written back after a change of
// the theme: what was read stays, what was not is kept in the backup.
TEST(SettingsFile, ReadsWhatItCanAndKeepsTheRestBeforeRewriting)
{
    struct Case {
        const char *name;
        QByteArray file;
        QString theme; // as read
        QStringList recent; // as read
        QByteArray written; // with THEME=2 set
        bool backup;
        int warnings;
    };
    const Case cases[] = {
        { "whole", "; mine\n[GENERAL]\nTHEME=3\nCOLOR=red\n[X]\nA=1\n", u"3"_s, {},
            "; mine\n[GENERAL]\nTHEME=2\nCOLOR=red\n[X]\nA=1\n", false, 0 },
        { "bad lines skipped, one warning",
            "[GENERAL]\nTHEME=4\nno equals\n[broken\n[LASTCHOICES]\nITEM1=/a\n", u"4"_s, { u"/a"_s },
            "[GENERAL]\nTHEME=2\n[LASTCHOICES]\nITEM1=/a\n", true, 1 },
        { "code page 1253", "[LASTCHOICES]\nITEM1=/\xd6\xe1\xea\xdd\xeb\xef\xe9/\xe1.qmx\n", {},
            { u"/Φακέλοι/α.qmx"_s }, "[LASTCHOICES]\nITEM1=/Φακέλοι/α.qmx\n[GENERAL]\nTHEME=2\n", true, 0 },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF[GENERAL]\r\nTHEME=1\r\n", u"1"_s, {},
            "[GENERAL]\nTHEME=2\n", false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ZYR.QDS"_s);
        writeAll(path, c.file);
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(catchWarning);
        TSettingsFile settings = TSettingsFile::load(path);
        qInstallMessageHandler(previous);
        EXPECT_EQ(warnings.size(), c.warnings) << warnings.join(u'\n').toStdString();
        EXPECT_EQ(settings.readWhole(), !c.backup);
        EXPECT_EQ(settings.ini().readString(u"GENERAL"_s, u"THEME"_s), c.theme);
        TRecentFiles recent;
        recent.load(settings.ini());
        EXPECT_EQ(recent.files(), c.recent);

        settings.ini().writeString(u"GENERAL"_s, u"THEME"_s, u"2"_s);
        settings.save();
        EXPECT_EQ(readAll(path), c.written);
        EXPECT_EQ(settings.backupPath(), dir.filePath(u"ZYR.QDS.bak"_s));
        EXPECT_EQ(readAll(settings.backupPath()), c.backup ? c.file : QByteArray("<none>"));
        // Saved again, the backup keeps the file as it first was.
        settings.ini().writeString(u"GENERAL"_s, u"THEME"_s, u"3"_s);
        settings.save();
        EXPECT_EQ(readAll(settings.backupPath()), c.backup ? c.file : QByteArray("<none>"));
    }
}

TEST(SettingsFile, AMissingFileIsEmptyAndAnUnreadableOneAnError)
{
    QTemporaryDir dir;
    const TSettingsFile missing = TSettingsFile::load(dir.filePath(u"none/ZYR.QDS"_s));
    EXPECT_TRUE(missing.readWhole());
    EXPECT_TRUE(missing.ini().sections().isEmpty());
    EXPECT_THROW(TSettingsFile::load(dir.path()), EZyrError); // a folder
}

// The recent files as the file menu uses them: newest first, a choice
// pushes out the entry past the limit (one per choice), nothing else moves.
TEST(RecentFiles, AddRemoveMoveAndLimit)
{
    TRecentFiles recent;
    int changed = 0;
    QObject::connect(&recent, &TRecentFiles::changed, [&changed] { ++changed; });
    for (const QString &name : { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s })
        recent.add(name);
    EXPECT_EQ(recent.files(), (QStringList { u"6"_s, u"5"_s, u"4"_s, u"3"_s, u"2"_s }));
    recent.add(u"6"_s);
    EXPECT_EQ(recent.files(), (QStringList { u"6"_s, u"6"_s, u"5"_s, u"4"_s, u"3"_s }));
    recent.moveToFront(3);
    EXPECT_EQ(recent.files(), (QStringList { u"4"_s, u"6"_s, u"6"_s, u"5"_s, u"3"_s }));
    recent.remove(1);
    recent.remove(9); // nothing
    recent.moveToFront(0); // nothing
    EXPECT_EQ(recent.files(), (QStringList { u"4"_s, u"6"_s, u"5"_s, u"3"_s }));
    EXPECT_EQ(changed, 9);

    // A longer list (read from the settings) loses one entry per choice.
    TIniFile ini;
    QList<TIniFile::TKeyValue> items;
    for (int i = 1; i <= 8; ++i)
        items.append({ u"ITEM%1"_s.arg(i), u"/f%1"_s.arg(i) });
    items.insert(2, { u"ITEM99"_s, QString() }); // an empty value is no entry
    ini.replaceSection(u"LASTCHOICES"_s, items);
    recent.load(ini);
    EXPECT_EQ(recent.count(), 8);
    recent.add(u"/new"_s);
    EXPECT_EQ(recent.count(), 8);
    EXPECT_EQ(recent.files().mid(0, 6),
        (QStringList { u"/new"_s, u"/f1"_s, u"/f2"_s, u"/f3"_s, u"/f4"_s, u"/f6"_s }));
    recent.setLimit(2);
    recent.add(u"/newer"_s);
    EXPECT_EQ(recent.files().mid(0, 3), (QStringList { u"/newer"_s, u"/new"_s, u"/f2"_s }));
}

TEST(RecentFiles, SavedAsNumberedItemsOrNoSection)
{
    TRecentFiles recent;
    TIniFile ini = TIniFile::parse("[LASTCHOICES]\nITEM7=/old\n[GENERAL]\nTHEME=2\n", u"t"_s);
    recent.add(u"/a"_s);
    recent.add(u"/line\nbreak"_s); // cannot stand in the file
    recent.add(u"/b & c"_s);
    recent.save(ini);
    EXPECT_EQ(ini.toBytes(), "[LASTCHOICES]\nITEM1=/b & c\nITEM2=/a\n[GENERAL]\nTHEME=2\n");
    recent.clear();
    recent.save(ini);
    EXPECT_EQ(ini.toBytes(), "[GENERAL]\nTHEME=2\n");
}

} // namespace
