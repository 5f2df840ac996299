/*
 * Checks the English translation catalogue in two ways: each entry against its own source text,
 * and the whole catalogue against a fresh extraction from the sources. Both go through one reader
 * that turns a .ts file into a flat list of entries. Small text helpers pick out placeholders,
 * accelerator marks and Greek letters, and have a test of their own, since a helper that found
 * nothing would let the catalogue pass unnoticed. The comparison with the sources is skipped where
 * lupdate is not installed.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// One entry of a Qt Linguist catalogue.
struct TEntry {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
    // Tells an entry without a translation element from one whose element is empty; both leave the
    // text empty.
    bool hasTranslation = false;
};

// Reads the file as a stream, without building a tree. On failure it sets *error and returns what
// was read so far; on success it leaves *error alone, so the caller must pass in an empty string
// and test it before using the entries.
std::vector<TEntry> readCatalogue(const QString &path, QString *error)
{
    std::vector<TEntry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + u": "_s + file.errorString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            // The name stands before the messages of its context, so it is remembered and copied
            // into each message that follows until the next name.
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // The entry is added at the opening tag and filled in by the source and translation
            // elements that come later, through entries.back().
            entries.push_back({ context, {}, {}, {}, false });
        } else if (xml.name() == u"source" && !entries.empty()) {
            entries.back().source = xml.readElementText();
        } else if (xml.name() == u"translation" && !entries.empty()) {
            // The attributes must be taken first: readElementText() moves the reader on to the end
            // tag, where they are gone.
            entries.back().type = xml.attributes().value(u"type"_s).toString();
            entries.back().translation = xml.readElementText();
            entries.back().hasTranslation = true;
        }
    }
    if (xml.hasError())
        *error = u"%1: line %2: %3"_s.arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    return entries;
}

QString englishCatalogue()
{
    return testsupport::sourceDir() + u"/translations/zyr_en.ts"_s;
}

// The %1, %L1 ... of a text, sorted, each as often as it occurs.
std::multiset<QString> placeholders(const QString &text)
{
    // The digits are taken greedily, so "%12" is one placeholder and not "%1" followed by a 2.
    static const QRegularExpression pattern(u"%L?\\d+"_s);
    std::multiset<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// The number of accelerator marks: "&" before a character, "&&" being a
// plain ampersand.
int accelerators(const QString &text)
{
    int marks = 0;
    // The loop ends one character early, so a "&" at the very end marks nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            ++marks;
        // Steps over the character after "&" in both cases. In "A&&B &C" the pair at 1 and 2 is
        // skipped without counting, and then "&C" counts, which gives 1.
        ++i;
    }
    return marks;
}

// Covers the Unicode blocks Greek and Coptic and Greek Extended. Both lie within 16 bits, so
// looking at single QChars is enough.
bool hasGreek(const QString &text)
{
    for (const QChar c : text)
        if ((c.unicode() >= 0x0370 && c.unicode() <= 0x03FF)
            || (c.unicode() >= 0x1F00 && c.unicode() <= 0x1FFF))
            return true;
    return false;
}

// Every text of the program has its English, which keeps the text's
// placeholders and its accelerator mark and is no longer Greek.
TEST(EnglishCatalogue, EveryTextIsTranslatedKeepingPlaceholdersAndAccelerators)
{
    QString error;
    const std::vector<TEntry> entries = readCatalogue(englishCatalogue(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Without a lower limit, a catalogue that parsed but held no entries would pass, as the loop
    // would check nothing.
    ASSERT_GT(entries.size(), 100u) << "the catalogue holds the program's texts";
    std::set<std::pair<QString, QString>> seen;
    for (const TEntry &e : entries) {
        SCOPED_TRACE((e.context + u": "_s + e.source).toStdString());
        EXPECT_TRUE(seen.insert({ e.context, e.source }).second) << "twice in the catalogue";
        EXPECT_TRUE(e.hasTranslation);
        EXPECT_TRUE(e.type.isEmpty())
            << "type=\"" << e.type.toStdString() << "\": run scripts/update-translations "
            << "and translate the new texts";
        // A blank translation is accepted where the source text is blank too.
        EXPECT_FALSE(e.translation.trimmed().isEmpty() && !e.source.trimmed().isEmpty()) << "no English";
        EXPECT_EQ(placeholders(e.translation), placeholders(e.source)) << e.translation.toStdString();
        EXPECT_EQ(accelerators(e.translation), accelerators(e.source)) << e.translation.toStdString();
        EXPECT_FALSE(hasGreek(e.translation)) << e.translation.toStdString();
    }
}

// The checks above find what they are meant to find.
TEST(EnglishCatalogue, TheChecksTellTextsApart)
{
    EXPECT_EQ(placeholders(u"Ανάγνωση γραμμών… %L1 από %2, %1"_s),
        (std::multiset<QString> { u"%1"_s, u"%2"_s, u"%L1"_s }));
    // Both texts hold two placeholders, so this fails if they are merely counted.
    EXPECT_NE(placeholders(u"%1 of %2"_s), placeholders(u"%1 από %1"_s));
    EXPECT_EQ(placeholders(u"100% done"_s), std::multiset<QString> {});
    EXPECT_EQ(accelerators(u"&Αρχή"_s), 1);
    EXPECT_EQ(accelerators(u"Save && close"_s), 0);
    EXPECT_EQ(accelerators(u"A&&B &C"_s), 1);
    EXPECT_EQ(accelerators(u"end&"_s), 0);
    EXPECT_TRUE(hasGreek(u"Sheet Φύλλο"_s));
    // The quotation marks « and » lie outside ASCII but also outside the Greek ranges.
    EXPECT_FALSE(hasGreek(u"Sheet%1 «x»"_s));
}

// The catalogue holds exactly the texts the sources hand to tr() (and mark
// QT_TR_NOOP): lupdate run afresh over src/ finds the same ones.
TEST(EnglishCatalogue, IsCurrentWithTheSources)
{
    const QString lupdate = testsupport::lupdatePath();
    if (!QFileInfo(lupdate).isExecutable())
        GTEST_SKIP() << lupdate.toStdString() << " is not installed (scripts/setup installs qt6-l10n-tools)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The extraction goes to a temporary file, so the catalogue in the source tree stays as it is.
    const QString fresh = dir.filePath(u"fresh.ts"_s);
    QProcess process;
    process.setWorkingDirectory(testsupport::sourceDir());
    // "src" is relative to the working directory set above.
    process.start(lupdate,
        { u"-silent"_s, u"-recursive"_s, u"-extensions"_s, u"cpp,h"_s, u"-locations"_s, u"none"_s,
            u"-no-ui-lines"_s, u"-source-language"_s, u"el"_s, u"-target-language"_s, u"en"_s, u"src"_s,
            u"-ts"_s, fresh });
    ASSERT_TRUE(process.waitForFinished(120000)) << process.errorString().toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    QString error;
    // Only context and source text are compared; the fresh file has no translations to set against
    // the catalogue.
    std::set<std::pair<QString, QString>> inSources;
    for (const TEntry &e : readCatalogue(fresh, &error))
        inSources.insert({ e.context, e.source });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    std::set<std::pair<QString, QString>> inCatalogue;
    for (const TEntry &e : readCatalogue(englishCatalogue(), &error))
        inCatalogue.insert({ e.context, e.source });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    // Two passes, one for each direction. EXPECT lets the loops go on, so one run reports the full
    // list of differences.
    for (const auto &[context, source] : inSources)
        EXPECT_TRUE(inCatalogue.count({ context, source }))
            << "new in the sources, missing from the catalogue (run scripts/update-translations): "
            << context.toStdString() << ": " << source.toStdString();
    for (const auto &[context, source] : inCatalogue)
        EXPECT_TRUE(inSources.count({ context, source }))
            << "gone from the sources, still in the catalogue (run scripts/update-translations): "
            << context.toStdString() << ": " << source.toStdString();
}

} // namespace
