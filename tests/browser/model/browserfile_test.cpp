/*
 * Tests the reading of browser report files, from the raw bytes to the levels, columns, summaries
 * and master-detail links. Well-formed files come from the shared fixture, and unusual ones are
 * put together here byte by byte, since the header, the length fields and the 80-byte column
 * records must be able to carry odd values. Most tests load from memory; those about paths, file
 * types and notification go through the disk. The failure tests also check that a report loaded
 * earlier survives a bad load.
 */
#include "browser/model/browserfile.h"

#include "browser_fixture.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <random>

using namespace Qt::StringLiterals;
using namespace browsertest;

namespace {

// A span has no equality operator, so the rows are copied into a vector that can be compared and
// printed by the test macros.
std::vector<int> rows(std::span<const int> span)
{
    return std::vector<int>(span.begin(), span.end());
}

// The signature takes bytes 0 to 3, the title length is byte 8 and the title starts at 9. That
// leaves 256 - 9 = 247 bytes for it; a longer title would make the header grow past its size.
QByteArray header(const QByteArray &title = "Title")
{
    QByteArray h(256, '\0');
    h.replace(0, 4, "PRBR");
    h[8] = char(title.size());
    h.replace(9, title.size(), title);
    return h;
}

// One level of a table with an ftFloat, an ftInteger, an ftCurrency and a
// text field, and column records given as raw bytes.
QByteArray oneLevel(const QByteArray &columns)
{
    // The second row has no Τεμάχια, so a sum over that field also shows how a null is treated.
    const auto table = makeTable({ { u"Ποσό"_s, ftFloat }, { u"Τεμάχια"_s, ftInteger },
                                     { u"Τιμή"_s, ftCurrency }, { u"Όνομα"_s, ftString, 20 } },
        { { 1.5, 2, 3.25, u"α"_s }, { 2.0, QVariant(), 1.0, u"β"_s } });
    QByteArray file = header();
    const QByteArray packet = table->data();
    // Both blocks are preceded by a four-byte little-endian length, and this buffer is used for
    // one after the other.
    QByteArray n(4, '\0');
    setInt32(n, 0, qint32(packet.size()));
    file += n + packet;
    setInt32(n, 0, qint32(columns.size()));
    return file + n + columns;
}

// Builds one 80-byte column record. A captionLength of 0 stores the caption's real size; any other
// value is stored as given, so that a record can claim a length that does not match its text.
QByteArray rawRecord(
    const QByteArray &caption, qint16 field, quint8 summary, quint8 decimals, quint8 captionLength = 0)
{
    QByteArray r(80, '\0');
    r[0] = char(captionLength ? captionLength : quint8(caption.size()));
    // Replaces as many bytes as it inserts, so the record stays 80 long. The caption has bytes 1
    // to 63, because the width begins at 64.
    r.replace(1, caption.size(), caption);
    r[64] = char(120);
    // The field index is split into its low and high byte, so a negative index can be written as
    // well.
    r[66] = char(field & 0xff);
    r[67] = char((field >> 8) & 0xff);
    r[68] = char(summary);
    r[69] = char(decimals);
    return r;
}

TBrowserReport load(const QByteArray &bytes)
{
    TBrowserReport report;
    report.LoadBrowserBytes(bytes, u"test.pbw"_s);
    return report;
}

} // namespace

TEST(DecimalsFormat, ZerosAfterThePointOnlyWhenThereAreDecimals)
{
    EXPECT_EQ(DecimalsFormat(0), u"#,##0"_s);
    EXPECT_EQ(DecimalsFormat(2), u"#,##0.00"_s);
    EXPECT_EQ(DecimalsFormat(3), u"#,##0.000"_s);
    // The text "#,##0." has six characters, followed by one zero for each decimal, up to the
    // largest value a byte can hold.
    EXPECT_EQ(DecimalsFormat(255).size(), 6 + 255);
}

// The file's edge cases, each a file and what the loaded report must show.
TEST(LoadBrowserFile, EdgeCases)
{
    struct Case {
        const char *name;
        std::function<QByteArray()> file;
        std::function<void(const TBrowserReport &)> check;
    };
    const std::vector<Case> cases = {
        { "exactly the header: the title and no levels",
            [] { return header("\xD0\xF9\xEB\xDE\xF3\xE5\xE9\xF2"); },
            [](const TBrowserReport &r) {
                // The title is stored with one byte per letter in a Greek code page, so its eight
                // bytes become eight letters.
                EXPECT_EQ(r.Title(), u"Πωλήσεις"_s);
                EXPECT_EQ(r.LevelCount(), 0);
            } },
        { "title of length 0", [] { return header(""); },
            [](const TBrowserReport &r) { EXPECT_TRUE(r.Title().isEmpty()); } },
        { "title length above 247 reads 247 bytes",
            [] {
                // The title area is full and the length byte claims three more bytes than it has.
                // Reading must stop at the end of the header and not run into the first pair.
                QByteArray h = header(QByteArray(247, 'x'));
                h[8] = char(250);
                return h;
            },
            [](const TBrowserReport &r) { EXPECT_EQ(r.Title(), QString(247, u'x')); } },
        { "one extra byte after the last pair", [] { return threeLevels().bytes() + 'x'; },
            [](const TBrowserReport &r) { EXPECT_EQ(r.LevelCount(), 3); } },
        { "column block of 0 bytes: a level without columns", [] { return oneLevel({}); },
            [](const TBrowserReport &r) {
                // An assertion and not an expectation, because Level(0) may be used only when the
                // level exists.
                ASSERT_EQ(r.LevelCount(), 1);
                EXPECT_TRUE(r.Level(0).Columns().isEmpty());
                EXPECT_FALSE(r.Level(0).FooterVisible());
            } },
        { "column block of 85 bytes: one column, 5 bytes skipped",
            [] { return oneLevel(rawRecord("\xC1", 3, 0, 0) + "12345"); },
            [](const TBrowserReport &r) {
                // 85 bytes hold one whole record of 80, and the 5 left over are not enough for
                // another.
                ASSERT_EQ(r.Level(0).Columns().size(), 1);
                EXPECT_EQ(r.Level(0).Columns()[0].caption(), u"Α"_s);
                EXPECT_EQ(r.Level(0).Columns()[0].fieldName, u"Όνομα"_s);
                EXPECT_EQ(r.Level(0).Columns()[0].width(), 120);
            } },
        { "fields in any order, one field in two columns",
            [] {
                return oneLevel(rawRecord("b", 3, 0, 0) + rawRecord("a", 0, 1, 1) + rawRecord("c", 0, 3, 2));
            },
            [](const TBrowserReport &r) {
                // The columns keep the order of their records, not that of the fields: 3, 0, 0.
                // Field 0 is named twice, first with 1 decimal and then with 2, and each column
                // keeps its own summary.
                const auto &c = r.Level(0).Columns();
                ASSERT_EQ(c.size(), 3);
                EXPECT_EQ(c[0].fieldName, u"Όνομα"_s);
                EXPECT_EQ(c[1].fieldName, u"Ποσό"_s);
                EXPECT_EQ(c[2].fieldName, u"Ποσό"_s);
                EXPECT_EQ(c[1].summary, skSum);
                EXPECT_EQ(c[2].summary, skAverage);
                // The field's format is the last record's: the field is one.
                EXPECT_EQ(r.Level(0).DataSet().column(0).displayFormat(), u"#,##0.00"_s);
            } },
        { "summary kind 2 (or any other than 1 and 3) is no summary",
            [] { return oneLevel(rawRecord("a", 0, 2, 1) + rawRecord("b", 1, 255, 1)); },
            [](const TBrowserReport &r) {
                // The records ask for 1 decimal, yet the summary format stays empty because there
                // is no summary to show.
                for (const TBrowserColumn &c : r.Level(0).Columns()) {
                    EXPECT_EQ(c.summary, skNone);
                    EXPECT_TRUE(c.summaryFormat.isEmpty());
                }
                EXPECT_FALSE(r.Level(0).FooterVisible());
            } },
        { "decimals 0 and 3 on floats; currency keeps its own display",
            [] { return oneLevel(rawRecord("a", 0, 0, 3) + rawRecord("t", 2, 0, 3)); },
            [](const TBrowserReport &r) {
                // Three decimals turn 1.5 into 1,500: the point in the format stands for the
                // decimal separator, which is displayed as a comma.
                const TMemTable &t = r.Level(0).DataSet();
                EXPECT_EQ(t.column(0).displayFormat(), u"#,##0.000"_s);
                EXPECT_EQ(t.displayText(0, 0), u"1,500"_s);
                // This record asks for 3 decimals as well, but a currency field ignores them.
                EXPECT_TRUE(t.column(2).displayFormat().isEmpty());
            } },
        { "decimals 0 on a float", [] { return oneLevel(rawRecord("a", 0, 0, 0)); },
            [](const TBrowserReport &r) {
                EXPECT_EQ(r.Level(0).DataSet().column(0).displayFormat(), u"#,##0"_s);
                // Row 1 holds 2.0, which shows without a separator when there are no decimals.
                EXPECT_EQ(r.Level(0).DataSet().displayText(0, 1), u"2"_s);
            } },
        { "an integer field with a summed footer keeps its cells' format",
            [] { return oneLevel(rawRecord("n", 1, 1, 2)); },
            [](const TBrowserReport &r) {
                // On an integer field the record's decimals go to the footer alone. The sum is
                // 2.0, since one of the two rows is null.
                const TBrowserLevel &l = r.Level(0);
                EXPECT_TRUE(l.FooterVisible());
                EXPECT_EQ(l.Columns()[0].summaryFormat, u"#,##0.00"_s);
                EXPECT_TRUE(l.DataSet().column(1).displayFormat().isEmpty());
                EXPECT_EQ(l.Summary(l.Columns()[0]), QVariant(2.0));
            } },
        { "caption length above 63 reads 63 bytes",
            [] { return oneLevel(rawRecord(QByteArray(63, 'c'), 0, 0, 0, 70)); },
            [](const TBrowserReport &r) {
                // The length byte says 70, but only the 63 bytes before the width belong to the
                // caption.
                EXPECT_EQ(r.Level(0).Columns()[0].caption(), QString(63, u'c'));
            } },
        { "caption length above 63 stops at the record's zero padding",
            [] {
                // The lengths 64, 255 and 200 are all above 63, so the text ends at its first zero
                // byte: "x", zero, "y" gives just "x". The explicit size 3 is needed because a
                // plain literal would already end at that zero.
                return oneLevel(rawRecord("\xD0\xEF\xF3\xFC", 0, 0, 0, 64) + rawRecord("ab", 0, 0, 0, 255)
                    + rawRecord(QByteArray("x\0y", 3), 0, 0, 0, 200));
            },
            [](const TBrowserReport &r) {
                const auto &c = r.Level(0).Columns();
                ASSERT_EQ(c.size(), 3);
                EXPECT_EQ(c[0].caption(), u"Ποσό"_s);
                EXPECT_EQ(c[1].caption(), u"ab"_s);
                EXPECT_EQ(c[2].caption(), u"x"_s);
            } },
        { "caption length within 63 keeps its bytes, zeros included",
            [] { return oneLevel(rawRecord(QByteArray("ab\0", 3), 0, 0, 0, 3)); },
            [](const TBrowserReport &r) {
                // A length of 3 is within the limit and is believed, so the zero stays as the
                // third character.
                EXPECT_EQ(r.Level(0).Columns()[0].caption(), QString::fromUtf16(u"ab\0", 3));
            } },
        { "three chained levels by MID = LID", [] { return threeLevels().bytes(); },
            [](const TBrowserReport &r) {
                ASSERT_EQ(r.LevelCount(), 3);
                EXPECT_EQ(r.Title(), u"Πωλήσεις 2024"_s);
                // Region row 0 has LID 1, which is the MID of customer rows 1 and 2. The results
                // are row numbers in the detail table, not key values.
                EXPECT_EQ(rows(r.detailRows(0, 0)), (std::vector<int> { 1, 2 }));
                EXPECT_EQ(rows(r.detailRows(0, 1)), (std::vector<int> { 0, 3 }));
                EXPECT_FALSE(r.hasDetails(0, 2));
                // Customer row 1 has LID 11. Its three invoices are found although they are not
                // next to each other in the table.
                EXPECT_EQ(rows(r.detailRows(1, 1)), (std::vector<int> { 0, 2, 5 }));
                EXPECT_EQ(rows(r.detailRows(1, 0)), (std::vector<int> { 3 }));
                EXPECT_FALSE(r.hasDetails(1, 3));
                EXPECT_FALSE(r.hasDetails(2, 0)); // the last level has no details
                EXPECT_FALSE(r.hasDetails(0, 99)); // nor has a row that is not there
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Caught separately for each case, so that one file that fails to load does not stop the
        // cases after it.
        try {
            c.check(load(c.file()));
        } catch (const EZyrError &e) {
            ADD_FAILURE() << qPrintable(e.message());
        }
    }
}

TEST(LoadBrowserFile, SummariesSkipNullsAndAverageOfNothingIsNull)
{
    const TBrowserReport r = load(threeLevels().bytes());
    const TBrowserLevel &invoices = r.Level(2);
    const TBrowserColumn &sum = invoices.Columns()[1];
    const TBrowserColumn &average = invoices.Columns()[2];
    // The sum covers the whole level, so the invoice with MID 99 counts although it belongs to no
    // customer.
    EXPECT_DOUBLE_EQ(invoices.Summary(sum).toDouble(), 10 + 20.5 + 1234.567 + 5 + 7);
    const std::vector<int> ofCustomer11 = rows(r.detailRows(1, 1)); // one of them null
    // The null invoice is left out of the count too: the total is divided by 2, not by 3.
    EXPECT_DOUBLE_EQ(invoices.Summary(average, ofCustomer11).toDouble(), (10 + 1234.567) / 2);
    EXPECT_TRUE(invoices.Summary(average, std::vector<int> {}).isNull());
    // A sum of no rows is 0 and not null, unlike the average.
    EXPECT_EQ(invoices.Summary(sum, std::vector<int> {}), QVariant(0.0));
    // Text columns have no number to sum.
    TBrowserColumn text = invoices.Columns()[0];
    // The summary is changed on a copy of the column, since the loaded report is const.
    text.summary = skSum;
    EXPECT_TRUE(invoices.Summary(text).isNull());
}

TEST(LoadBrowserFile, Failures)
{
    const QByteArray good = threeLevels().bytes();
    const std::vector<PairOffsets> pairs = pairOffsets(good);
    // The cases below index all three pairs, so the test stops here if the file was not split as
    // expected.
    ASSERT_EQ(pairs.size(), 3u);
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message; // a part of the message
    };
    // Returns a changed copy of the good file, so each case carries just its own damage.
    auto patched = [&](qint64 at, qint32 value) {
        QByteArray b = good;
        setInt32(b, at, value);
        return b;
    };
    QByteArray badSignature = good;
    // Only the case of one letter changes, so the signature has to match exactly.
    badSignature[0] = 'p';
    QByteArray badField = good;
    // Offset 66 in the first record is the low byte of its field index. The high byte is already
    // 0, which makes the index 4, one past the last field.
    badField[pairs[1].columns + 66] = char(4); // the customers have 4 fields: 0..3
    QByteArray negativeField = good;
    // Both bytes set to 0xff make -1 as a signed 16-bit number, so the index has to be checked at
    // its lower end too.
    negativeField[pairs[1].columns + 66] = char(0xff);
    negativeField[pairs[1].columns + 67] = char(0xff);
    QByteArray notPacket = good;
    notPacket[pairs[0].data] = 'X';
    const auto noMid = makeTable({ { u"LID"_s, ftInteger } }, { { 1 } });
    const auto noLid = makeTable({ { u"MID"_s, ftInteger } }, { { 1 } });
    // A single spare byte at the end is accepted, but two or three count as the start of a length
    // that is cut off. A length equal to the size of the whole file cannot fit after its own
    // offset.
    const std::vector<Case> cases = {
        { "wrong signature", badSignature, "is not a browser report file" },
        { "shorter than the header", good.left(255), "fewer than the 256-byte header" },
        { "two extra bytes", good + "xy", "ends inside the data block length" },
        { "three extra bytes", good + "xyz", "ends inside the data block length" },
        { "data length 0", patched(pairs[1].dataLength, 0), "the data block is empty" },
        { "data length -1", patched(pairs[1].dataLength, -1), "data block length -1" },
        { "data length past the end", patched(pairs[2].dataLength, qint32(good.size())),
            "data block length" },
        { "column length -1", patched(pairs[0].columnLength, -1), "column block length -1" },
        { "column length past the end", patched(pairs[2].columnLength, 1000000),
            "column block length 1000000" },
        { "field index past the fields", badField, "field index 4 is outside the level's 4 fields" },
        { "negative field index", negativeField, "field index -1" },
        { "a data block that is not a table", notPacket, "not a table" },
        { "a detail level without MID",
            [&] {
                // The writer refuses such a chain, so the level is doubled by hand.
                QByteArray first = browserFileBytes(u"t"_s, { { noMid.get(), {} } });
                // mid(256) is the pair without its header, so the file gets the same table twice.
                // Level 0 has the LID it needs as a master, and level 1 then fails for want of
                // MID.
                return first + first.mid(256);
            }(),
            "level 1 has no field \"MID\"" },
        { "a master level without LID",
            [&] {
                QByteArray first = browserFileBytes(u"t"_s, { { noLid.get(), {} } });
                // The same doubling with a table that has only MID: level 1 would do as a detail,
                // but its master has no LID to link by.
                return first + first.mid(256);
            }(),
            "level 0 has no field \"LID\"" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBrowserReport report;
        // A good report goes in first, so that the failed load has something it could destroy.
        report.LoadBrowserBytes(threeLevels().bytes(), u"previous.pbw"_s);
        try {
            report.LoadBrowserBytes(c.bytes, u"bad.pbw"_s);
            ADD_FAILURE() << "loaded";
        } catch (const EZyrError &e) {
            // Only a part of the message is compared, together with the file name, so the rest of
            // the wording can change without breaking the test.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(u"bad.pbw"_s)) << qPrintable(e.message());
        }
        // The report that was loaded stays whole.
        EXPECT_EQ(report.Title(), u"Πωλήσεις 2024"_s);
        ASSERT_EQ(report.LevelCount(), 3);
        EXPECT_EQ(report.Level(2).DataSet().rowCount(), 6);
        // The links between levels are checked as well as the tables, since a load that failed
        // halfway could replace one without the other.
        EXPECT_EQ(rows(report.detailRows(1, 1)), (std::vector<int> { 0, 2, 5 }));
    }
}

TEST(LoadBrowserFile, SignatureMessageNamesThePathAsGiven)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"έκθεση.pbw"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 300 bytes are more than a header, so it is the signature that is refused and not the size.
    file.write(QByteArray(300, 'x'));
    file.close();
    TBrowserReport report;
    try {
        report.LoadBrowserFile(path);
        FAIL() << "loaded";
    } catch (const EZyrError &e) {
        // English for zyr-tool, Greek in the viewer.
        EXPECT_EQ(e.message(), u"'%1' is not a browser report file"_s.arg(path));
        EXPECT_EQ(interfaceMessage(e), u"Το '%1' δεν είναι αρχείο browser"_s.arg(path));
    }
    // A file that cannot be opened raises the same error type, so callers need only one handler.
    EXPECT_THROW(report.LoadBrowserFile(dir.filePath(u"missing.pbw"_s)), EZyrError);
}

TEST(LoadBrowserFile, LoadsFromDiskAndTellsViews)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"r.pbw"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(threeLevels().bytes());
    file.close();
    TBrowserReport report;
    int loads = 0;
    // When the callback runs, the new levels must already be in place, because views read them
    // from the sender.
    report.OnLoaded = [&](TBrowserReport &sender) {
        EXPECT_EQ(&sender, &report);
        EXPECT_EQ(sender.LevelCount(), 3);
        ++loads;
    };
    report.LoadBrowserFile(path);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(report.Level(1).DataSet().rowCount(), 4);
    report.ClearLevels();
    EXPECT_EQ(report.LevelCount(), 0);
    // With no levels left, asking for details gives an empty span instead of an error.
    EXPECT_TRUE(report.detailRows(0, 0).empty());
}

// Our own files cut short at any byte load only where a whole pair ends
// (or one byte after it), and give an error everywhere else.
TEST(LoadBrowserFile, TruncatedAtEveryByte)
{
    const QByteArray good = threeLevels().bytes();
    const std::vector<PairOffsets> pairs = pairOffsets(good);
    // Starts at the bare header; the failure cases above cover a file that is one byte shorter.
    for (qsizetype size = 256; size < good.size(); ++size) {
        // -1 means that an error is expected, any other value is the number of levels to be
        // loaded. A load that should have failed is caught too, because LevelCount is never -1.
        int complete = -1;
        for (size_t k = 0; k < pairs.size(); ++k)
            if (size == pairs[k].end || size == pairs[k].end + 1)
                complete = int(k) + 1;
        // With the header alone, or one byte more, no pair has begun and the report loads without
        // levels.
        if (size == 256 || size == 257)
            complete = 0;
        TBrowserReport report;
        try {
            report.LoadBrowserBytes(good.left(size), u"cut.pbw"_s);
            EXPECT_EQ(report.LevelCount(), complete) << "size " << size;
        } catch (const EZyrError &) {
            EXPECT_EQ(complete, -1) << "size " << size;
        }
    }
}

// Damaged bytes anywhere either load or give an error; never a crash.
TEST(LoadBrowserFile, DamagedBytesNeverCrash)
{
    const QByteArray good = threeLevels().bytes();
    // The fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 random(7);
    int errors = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bad = good;
        const int flips = 1 + int(random() % 4);
        // The positions run from 256 to the last byte. The header stays intact, so the signature
        // always passes and the damage reaches the lengths, packets and column records.
        for (int i = 0; i < flips; ++i)
            bad[qsizetype(256 + random() % quint32(good.size() - 256))] = char(random());
        TBrowserReport report;
        try {
            report.LoadBrowserBytes(bad, u"damaged.pbw"_s);
            // A file that still loads must have links that point to existing rows. The last level
            // has no details, so the loop stops one before it, and a report without levels skips
            // it.
            for (int k = 0; k + 1 < report.LevelCount(); ++k)
                for (int row = 0; row < report.Level(k).DataSet().rowCount(); ++row)
                    for (int detail : report.detailRows(k, row))
                        ASSERT_LT(detail, report.Level(k + 1).DataSet().rowCount());
        } catch (const EZyrError &) {
            ++errors;
        }
    }
    // Some rounds must fail, otherwise the damage would not be reaching anything that the loader
    // checks.
    EXPECT_GT(errors, 0);
}

// Only regular files are read: a device would never end and a pipe without
// a writer never start. The report already shown stays.
TEST(LoadBrowserFile, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(u"pipe.pbw"_s);
    // Opening a pipe for reading waits for a writer, and none exists here, so a loader that tried
    // it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A device, a folder and a pipe: each path exists, so the refusal has to come from the kind of
    // file and not from its absence.
    for (const QString &path : { u"/dev/zero"_s, dir.path(), fifo }) {
        SCOPED_TRACE(path.toStdString());
        TBrowserReport report;
        try {
            report.LoadBrowserFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EZyrError &error) {
            EXPECT_TRUE(error.message().contains(u"only regular files are read"_s))
                << error.message().toStdString();
        }
        EXPECT_EQ(report.LevelCount(), 0);
    }
}
