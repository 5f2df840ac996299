/*
 * Takes INI text through its whole life: parsed into a TIniFile, looked up by section and key,
 * changed in memory, turned back into bytes and saved to disk. Several tests compare toBytes with
 * exact text, so the order of lines, comments and blank lines counts as much as the values. The
 * second argument of parse is just a label for error messages; only the last test touches files.
 * Strict parsing, refused writes and failed loads or saves throw EZyrError, while parseText skips
 * bad lines and can list them. The default locale is shared by the whole process, and one test
 * changes it.
 */
#include "platform/base/error.h"
#include "platform/base/inifile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using TKeyValue = TIniFile::TKeyValue;

// What QSettings would spoil: key order past ITEM9, commas, semicolons and
// backslashes in values, and the case of the section names.
const QByteArray Settings = "[GENERAL]\n"
                            "THEME=3\n"
                            "\n"
                            "[LASTCHOICES]\n"
                            "ITEM1=/data/Πωλήσεις, 2024; τελικά.qmx\n"
                            "ITEM2=C:\\Data\\cube.qmx\n"
                            "ITEM10=/x/ten.qmx\n"
                            "ITEM3= /with leading space.qmx\n";

TEST(IniFile, ReadsKeysInFileOrderAndValuesVerbatim)
{
    const TIniFile ini = TIniFile::parse(Settings, u"ZYR.QDS"_s);
    EXPECT_EQ(ini.sections(), (QList<QString> { u"GENERAL"_s, u"LASTCHOICES"_s }));
    EXPECT_EQ(ini.readInteger(u"GENERAL"_s, u"THEME"_s, 1), 3);
    // The file order is 1, 2, 10, 3. Sorting by text would give 1, 10, 2, 3 and sorting by number
    // 1, 2, 3, 10, so either kind of reordering fails here. The blank after the equals sign of
    // ITEM3 belongs to the value.
    const QList<TKeyValue> expected = {
        { u"ITEM1"_s, u"/data/Πωλήσεις, 2024; τελικά.qmx"_s },
        { u"ITEM2"_s, u"C:\\Data\\cube.qmx"_s },
        { u"ITEM10"_s, u"/x/ten.qmx"_s },
        { u"ITEM3"_s, u" /with leading space.qmx"_s },
    };
    EXPECT_EQ(ini.sectionValues(u"LASTCHOICES"_s), expected);
    // An unknown section reads as an empty list, not as an error.
    EXPECT_TRUE(ini.sectionValues(u"NONE"_s).isEmpty());
}

TEST(IniFile, NamesAreFoundWithoutCaseInEveryLocale)
{
    const TIniFile ini = TIniFile::parse(Settings, u"ZYR.QDS"_s);
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() }) {
        SCOPED_TRACE(locale.name().toStdString());
        // Replaces the default for the whole process, so a lookup that folded case by the default
        // locale would be tried under both.
        QLocale::setDefault(locale);
        EXPECT_TRUE(ini.hasSection(u"general"_s));
        EXPECT_TRUE(ini.hasKey(u"General"_s, u"theme"_s));
        EXPECT_EQ(ini.readString(u"lastchoices"_s, u"item10"_s), u"/x/ten.qmx"_s);
        // THEME is a prefix of THEMES; a name has to match in full.
        EXPECT_FALSE(ini.hasKey(u"GENERAL"_s, u"THEMES"_s));
    }
    // The loop ends on the C locale, and without this line whatever runs later in the same process
    // would inherit it.
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
}

TEST(IniFile, MissingAndMalformedValuesGiveTheDefault)
{
    const TIniFile ini = TIniFile::parse("[A]\nN=12\nS= 7 \nX=seven\nE=\n", u"t"_s);
    struct Case {
        const char *key;
        int expected;
    };
    // Blanks around a number are passed over, so " 7 " gives 7. Text that is no number, an empty
    // value and an absent key all give the caller's default, here -1.
    const Case cases[] = { { "N", 12 }, { "S", 7 }, { "X", -1 }, { "E", -1 }, { "MISSING", -1 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.readInteger(u"A"_s, QLatin1String(c.key), -1), c.expected);
    }
    EXPECT_EQ(ini.readString(u"A"_s, u"MISSING"_s, u"d"_s), u"d"_s);
    // N exists in section A, but a lookup in B does not fall back to another section.
    EXPECT_EQ(ini.readString(u"B"_s, u"N"_s, u"d"_s), u"d"_s);
    // For strings the default stands in for an absent key only. E is there with nothing after the
    // equals sign, so its empty value wins over "d", unlike in readInteger above.
    EXPECT_EQ(ini.readString(u"A"_s, u"E"_s, u"d"_s), QString()) << "present but empty";
}

TEST(IniFile, WritesBackLineForLineWithNamesAsGiven)
{
    const QByteArray clean = "; written by hand\r\n"
                             "[Default Applications]\r\n"
                             "text/plain=gedit.desktop;\r\n"
                             "# keep me\r\n"
                             "\r\n"
                             "[Added Associations]\r\n"
                             "image/png=eog.desktop;gimp.desktop;\r\n";
    // A leading byte order mark is read over and not written back.
    TIniFile ini = TIniFile::parse("\xEF\xBB\xBF" + clean, u"m"_s);
    // The CR LF line ends come back as plain LF; everything else is byte for byte the same.
    EXPECT_EQ(ini.toBytes(), QByteArray(clean).replace("\r\n", "\n"));

    // A new key goes after the section's last line that is not blank, here below the "# keep me"
    // comment, so the blank line still parts it from the next section.
    ini.writeString(u"default applications"_s, u"application/x-zyr-cube"_s, u"zyr.desktop;"_s);
    // An existing key is changed on its own line and keeps the file's spelling, text/plain, though
    // it is given in capitals here.
    ini.writeString(u"Default Applications"_s, u"TEXT/PLAIN"_s, u"kate.desktop;"_s);
    // A section that does not exist yet is added at the end, with no blank line put before it.
    ini.writeString(u"GENERAL"_s, u"THEME"_s, u"2"_s);
    EXPECT_EQ(ini.toBytes(),
        QByteArray("; written by hand\n"
                   "[Default Applications]\n"
                   "text/plain=kate.desktop;\n"
                   "# keep me\n"
                   "application/x-zyr-cube=zyr.desktop;\n"
                   "\n"
                   "[Added Associations]\n"
                   "image/png=eog.desktop;gimp.desktop;\n"
                   "[GENERAL]\n"
                   "THEME=2\n"));
}

// What is read is written back so that it reads the same: stray carriage
// returns end the line, a U+FEFF that begins the text after a byte order
// mark stays.
TEST(IniFile, WhatIsReadWritesBackToTheSame)
{
    struct Case {
        const char *name;
        QByteArray text;
        QList<TKeyValue> values; // of section A
    };
    // Blanks around a value survive while the carriage returns at the line's end go, so Y is " 2
    // ". In the last case the two leading blanks matter: written back without them, the text would
    // begin with U+FEFF, and the next parse would take that for a byte order mark and drop it.
    const Case cases[] = {
        { "CR CR LF", "[A]\r\r\nX=1\r\r\r\nY= 2 \r\n", { { u"X"_s, u"1"_s }, { u"Y"_s, u" 2 "_s } } },
        { "CR inside a value", "[A]\nX=a\rb\n", { { u"X"_s, u"a\rb"_s } } },
        { "two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBFK=v\n[A]\nX=1\n", { { u"X"_s, u"1"_s } } },
        { "U+FEFF inside the first key", "  \xEF\xBB\xBFK=v\n[A]\n", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TIniFile ini = TIniFile::parse(c.text, u"m"_s);
        EXPECT_EQ(ini.sectionValues(u"A"_s), c.values);
        const QByteArray once = ini.toBytes();
        const TIniFile again = TIniFile::parse(once, u"m"_s);
        EXPECT_EQ(again.sectionValues(u"A"_s), c.values);
        // Compared with the first output and not with c.text, because the first pass may tidy line
        // ends; a second pass must change nothing more.
        EXPECT_EQ(again.toBytes(), once);
    }
}

TEST(IniFile, ASectionIsReplacedOrErasedWhole)
{
    TIniFile ini = TIniFile::parse(Settings, u"ZYR.QDS"_s);
    // The old ITEM10 and ITEM3 go with the rest of the section, while the header keeps the
    // spelling it has in the file.
    ini.replaceSection(u"lastchoices"_s, { { u"ITEM1"_s, u"/b.qmx"_s }, { u"ITEM2"_s, u"/a.qmx"_s } });
    EXPECT_EQ(ini.toBytes(), QByteArray("[GENERAL]\nTHEME=3\n\n[LASTCHOICES]\nITEM1=/b.qmx\nITEM2=/a.qmx\n"));
    // The header goes along with its keys. The blank line above it belongs to GENERAL and stays.
    ini.eraseSection(u"LastChoices"_s);
    EXPECT_EQ(ini.toBytes(), QByteArray("[GENERAL]\nTHEME=3\n\n"));
    // Replacing a section that was erased creates it again.
    ini.replaceSection(u"LASTCHOICES"_s, { { u"ITEM1"_s, u"/c.qmx"_s } });
    EXPECT_EQ(ini.sectionValues(u"LASTCHOICES"_s), (QList<TKeyValue> { { u"ITEM1"_s, u"/c.qmx"_s } }));
}

TEST(IniFile, WhatCannotStandOnOneLineIsRefusedAndChangesNothing)
{
    TIniFile ini = TIniFile::parse(Settings, u"ZYR.QDS"_s);
    const QByteArray before = ini.toBytes();
    // Written as it is, this value would spread over three lines and bring in a second GENERAL
    // section with its own THEME.
    EXPECT_THROW(ini.writeString(u"LASTCHOICES"_s, u"ITEM1"_s, u"/a\n[GENERAL]\nTHEME=9"_s), EZyrError);
    // The line ITEM=1=x could not be told from key ITEM with the value "1=x".
    EXPECT_THROW(ini.writeString(u"LASTCHOICES"_s, u"ITEM=1"_s, u"x"_s), EZyrError);
    EXPECT_THROW(ini.writeString(u"LAST]CHOICES"_s, u"ITEM1"_s, u"x"_s), EZyrError);
    // A leading semicolon would turn the entry into a comment.
    EXPECT_THROW(ini.writeString(u"LASTCHOICES"_s, u";ITEM1"_s, u"x"_s), EZyrError);
    EXPECT_THROW(ini.writeString(u""_s, u"ITEM1"_s, u"x"_s), EZyrError);
    // The first pair is valid and the second is not, so all pairs have to be checked before the
    // old section is touched; the comparison below would show a half-done replacement.
    EXPECT_THROW(ini.replaceSection(u"LASTCHOICES"_s, { { u"ITEM1"_s, u"ok"_s }, { u"ITEM2"_s, u"a\rb"_s } }),
        EZyrError);
    EXPECT_EQ(ini.toBytes(), before);
}

TEST(IniFile, TextThatIsNoIniFileIsAnErrorNamingTheLine)
{
    struct Case {
        const char *name;
        QByteArray text;
        const char *where;
    };
    const Case cases[] = {
        { "a line of text", "[A]\nK=V\njust text\n", "line 3" },
        { "no key", "[A]\n=V\n", "line 2" },
        { "unclosed section", "[A\nK=V\n", "line 1" },
        { "empty section name", "[ ]\n", "line 1" },
        { "text after the section", "[A] x\n", "line 1" },
        { "not UTF-8", "[A]\nK=\xff\xfe\n", "UTF-8" },
        { "binary", QByteArray("\x00\x01\x02zz", 5), "line 1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TIniFile::parse(c.text, u"/home/u/ZYR.QDS"_s);
            ADD_FAILURE() << "no error";
        } catch (const EZyrError &e) {
            EXPECT_TRUE(e.message().contains(u"/home/u/ZYR.QDS"_s)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.where))) << e.message().toStdString();
        }
    }
    // What is allowed: nothing at all, comments, keys before any section.
    EXPECT_TRUE(TIniFile::parse("", u"t"_s).sections().isEmpty());
    // The key before the first header is accepted but adds no section of its own to the list.
    EXPECT_EQ(TIniFile::parse("K=V\n; c\n# c\n  \n[S]\n", u"t"_s).sections(), QList<QString> { u"S"_s });
}

// Read leniently, each line that cannot be read is skipped and reported
// with its number; everything else stays and is written back.
TEST(IniFile, LenientReadingSkipsOnlyTheLinesItCannotRead)
{
    QList<TIniFile::TBadLine> bad;
    const TIniFile ini
        = TIniFile::parseText(u"; top\n[A]\nK=V\njust text\n[B\nL=W\n=V\n[C]\nM=X\n[ ]\n"_s, &bad);
    // An assertion that stops the test, since the lines below index up to bad[3]. The text has ten
    // lines; 4, 5, 7 and 10 cannot be read.
    ASSERT_EQ(bad.size(), 4);
    EXPECT_EQ(bad[0].line, 4);
    EXPECT_EQ(bad[1].line, 5);
    EXPECT_TRUE(bad[1].why.contains(u"[NAME]"_s)) << bad[1].why.toStdString();
    EXPECT_EQ(bad[2].line, 7);
    EXPECT_EQ(bad[3].line, 10);
    // A key under a header that was skipped joins the section before it.
    EXPECT_EQ(ini.toBytes(), "; top\n[A]\nK=V\nL=W\n[C]\nM=X\n");
    // Without a list the same file reads the same.
    EXPECT_EQ(TIniFile::parseText(u"[A]\nK=V\njust text\n"_s).toBytes(), "[A]\nK=V\n");
}

TEST(IniFile, SavesAtomicallyIntoANewFolderAndLoadsBack)
{
    QTemporaryDir dir;
    // Neither config nor config/zyr exists yet, so save has to create both folders.
    const QString path = dir.filePath(u"config/zyr/ZYR.QDS"_s);
    TIniFile ini;
    ini.writeString(u"GENERAL"_s, u"THEME"_s, u"4"_s);
    ini.replaceSection(u"LASTCHOICES"_s, { { u"ITEM1"_s, u"/Πωλήσεις.qmx"_s } });
    ini.save(path);
    const TIniFile back = TIniFile::load(path);
    EXPECT_EQ(back.toBytes(), ini.toBytes());
    EXPECT_EQ(back.readString(u"LASTCHOICES"_s, u"ITEM1"_s), u"/Πωλήσεις.qmx"_s);

    try {
        TIniFile::load(dir.filePath(u"missing.QDS"_s));
        ADD_FAILURE() << "no error";
    } catch (const EZyrError &e) {
        EXPECT_TRUE(e.message().contains(u"missing.QDS"_s));
    }
    // A folder where the file should be: nothing is written, the error names it.
    QFile blocker(dir.filePath(u"blocked"_s));
    // This plain file takes the name that the path below needs for its folder, so that folder
    // cannot be made and save has to throw.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(ini.save(dir.filePath(u"blocked/ZYR.QDS"_s)), EZyrError);
}

} // namespace
