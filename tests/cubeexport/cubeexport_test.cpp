/*
 * Checks what a cube gives when exported as CSV, workbook or PDF, and when a result row is traced
 * back to its source rows. The tests that need data share one small sales cube, built once its
 * source is attached at the end of its constructor. Exported files are read back with outside
 * means, an unzip process and a PDF reader, and compared with the rows expected from that cube.
 * The drill test goes from a result row's number to source row numbers and on to a report or CSV,
 * so a change to the sales moves the expectations of several tests.
 */
#include "browser/model/browserfile.h"
#include "cube/cubedrill.h"
#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "cubeexport/cubeexport.h"
#include "cubeexport/drillreport.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Sales by Region and City: Greek texts, a comma and a quote in a city's
// name, a null city, subtotals by Region and the grand total.
struct SalesCube {
    // Must stay before the cube: members are destroyed in reverse order, so the cube, still
    // attached, goes first.
    TMemTable source;
    TUniCube cube;

    SalesCube()
    {
        source.addField(u"Region"_s, ftString, 20);
        source.addField(u"City"_s, ftString, 30);
        source.addField(u"Amount"_s, ftFloat);
        source.addField(u"Pieces"_s, ftInteger);
        source.createDataSet();
        const struct {
            const char16_t *region;
            const char16_t *city; // null: no city
            double amount;
            int pieces;
        } rows[] = {
            { u"Αττική", u"Αθήνα", 1234.5, 2 },
            { u"Αττική", u"Πειραιάς, λιμάνι", 0.25, 1 },
            { u"Αττική", u"Αθήνα", 10, 3 },
            { u"Κρήτη", u"\"Χανιά\"", 1000000, 4 },
            { u"Κρήτη", nullptr, -3.5, 5 },
        };
        // The count here and in the loop has to match the number of entries in the table above.
        const int first = source.beginBulk(5);
        for (int i = 0; i < 5; ++i) {
            source.setString(0, first + i, QString::fromUtf16(rows[i].region));
            // The cell is left unset when there is no city, which is what makes it null.
            if (rows[i].city)
                source.setString(1, first + i, QString::fromUtf16(rows[i].city));
            source.setReal(2, first + i, rows[i].amount);
            source.setInteger(3, first + i, rows[i].pieces);
        }
        source.endBulk();
        // The order of the calls is the order of the columns and of the grouping: Region first,
        // City within it. Only Region asks for subtotals.
        auto dimension = [this](const QString &name, const QString &caption, bool subTotal) {
            auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
            d->SetCubeFieldName(name);
            d->SetCubeFieldDisplay(caption);
            d->SetCubeFieldSize(90);
            d->SetSubTotal(subTotal);
        };
        dimension(u"Region"_s, u"Περιφέρεια"_s, true);
        dimension(u"City"_s, u"Πόλη"_s, false);
        auto summary = [this](const QString &name, const QString &caption, int decimals) {
            auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
            s->SetCubeFieldName(name);
            s->SetCubeFieldDisplay(caption);
            s->SetCubeFieldSize(70);
            s->SetDecimals(qint16(decimals));
        };
        summary(u"Amount"_s, u"Ποσό"_s, 2);
        summary(u"Pieces"_s, u"Τεμάχια"_s, 0);
        cube.SetShowSummaries(true);
        cube.SetTotalString(u"Σύνολο"_s);
        cube.SetFinalTotalString(u"Γενικό σύνολο"_s);
        // Attached last, because attaching an open source builds at once and the build must find
        // the fields, captions and total texts in place.
        cube.SetDecisionDataset(&source);
    }
};

// With -p, unzip sends the member's content to standard output, so nothing is unpacked to disk. If
// the program is missing or fails, the result is an empty text, not an error; callers have to
// check for that.
QString unzipped(const QString &archive, const QString &member)
{
    QProcess unzip;
    unzip.start(u"unzip"_s, { u"-p"_s, archive, member });
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

} // namespace

TEST(CubeExport, CsvHoldsEveryValueOnEveryRowWithTheRowKinds)
{
    SalesCube t;
    // Index order: Αθήνα twice merges; the null city stays a row of its own.
    const QString expected = u"Περιφέρεια,Πόλη,Ποσό,Τεμάχια,Είδος γραμμής\r\n"
                             "Αττική,Αθήνα,1244.5,5,0\r\n"
                             "Αττική,\"Πειραιάς, λιμάνι\",0.25,1,0\r\n"
                             "Σύνολο Αττική,,1244.75,6,1\r\n"
                             "Κρήτη,,-3.5,5,0\r\n"
                             "Κρήτη,\"\"\"Χανιά\"\"\",1000000,4,0\r\n"
                             "Σύνολο Κρήτη,,999996.5,9,1\r\n"
                             "Γενικό σύνολο,,1001241.25,15,2\r\n"_s;
    // Traced: Αθήνα is 1234.5 + 10 = 1244.5 with 2 + 3 = 5 pieces; Αττική adds 0.25 for 1244.75;
    // Κρήτη is 1000000 - 3.5 = 999996.5; together 1001241.25 and 15 pieces. The last column gives
    // the row's kind: 0 for a plain row, 1 for a subtotal, 2 for the grand total. A text with a
    // comma is quoted, and quotes inside a text are doubled.
    EXPECT_EQ(QString::fromUtf8(TCubeExport::csv(t.cube)).toStdString(), expected.toStdString());

    // Through the file writer, the same bytes.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"sales.csv"_s);
    TCubeExport::write(t.cube, file, TCubeExport::Kind::Csv, {});
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), TCubeExport::csv(t.cube));
}

TEST(CubeExport, CsvFollowsWhatTheGridShows)
{
    SalesCube t;
    // Pieces off, no totals: two columns fewer, no subtotal rows.
    t.cube.FindSummary(u"Pieces"_s)->SetActive(false);
    // The column of row kinds stays even without totals; each row is then of kind 0.
    t.cube.SetShowSummaries(false);
    const QString csv = QString::fromUtf8(TCubeExport::csv(t.cube));
    EXPECT_EQ(csv.toStdString(),
        (u"Περιφέρεια,Πόλη,Ποσό,Είδος γραμμής\r\n"
         "Αττική,Αθήνα,1244.5,0\r\n"
         "Αττική,\"Πειραιάς, λιμάνι\",0.25,0\r\n"
         "Κρήτη,,-3.5,0\r\n"
         "Κρήτη,\"\"\"Χανιά\"\"\",1000000,0\r\n"_s)
            .toStdString());
}

TEST(CubeExport, WorkbookIsTheGridAsAReport)
{
    SalesCube t;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"sales.xlsx"_s);
    TCubeExport::Options options;
    // The result has seven rows, so four go to the first sheet and three, the grand total last, to
    // the second.
    options.rowsPerSheet = 5; // the title row and four rows a sheet
    TCubeExport::write(t.cube, file, TCubeExport::Kind::Xlsx, options);

    const QString sheet1 = unzipped(file, u"xl/worksheets/sheet1.xml"_s);
    const QString sheet2 = unzipped(file, u"xl/worksheets/sheet2.xml"_s);
    const QString styles = unzipped(file, u"xl/styles.xml"_s);
    // Stops here when nothing could be unzipped, before the checks below fail for a reason that is
    // hard to see.
    ASSERT_FALSE(sheet1.isEmpty());
    // The title row frozen on every sheet, the widths the fields' (90 and
    // 70 pixels, 7 to a character).
    EXPECT_TRUE(sheet1.contains(u"<pane ySplit=\"1\""_s)) << sheet1.toStdString();
    EXPECT_TRUE(sheet2.contains(u"<pane ySplit=\"1\""_s));
    // 90 / 7 is about 12.86; either whole part is accepted, which leaves room for some padding.
    EXPECT_TRUE(sheet1.contains(u"width=\"13.") || sheet1.contains(u"width=\"12."));
    // Numbers as numbers; the grand total (row 8 overall) is on the second
    // sheet, after its title row.
    EXPECT_TRUE(sheet1.contains(u"<v>1244.5</v>"_s));
    EXPECT_TRUE(sheet2.contains(u"<v>1001241.25</v>"_s));
    // Texts inline (rows go to disk as they come); the titles again on
    // the second sheet.
    EXPECT_TRUE(sheet1.contains(u"Περιφέρεια"_s) && sheet2.contains(u"Περιφέρεια"_s));
    EXPECT_TRUE(sheet2.contains(u"Γενικό σύνολο"_s));
    // The summaries' number format, bold and bold italic fonts.
    EXPECT_TRUE(styles.contains(u"formatCode=\"#,##0.00\""_s)) << styles.toStdString();
    EXPECT_TRUE(styles.contains(u"<b/><i/>"_s));
}

TEST(CubeExport, PdfIsThePrintReport)
{
    SalesCube t;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"sales.pdf"_s);
    TCubeExport::Options options;
    options.print.PrintTitle = u"Πωλήσεις"_s;
    TCubeExport::write(t.cube, file, TCubeExport::Kind::Pdf, options);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 1);
    // Pages count from 0. The text is taken from the finished PDF, so the Greek must be stored as
    // readable characters, not just drawn.
    const QString text = pdf.getAllText(0).text();
    EXPECT_TRUE(text.contains(u"Πωλήσεις"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Γενικό σύνολο"_s));
}

TEST(CubeExport, KindsAndFailures)
{
    // For names that are not known the kind is a filler and is not compared. The folder with a dot
    // in its name checks that the file's own extension decides, and the mixed spellings that case
    // does not matter.
    const struct {
        const char16_t *name;
        bool known;
        TCubeExport::Kind kind;
    } cases[] = {
        { u"a.xlsx", true, TCubeExport::Kind::Xlsx },
        { u"a.CSV", true, TCubeExport::Kind::Csv },
        { u"dir.x/a.Pdf", true, TCubeExport::Kind::Pdf },
        { u"a.txt", false, TCubeExport::Kind::Csv },
        { u"a", false, TCubeExport::Kind::Csv },
    };
    for (const auto &c : cases) {
        TCubeExport::Kind kind = TCubeExport::Kind::Csv;
        EXPECT_EQ(TCubeExport::kindOfFileName(QString::fromUtf16(c.name), &kind), c.known);
        if (c.known) {
            EXPECT_EQ(kind, c.kind);
        }
    }

    // A folder that is not there: an error naming the file, nothing written.
    SalesCube t;
    QTemporaryDir dir;
    for (TCubeExport::Kind kind :
        { TCubeExport::Kind::Csv, TCubeExport::Kind::Xlsx, TCubeExport::Kind::Pdf }) {
        // The folder is never created, so each kind of writer has to fail on opening its output.
        const QString file = dir.filePath(u"missing/out"_s) + TCubeExport::extension(kind);
        try {
            TCubeExport::write(t.cube, file, kind, {});
            ADD_FAILURE() << "no error for " << file.toStdString();
        } catch (const EZyrError &e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
    }
    // An old file stays whole when the cube has no result.
    const QString old = dir.filePath(u"old.csv"_s);
    {
        // The block's end closes this file, so its bytes are on disk before the export is tried on
        // the same path.
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Never given a source, so it has no result to export. The call must throw without having
    // emptied or replaced the file already there.
    TUniCube empty;
    EXPECT_THROW(TCubeExport::write(empty, old, TCubeExport::Kind::Csv, {}), EZyrError);
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST(CubeDrillReport, RowsOfARowAsTableAndCsv)
{
    SalesCube t;
    // Row 0 is Αττική / Αθήνα: source rows 0 and 2, in index order.
    const TCubeDrillRows rows = TCubeDrill::rowsOf(t.cube, 0);
    // Result rows count from 0 with totals included: 0 and 1 are the cities of Αττική, 2 its
    // subtotal, 3 and 4 the rows of Κρήτη, 5 its subtotal, 6 the grand total. In row 5, source row
    // 4 comes before 3 because the null city sorts first.
    EXPECT_EQ(rows.rows, (std::vector<int> { 0, 2 }));
    EXPECT_EQ(TDrillReport::windowTitle(t.cube, 0).toStdString(), "Γραμμές προέλευσης: Αττική / Αθήνα");
    // The subtotal of Κρήτη: its group's rows; its title names the group.
    EXPECT_EQ(TCubeDrill::rowsOf(t.cube, 5).rows, (std::vector<int> { 4, 3 }));
    EXPECT_EQ(TCubeDrill::title(t.cube, 5).toStdString(), "Σύνολο Κρήτη");
    EXPECT_EQ(TCubeDrill::rowsOf(t.cube, 6).rows.size(), 5u);
    // Row 6 is the last one, so 7 is just past the end and must throw.
    EXPECT_THROW(TCubeDrill::rowsOf(t.cube, 7), EZyrError);

    // Unlike the cube's own CSV, this one has the source's field names as titles, plain line feeds
    // and no column of row kinds.
    EXPECT_EQ(QString::fromUtf8(TDrillReport::csv(TCubeDrill::rowsOf(t.cube, 1))).toStdString(),
        "Region,City,Amount,Pieces\nΑττική,\"Πειραιάς, λιμάνι\",0.25,1\n");

    TBrowserReport report;
    TDrillReport::makeReport(report, t.cube, rows, u"x"_s);
    ASSERT_EQ(report.LevelCount(), 1);
    const TBrowserLevel &level = report.Level(0);
    EXPECT_EQ(level.DataSet().rowCount(), 2);
    ASSERT_EQ(level.Columns().size(), 4);
    // The report takes the captions of the cube's fields, where the CSV above keeps the field
    // names.
    EXPECT_EQ(level.Columns()[0].caption().toStdString(), "Περιφέρεια");
    EXPECT_EQ(level.Columns()[2].summary, skSum);
    EXPECT_EQ(level.Columns()[0].summary, skNone);
    // The sum over the two source rows, 1234.5 + 10, equals the Amount of the result row they came
    // from.
    EXPECT_EQ(level.Summary(level.Columns()[2]).toDouble(), 1244.5);
    // Column 2 of the first row, as shown to a reader: a point for thousands, a comma for decimals
    // and two decimals, where the CSV writes the plain number.
    EXPECT_EQ(level.DataSet().displayText(2, 0), u"1.234,50"_s);
}
