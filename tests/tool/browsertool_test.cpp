/*
 * Tries the tool's browser commands from end to end on a small two-level report of customers and
 * their invoices. A fixture writes a layout and two CSV files into a temporary folder,
 * make-browser turns them into r.pbw, and the tests then dump, export or print that file and
 * compare the results with the source data. Refusals are checked by exit code and message, mostly
 * also by the output file not being there. Exit code 1 goes with bad content and 2 with a wrong
 * command line.
 */
#include "browser/model/browserfile.h"
#include "support/test_support.h"
#include "tool/toolcommand.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as empty bytes, so check that the tool succeeded before
// comparing contents.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Expected messages and indexes in the tests depend on the order and spelling here. Υπόλοιπο is
// shown twice, with 2 and then 1 decimals, and the second time its field is spelt in lower case,
// to try the matching of names. Some columns have no width, so that the default is used. LID in
// the first level and MID in the second tie the invoices to their customers.
const char kLayout[] = R"json({
    "Title": "Πελάτες και τιμολόγια",
    "Levels": [
        {"Columns": [{"name": "LID", "type": "ftInteger"}, {"name": "Επωνυμία", "type": "ftString", "size": 40},
                     {"name": "Υπόλοιπο", "type": "ftFloat"}, {"name": "Από", "type": "ftDate"}],
         "Shown": [{"Caption": "Επωνυμία", "Width": 200, "Field": "Επωνυμία"},
                   {"Caption": "Υπόλοιπο (€)", "Field": "Υπόλοιπο", "Summary": "sum", "Decimals": 2},
                   {"Caption": "Μέσο υπόλοιπο", "Field": "υπόλοιπο", "Summary": "average", "Decimals": 1},
                   {"Caption": "Από", "Field": "Από"}]},
        {"Columns": [{"name": "MID", "type": "ftInteger"}, {"name": "Αριθμός", "type": "ftString", "size": 12},
                     {"name": "Ποσό", "type": "ftCurrency"}, {"name": "Εξοφλημένο", "type": "ftBoolean"}],
         "Shown": [{"Caption": "Αριθμός", "Field": "Αριθμός", "Width": 90},
                   {"Caption": "Ποσό", "Field": "Ποσό", "Summary": "sum", "Decimals": 2}]}
    ]
})json";

// The first name has both quotes and a semicolon, which the CSV reader and the text export must
// each handle. The second customer has no balance: the average stays 1234.5, where counting the
// gap as zero would give 617.25.
const char kCustomers[] = "LID,Επωνυμία,Υπόλοιπο,Από\n"
                          "1,\"Ψιλικά \"\"Η Γωνιά\"\"; Πάτρα\",1234.5,2011-12-13\n"
                          "2,Κάβα Νικολάου,,2020-02-29\n";
// MID is the LID of the customer: the first and third invoices belong to customer 1, the second to
// customer 2. The empty amount and the empty boolean must come back as nulls.
const char kInvoices[] = "MID,Αριθμός,Ποσό,Εξοφλημένο\n"
                         "1,ΤΔΑ-1,10.25,true\n"
                         "2,ΤΔΑ-2,,false\n"
                         "1,ΤΔΑ-3,0.1,\n";

// Each test gets its own object and so its own folder, which is removed with it; a test may
// overwrite the inputs without touching the others.
class BrowserToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        write(u"layout.json"_s, kLayout);
        write(u"customers.csv"_s, kCustomers);
        write(u"invoices.csv"_s, kInvoices);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Replaces what the file held. The bytes reach the disk when the local QFile is destroyed, so
    // the tool can read them once this returns. A failed ASSERT_TRUE leaves only this function,
    // not the test that called it.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The CSV files go in the order of the levels. The result is returned unchecked, since some
    // tests expect a refusal.
    ToolResult make(const QString &layout = u"layout.json"_s, const QString &out = u"r.pbw"_s)
    {
        return runTool({ u"make-browser"_s, path(layout), path(u"customers.csv"_s), path(u"invoices.csv"_s),
            u"-o"_s, path(out) });
    }
    QTemporaryDir m_dir;
};

} // namespace

// Made from Greek CSVs, the file reads back field for field, and dump-browser's
// output (with its rows as CSV) makes the same file again.
TEST_F(BrowserToolTest, MakeDumpAndRemakeGiveTheSameFile)
{
    const ToolResult made = make();
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);

    const ToolResult dump = runTool({ u"dump-browser"_s, path(u"r.pbw"_s) });
    ASSERT_EQ(dump.code, 0) << qPrintable(dump.err);
    const QJsonObject json = QJsonDocument::fromJson(dump.out.toUtf8()).object();
    EXPECT_EQ(json.value(u"Title"_s).toString(), u"Πελάτες και τιμολόγια"_s);
    const QJsonArray levels = json.value(u"Levels"_s).toArray();
    ASSERT_EQ(levels.size(), 2);
    const QJsonObject layout = QJsonDocument::fromJson(kLayout).object();
    // Whole JSON values are compared, so a size that the layout leaves out must be absent from the
    // dump too.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(levels[k].toObject().value(u"Columns"_s),
            layout.value(u"Levels"_s).toArray()[k].toObject().value(u"Columns"_s));

    const QJsonArray shown = levels[0].toObject().value(u"Shown"_s).toArray();
    ASSERT_EQ(shown.size(), 4);
    const QJsonObject average = shown[2].toObject();
    EXPECT_EQ(average.value(u"Caption"_s).toString(), u"Μέσο υπόλοιπο"_s);
    EXPECT_EQ(average.value(u"Width"_s).toInt(), 100); // the default
    // The layout says "υπόλοιπο"; the dump gives the column's own spelling.
    EXPECT_EQ(average.value(u"Field"_s).toString(), u"Υπόλοιπο"_s);
    // Counted from zero among the columns: LID 0, Επωνυμία 1, Υπόλοιπο 2.
    EXPECT_EQ(average.value(u"FieldIndex"_s).toInt(), 2);
    EXPECT_EQ(average.value(u"Summary"_s).toString(), u"average"_s);
    EXPECT_EQ(average.value(u"SummaryKind"_s).toInt(), 3);
    EXPECT_EQ(average.value(u"Decimals"_s).toInt(), 1);
    EXPECT_EQ(average.value(u"SummaryFormat"_s).toString(), u"#,##0.0"_s);
    // The field's format is that of its last record.
    EXPECT_EQ(average.value(u"DisplayFormat"_s).toString(), u"#,##0.0"_s);
    const QJsonObject plain = shown[3].toObject();
    // The key must be there with a null: a missing key would be undefined, for which isNull() is
    // false.
    EXPECT_TRUE(plain.value(u"Summary"_s).isNull());
    EXPECT_EQ(plain.value(u"SummaryKind"_s).toInt(), 0);
    EXPECT_EQ(plain.value(u"Decimals"_s).toInt(), 0);
    const QJsonObject money = levels[1].toObject().value(u"Shown"_s).toArray()[1].toObject();
    EXPECT_EQ(money.value(u"DisplayFormat"_s).toString(), u""_s); // currency keeps its own display

    const QJsonArray customers = levels[0].toObject().value(u"Rows"_s).toArray();
    ASSERT_EQ(customers.size(), 2);
    // The parentheses around the array keep the commas in its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(
        customers[0].toArray(), (QJsonArray { 1, u"Ψιλικά \"Η Γωνιά\"; Πάτρα"_s, 1234.5, u"2011-12-13"_s }));
    EXPECT_EQ(customers[1].toArray(), (QJsonArray { 2, u"Κάβα Νικολάου"_s, QJsonValue(), u"2020-02-29"_s }));
    const QJsonArray invoices = levels[1].toObject().value(u"Rows"_s).toArray();
    ASSERT_EQ(invoices.size(), 3);
    EXPECT_EQ(invoices[2].toArray(), (QJsonArray { 1, u"ΤΔΑ-3"_s, 0.1, QJsonValue() }));

    // The dump as the layout, the CSV dumps as the data: the same bytes.
    write(u"dump.json"_s, dump.out.toUtf8());
    // The CSV dumps take the names of the original inputs, because make() reads those names; from
    // here on the first CSV texts are gone.
    for (int k = 0; k < 2; ++k) {
        const ToolResult csv = runTool({ u"dump-browser"_s, path(u"r.pbw"_s), u"--format"_s, u"csv"_s,
            u"--level"_s, QString::number(k) });
        ASSERT_EQ(csv.code, 0) << qPrintable(csv.err);
        write(k == 0 ? u"customers.csv"_s : u"invoices.csv"_s, csv.out.toUtf8());
    }
    const ToolResult remade = make(u"dump.json"_s, u"again.pbw"_s);
    ASSERT_EQ(remade.code, 0) << qPrintable(remade.err);
    EXPECT_EQ(readFile(path(u"again.pbw"_s)), readFile(path(u"r.pbw"_s)));

    TBrowserReport report;
    report.LoadBrowserFile(path(u"again.pbw"_s));
    // Customer 1 has the invoices ΤΔΑ-1 and ΤΔΑ-3, so the link between the levels has survived the
    // remake.
    EXPECT_EQ(report.detailRows(0, 0).size(), 2u);
}

// Each case spoils one thing in the good layout and expects exit code 1, a message with the path
// of the key or the text at fault, and no output file.
TEST_F(BrowserToolTest, MakeBrowserRefusesWithTheKeyNamed)
{
    struct Case {
        const char *name;
        QByteArray from, to; // a replacement in the layout
        const char *message;
    };
    // The limits are passed by one: 64 bytes where 63 fit, 248 where 247 fit. The 64 Greek
    // capitals take 128 bytes in UTF-8 but 64 in code page 1253, which is what counts. In the case
    // without MID, the new name begins with Greek letters that look like the Latin ones, so it is
    // another name.
    const std::vector<Case> cases = {
        { "a field naming no column", "\"Field\": \"Αριθμός\"", "\"Field\": \"Κωδικός\"",
            "Levels[1].Shown[0].Field: \"Κωδικός\" names no column" },
        { "a caption over 63 bytes", "\"Caption\": \"Αριθμός\"",
            "\"Caption\": \"" + QString(64, u'Α').toUtf8() + "\"", // 64 bytes in code page 1253
            "Levels[1].Shown[0].Caption: " },
        { "a text code page 1253 cannot hold", "\"Caption\": \"Αριθμός\"", "\"Caption\": \"Αριθμός ★\"",
            "\"Αριθμός ★\" has characters that code page 1253 cannot hold" },
        { "a title over 247 bytes", "\"Title\": \"Πελάτες και τιμολόγια\"",
            "\"Title\": \"" + QByteArray(248, 'x') + "\"", "Title: " },
        { "a detail level without MID", "{\"name\": \"MID\"", "{\"name\": \"ΜΙD\"",
            "Levels[1].Columns: a level after the first needs a \"MID\" column" },
        { "a master level without LID", "{\"name\": \"LID\"", "{\"name\": \"ID\"",
            "Levels[0].Columns: a level with a level after it needs a \"LID\" column" },
        { "an unknown summary", "\"Summary\": \"average\"", "\"Summary\": \"count\"",
            "Levels[0].Shown[2].Summary: \"count\" is not" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray layout = kLayout;
        // If kLayout is reworded, replace() would find nothing and the case would try a good
        // layout; this stops the test instead.
        ASSERT_TRUE(layout.contains(c.from));
        layout.replace(c.from, c.to);
        write(u"bad.json"_s, layout);
        const ToolResult run = make(u"bad.json"_s, u"bad.pbw"_s);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << qPrintable(run.err);
        EXPECT_FALSE(QFile::exists(path(u"bad.pbw"_s)));
    }

    // A bad CSV value names the line and the column; nothing is written.
    write(u"invoices.csv"_s, "MID,Αριθμός,Ποσό,Εξοφλημένο\n1,ΤΔΑ-1,δέκα,true\n");
    const ToolResult badCsv = make(u"layout.json"_s, u"bad.pbw"_s);
    EXPECT_EQ(badCsv.code, 1);
    EXPECT_TRUE(badCsv.err.contains(u"line 2"_s)) << qPrintable(badCsv.err);
    EXPECT_FALSE(QFile::exists(path(u"bad.pbw"_s)));

    // A CSV file more or fewer than the levels is a usage error.
    const ToolResult fewer = runTool(
        { u"make-browser"_s, path(u"layout.json"_s), path(u"customers.csv"_s), u"-o"_s, path(u"bad.pbw"_s) });
    EXPECT_EQ(fewer.code, 2) << qPrintable(fewer.err);
    EXPECT_FALSE(QFile::exists(path(u"bad.pbw"_s)));
}

// Wrong arguments give 2, even with a good report as input; a file that is not a report gives 1.
TEST_F(BrowserToolTest, DumpAndExportUsageAndLoadErrors)
{
    ASSERT_EQ(make().code, 0);
    // The file exists and can be read, so the refusal must come from its contents.
    write(u"not.pbw"_s, QByteArray(300, 'x'));
    struct Case {
        QStringList arguments;
        int code;
        const char *message;
    };
    // The report has levels 0 and 1, which makes 2 the first number out of range. A CSV dump holds
    // one level, hence the need for --level.
    const std::vector<Case> cases = {
        { { u"dump-browser"_s, path(u"r.pbw"_s), u"--format"_s, u"csv"_s }, 2, "needs --level" },
        { { u"dump-browser"_s, path(u"r.pbw"_s), u"--format"_s, u"csv"_s, u"--level"_s, u"2"_s }, 2,
            "level 2 is out of range" },
        { { u"dump-browser"_s, path(u"r.pbw"_s), u"--level"_s, u"x"_s }, 2, "--level needs" },
        { { u"dump-browser"_s, path(u"not.pbw"_s) }, 1, "is not a browser report file" },
        { { u"export-browser"_s, path(u"r.pbw"_s), u"-o"_s, path(u"r.xls"_s) }, 2,
            "must end in .txt or .xlsx" },
        { { u"export-browser"_s, path(u"r.pbw"_s) }, 2, "expected -o" },
        { { u"export-browser"_s, path(u"not.pbw"_s), u"-o"_s, path(u"r.txt"_s) }, 1,
            "is not a browser report file" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(u' ')));
        const ToolResult run = runTool(c.arguments);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << qPrintable(run.err);
    }
    // Neither the refused ending nor the unreadable report may leave an output file behind.
    EXPECT_FALSE(QFile::exists(path(u"r.xls"_s)));
    EXPECT_FALSE(QFile::exists(path(u"r.txt"_s)));
}

TEST_F(BrowserToolTest, ExportWritesTextAndWorkbook)
{
    ASSERT_EQ(make().code, 0);
    // An older file of that name is there first: the export must replace it.
    write(u"r.txt"_s, "old");
    const ToolResult text = runTool({ u"export-browser"_s, path(u"r.pbw"_s), u"-o"_s, path(u"r.txt"_s) });
    ASSERT_EQ(text.code, 0) << qPrintable(text.err);
    // Three bytes, the length of a UTF-8 byte order mark, are dropped so that the text begins at
    // the first caption.
    const QString exported = QString::fromUtf8(readFile(path(u"r.txt"_s)).mid(3));
    EXPECT_TRUE(exported.startsWith(u"Επωνυμία;Υπόλοιπο (€);Μέσο υπόλοιπο;Από\r\n"_s))
        << qPrintable(exported);
    // One field in two columns has one display format, the last record's.
    EXPECT_TRUE(exported.contains(u"\"Ψιλικά \"\"Η Γωνιά\"\"; Πάτρα\";1.234,5;1.234,5;"_s))
        << qPrintable(exported);
    // The footers keep each column's own summary format.
    EXPECT_TRUE(exported.endsWith(u"\r\n;1.234,50;1.234,5;\r\n"_s)) << qPrintable(exported);
    // Lines of the second level begin with one empty cell, which sets them in under their
    // customer; their captions come just before the first invoice.
    EXPECT_TRUE(exported.contains(u";Αριθμός;Ποσό\r\n;ΤΔΑ-1;"_s)) << qPrintable(exported);
    const ToolResult book = runTool({ u"export-browser"_s, path(u"r.pbw"_s), u"-o"_s, path(u"r.xlsx"_s) });
    ASSERT_EQ(book.code, 0) << qPrintable(book.err);
    // An .xlsx workbook is a ZIP archive, and those begin with "PK".
    EXPECT_TRUE(readFile(path(u"r.xlsx"_s)).startsWith("PK"));
}

// The whole report printed, every level expanded; the usage rules of the
// other writers; the input is never overwritten.
TEST_F(BrowserToolTest, PrintBrowserWritesTheWholeReportAsPdf)
{
    ASSERT_EQ(make().code, 0);
    write(u"not.pbw"_s, QByteArray(300, 'x'));
    struct Case {
        QStringList arguments;
        int code;
        const char *message;
    };
    const std::vector<Case> cases = {
        { { u"print-browser"_s, path(u"r.pbw"_s), u"-o"_s, path(u"r.txt"_s) }, 2,
            "must end in .pdf or .rps" },
        { { u"print-browser"_s, path(u"r.pbw"_s) }, 2, "expected -o" },
        { { u"print-browser"_s, u"-o"_s, path(u"r.pdf"_s) }, 2, "expected a browser file" },
        { { u"print-browser"_s, path(u"not.pbw"_s), u"-o"_s, path(u"r.pdf"_s) }, 1,
            "is not a browser report file" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(u' ')));
        // This helper runs the built program as a process of its own and gives its output as
        // bytes, unlike the fixture's runTool, whose results are strings.
        const auto run = testsupport::runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.code);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
    }
    EXPECT_FALSE(QFile::exists(path(u"r.pdf"_s)));
    // An input named as the output (here through a link, with a .pdf name).
    ASSERT_TRUE(QFile::link(path(u"r.pbw"_s), path(u"same.pdf"_s)));
    // The link has an accepted ending, so the refusal must come from noticing that input and
    // output are one file. Writing through the link would destroy r.pbw, hence the comparison of
    // its bytes before and after.
    const QByteArray before = readFile(path(u"r.pbw"_s));
    const ToolResult same
        = runTool({ u"print-browser"_s, path(u"same.pdf"_s), u"-o"_s, path(u"same.pdf"_s) });
    EXPECT_EQ(same.code, 1);
    EXPECT_TRUE(same.err.contains(u"is one of the inputs"_s)) << qPrintable(same.err);
    EXPECT_EQ(readFile(path(u"r.pbw"_s)), before);

    // The ending is matched without regard to case, and .rps output is a PDF as well: both files
    // are loaded as one below.
    for (const QString &name : { u"r.pdf"_s, u"r.RPS"_s }) {
        write(name, "old");
        const auto run = testsupport::runTool({ u"print-browser"_s, path(u"r.pbw"_s), u"-o"_s, path(name) });
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_TRUE(run.out.contains("1 page")) << run.out.constData();
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(path(name)), QPdfDocument::Error::None);
        ASSERT_EQ(pdf.pageCount(), 1);
        // Text taken from a PDF may have spaces and line breaks in other places than the report,
        // so all white space goes; the expected parts are written without it too.
        const QString text = pdf.getAllText(0).text().remove(QRegularExpression(u"\\s+"_s));
        // The title, level 0's captions, every invoice under its customer.
        for (const QString &part : { u"Πελάτεςκαιτιμολόγια"_s, u"Επωνυμία"_s, u"ΚάβαΝικολάου"_s, u"ΤΔΑ-1"_s,
                 u"ΤΔΑ-2"_s, u"ΤΔΑ-3"_s, u"Αριθμός"_s })
            EXPECT_TRUE(text.contains(part)) << qPrintable(part) << " in " << qPrintable(text);
    }
}
