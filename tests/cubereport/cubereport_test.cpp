/*
 * Checks the printed report that TCubeReport makes from a calculated cube, at three levels: the
 * geometry and fonts of the laid-out bands, the text and style of single rows, and the words and
 * positions in the finished PDF. Most tests build a small TestCube, pass it to BuildReport and
 * then look at the elements of one band through band(). PrintedReport renders the same report and
 * reads it back, which shows that wrapped text really reaches the paper. Expected texts are Greek,
 * so the number test relies on a Greek default locale.
 */
#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "cubereport/cubereport.h"
#include "platform/table/memtable.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One field to add to a cube. The size is a relative weight, not a pixel width: it counts only
// against the sizes of the other printed columns.
struct FieldSpec {
    QString name;
    int size;
    bool active = true;
    bool show = true; // dimensions: Show (false: a hidden sort key)
};

// A cube over Region, Year and Amount of a few sales; the fields as given.
struct TestCube {
    // Declared before the cube, which is given a pointer to this table, so that the table is
    // destroyed after it.
    TMemTable source;
    TUniCube cube;

    // Fills the source, sets up the fields and calculates last. The column order here fixes the
    // indexes 0 to 4 used by the setters below, and the field names in the specs must match these
    // column names.
    TestCube(const std::vector<FieldSpec> &dimensions, const std::vector<FieldSpec> &summaries)
    {
        source.addField(u"Region"_s, ftString, 20);
        source.addField(u"Year"_s, ftInteger);
        source.addField(u"Product"_s, ftString, 20);
        source.addField(u"Amount"_s, ftFloat);
        source.addField(u"Count"_s, ftInteger);
        source.createDataSet();
        const struct {
            const char16_t *region;
            int year;
            const char16_t *product;
            double amount;
        } rows[] = {
            { u"Αθήνα", 2023, u"Λάδι", 1234.5 },
            { u"Αθήνα", 2024, u"Κρασί", 20 },
            { u"Πάτρα", 2023, u"Λάδι", 5.25 },
            { u"Πάτρα", 2024, u"Λάδι", 7 },
        };
        // beginBulk returns the index of the first new row, so each row is addressed as first + i.
        // endBulk must follow before the cube reads the table.
        const int first = source.beginBulk(4);
        for (int i = 0; i < 4; ++i) {
            source.setString(0, first + i, QString::fromUtf16(rows[i].region));
            source.setInteger(1, first + i, rows[i].year);
            source.setString(2, first + i, QString::fromUtf16(rows[i].product));
            source.setReal(3, first + i, rows[i].amount);
            source.setInteger(4, first + i, 1);
        }
        source.endBulk();
        // Subtotal and total rows appear in the result only with summaries shown; the row style
        // tests count on them.
        cube.SetShowSummaries(true);
        cube.SetTotalString(u"Σύνολο"_s);
        cube.SetFinalTotalString(u"Γενικό Σύνολο"_s);
        for (const FieldSpec &f : dimensions)
            static_cast<TDimensionField *>(add(cube.Dimensions(), f))->SetShow(f.show);
        for (const FieldSpec &f : summaries) {
            auto *s = static_cast<TSummaryField *>(add(cube.Summaries(), f));
            // Two decimals are what make 1254.5 print as "1.254,50" in the test of printed values.
            s->SetDecimals(2);
        }
        // Comes after the fields and total strings are in place, because the tests use the result
        // table straight after construction, with no further call to calculate it.
        cube.SetDecisionDataset(&source);
    }

    // Adds a field of the kind the list holds and returns it as the base type. The constructor
    // casts the result back to the dimension or summary type, so the cast there must match the
    // list passed in. The display text is "Τίτλος " plus the name, which lets the layout test work
    // out each caption from the element's name.
    static TCubeField *add(TCubeFields *list, const FieldSpec &spec)
    {
        TCubeField *f = list->Add();
        f->SetCubeFieldName(spec.name);
        f->SetCubeFieldDisplay(u"Τίτλος "_s + spec.name);
        f->SetCubeFieldSize(spec.size);
        f->SetActive(spec.active);
        return f;
    }
};

// Callers hold on to the returned reference, so the report must outlive it and must not be rebuilt
// while it is in use.
const TReportBand &band(const TCubeReport &r, TBandKind kind)
{
    return r.Report().Band(kind);
}

// Each case builds a report and compares the caption and value columns with precomputed pixels.
// Widths are the usable band times size over total size, cut to whole pixels: 706 × 10 / 40 =
// 176.5 gives 176. Each left edge is the previous left plus the previous width, starting at 3: 3 +
// 176 = 179, then 179 + 353 = 532. Pixels lost to truncation stay unused at the right.
TEST(CubeReportLayout, ColumnWidthsShareTheBandInProportionToTheFieldSizes)
{
    struct Case {
        const char *name;
        std::vector<FieldSpec> dimensions;
        std::vector<FieldSpec> summaries;
        int orientation;
        QString title;
        bool path;
        // One width and one left edge per printed column, dimensions first and summaries after
        // them. Their number is also the expected number of elements in both bands.
        std::vector<int> widths;
        std::vector<int> lefts;
    };
    const std::vector<Case> cases = {
        // 718 − 3 × 4 = 706 shared 10 : 20 : 10, each share truncated.
        { "the designed band", { { u"Region"_s, 10 }, { u"Year"_s, 20 } }, { { u"Amount"_s, 10 } }, 0, {},
            false, { 176, 353, 176 }, { 3, 179, 532 } },
        { "with title and path", { { u"Region"_s, 10 }, { u"Year"_s, 20 } }, { { u"Amount"_s, 10 } }, 0,
            u"Πωλήσεις"_s, true, { 176, 353, 176 }, { 3, 179, 532 } },
        // 1,047 − 12 = 1,035.
        { "landscape", { { u"Region"_s, 10 }, { u"Year"_s, 20 } }, { { u"Amount"_s, 10 } }, 1, u"Τ"_s, true,
            { 258, 517, 258 }, { 3, 261, 778 } },
        { "inactive fields take no column",
            { { u"Region"_s, 10 }, { u"Year"_s, 20, false }, { u"Product"_s, 30 } }, { { u"Amount"_s, 10 } },
            0, {}, false, { 141, 423, 141 }, { 3, 144, 567 } },
        // A dimension the grid does not show (a hidden sort key) would print
        // an empty column.
        { "dimensions the grid hides take no column",
            { { u"Region"_s, 10 }, { u"Year"_s, 20, true, false }, { u"Product"_s, 30 } },
            { { u"Amount"_s, 10 } }, 0, {}, false, { 141, 423, 141 }, { 3, 144, 567 } },
        { "summaries follow the dimensions", { { u"Region"_s, 90 } },
            { { u"Amount"_s, 90 }, { u"Count"_s, 45 } }, 0, {}, false, { 282, 282, 141 }, { 3, 285, 567 } },
        { "total size 0 shares equally", { { u"Region"_s, 0 }, { u"Year"_s, 0 } }, { { u"Amount"_s, 0 } }, 0,
            {}, false, { 235, 235, 235 }, { 3, 238, 473 } },
        { "no active field", { { u"Region"_s, 10, false } }, { { u"Amount"_s, 10, false } }, 0, {}, false, {},
            {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cube is declared before the report, so it is destroyed after it.
        TestCube t(c.dimensions, c.summaries);
        TCubeReport r;
        r.BuildReport(t.cube, u"/data/sales.qmx"_s, nullptr, c.title, c.orientation, c.path);
        const auto &captions = band(r, TBandKind::ColumnHeader).Elements;
        const auto &values = band(r, TBandKind::Detail).Elements;
        // The loop below indexes both element lists and the expected vectors with the same i, so a
        // wrong count must stop the test here.
        ASSERT_EQ(captions.size(), c.widths.size());
        ASSERT_EQ(values.size(), c.widths.size());
        // Counts only dimensions that are both active and shown, as the others have no column.
        // Columns below this index are expected left-aligned and the rest, the summaries,
        // right-aligned.
        const size_t dimensionCount = std::count_if(
            c.dimensions.begin(), c.dimensions.end(), [](const FieldSpec &f) { return f.active && f.show; });
        for (size_t i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(captions[i].Geometry.width(), c.widths[i]) << i;
            EXPECT_EQ(captions[i].Geometry.left(), c.lefts[i]) << i;
            EXPECT_TRUE(captions[i].Font.bold());
            EXPECT_EQ(captions[i].Alignment, Qt::AlignHCenter);
            EXPECT_EQ(captions[i].Caption, u"Τίτλος "_s + captions[i].Name);
            // Dimension values start at the caption's left, summary values end
            // at its right edge.
            EXPECT_EQ(values[i].Name, captions[i].Name);
            // QRect::right() is left + width − 1, so equal left and right edges also prove equal
            // widths for caption and value.
            EXPECT_EQ(values[i].Geometry.left(), captions[i].Geometry.left());
            EXPECT_EQ(values[i].Geometry.right(), captions[i].Geometry.right());
            EXPECT_EQ(values[i].Alignment, i < dimensionCount ? Qt::AlignLeft : Qt::AlignRight);
            // Each value element is bound by its column index in the cube's result table, not in
            // the source table, whose columns are different.
            EXPECT_EQ(values[i].Field, t.cube.DataSet()->fieldIndex(values[i].Name));
            // Centred vertically in their bands.
            EXPECT_EQ(captions[i].Geometry.top(),
                (TCubeReport::ColumnHeaderHeight - captions[i].Geometry.height()) / 2);
            EXPECT_EQ(
                values[i].Geometry.top(), (TCubeReport::DetailHeight - values[i].Geometry.height()) / 2);
        }
        EXPECT_EQ(r.Report().BandWidth(), c.orientation == 1 ? 1047 : 718);
        EXPECT_EQ(
            r.Report().Orientation(), c.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Without a title the title band is disabled rather than removed, so it can still be
        // looked up.
        EXPECT_EQ(band(r, TBandKind::Title).Enabled, !c.title.isEmpty());
        // The path label exists in either case; turning the path off only empties its caption.
        EXPECT_EQ(band(r, TBandKind::PageHeader).Find(u"lbFileName"_s)->Caption,
            c.path ? u"/data/sales.qmx"_s : QString());
    }
}

// Runs the four combinations of orientation and title. A title makes the report's base style bold,
// and that spreads to the detail values and the page footer; without one they stay regular.
TEST(CubeReportLayout, TitleCentredFourPointsLargerAndTheReportBoldFromThen)
{
    for (const bool landscape : { false, true }) {
        for (const QString &title : { QString(), u"Πωλήσεις ανά περιοχή"_s }) {
            SCOPED_TRACE(title.toStdString() + (landscape ? " landscape" : " portrait"));
            TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
            TCubeReport r;
            r.BuildReport(t.cube, u"/data/sales.qmx"_s, nullptr, title, landscape ? 1 : 0, true);
            const int width = r.Report().BandWidth();
            const bool titled = !title.isEmpty();
            // An untitled report takes the file path as its title.
            EXPECT_EQ(r.Report().ReportTitle(), titled ? title : u"/data/sales.qmx"_s);
            EXPECT_EQ(r.BaseStyle(), titled ? int(fsBold) : 0);
            const TReportBand &titleBand = band(r, TBandKind::Title);
            // The height is the same with and without a title, as this one fits on a single line.
            // A title that wraps makes the band taller.
            EXPECT_EQ(titleBand.Height, 40);
            if (titled) {
                const TReportElement *lb = titleBand.Find(u"lbTitle"_s);
                ASSERT_NE(lb, nullptr);
                EXPECT_EQ(lb->Caption, title);
                // Points become pixels at 96 per inch: 10 × 96 / 72 = 13.33, cut to 13. The
                // designed 6 points give 8, as checked for the footer.
                EXPECT_EQ(lb->Font.pixelSize(), 13); // 6 + 4 points
                EXPECT_EQ(lb->Geometry.left(), (width - lb->Geometry.width()) / 2);
                EXPECT_EQ(lb->Geometry.width(), reportTextWidth(lb->Font, title));
            }
            for (const TReportElement &v : band(r, TBandKind::Detail).Elements)
                EXPECT_EQ(v.Font.bold(), titled);
            // The footer: "Σελίδα: " ends 2 pixels left of the centre, the
            // number starts 2 pixels right of it, both in the report font.
            const TReportBand &footer = band(r, TBandKind::PageFooter);
            const TReportElement *caption = footer.Find(u"qrPage"_s);
            const TReportElement *number = footer.Find(u"QRPageNumber"_s);
            ASSERT_TRUE(caption && number);
            EXPECT_EQ(caption->Caption, u"Σελίδα: "_s);
            // Left plus width is the first pixel past the text. In portrait the centre is 718 / 2
            // = 359, so the caption ends at 357 and the number starts at 361. In landscape 1047 /
            // 2 truncates to 523, giving 521 and 525.
            EXPECT_EQ(caption->Geometry.left() + caption->Geometry.width(), width / 2 - 2);
            EXPECT_EQ(number->Geometry.left(), width / 2 + 2);
            EXPECT_EQ(number->Kind, TReportElementKind::PageNumber);
            EXPECT_EQ(caption->Font.bold(), titled);
            EXPECT_EQ(number->Font.bold(), titled);
            EXPECT_EQ(caption->Font.family(), u"Arial"_s);
            EXPECT_EQ(caption->Font.pixelSize(), 8);
            // Lines across the header and the footer; the path flush right.
            EXPECT_EQ(band(r, TBandKind::PageHeader).Find(u"HShape"_s)->Geometry.width(), width);
            EXPECT_EQ(footer.Find(u"FShape"_s)->Geometry.width(), width);
            const TReportElement *path = band(r, TBandKind::PageHeader).Find(u"lbFileName"_s);
            EXPECT_EQ(path->Geometry.left() + path->Geometry.width(), width);
        }
    }
}

// The chosen font supplies family, size and italics, while the title still adds its bold and its
// four points. The base style is therefore the union of both sources.
TEST(CubeReportLayout, AChosenFontReplacesTheDesignedOne)
{
    TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
    QFont chosen(u"DejaVu Serif"_s);
    chosen.setPointSize(9);
    chosen.setItalic(true);
    TCubeReport r;
    r.BuildReport(t.cube, u"f.qmx"_s, &chosen, u"Τίτλος"_s, 0, false);
    const TReportElement &value = band(r, TBandKind::Detail).Elements.at(0);
    EXPECT_EQ(value.Font.family(), u"DejaVu Serif"_s);
    EXPECT_EQ(value.Font.pixelSize(), 12); // 9 points
    EXPECT_TRUE(value.Font.italic());
    EXPECT_EQ(r.BaseStyle(), fsBold | fsItalic);
    // 9 + 4 = 13 points, and 13 × 96 / 72 = 17.33, cut to 17.
    EXPECT_EQ(band(r, TBandKind::Title).Find(u"lbTitle"_s)->Font.pixelSize(), 17); // 13 points
    // The path label keeps its own designed font.
    EXPECT_EQ(band(r, TBandKind::PageHeader).Find(u"lbFileName"_s)->Font.family(), u"Arial"_s);
}

// Calls the print hook for each result row in turn and compares the font style with the row's
// kind: 0 is data, 1 a subtotal and 2 the grand total. Styles are bit flags added to the base, so
// with a title the data and subtotal rows are both bold and only the total differs, by its
// italics.
TEST(CubeReportRows, DataSubtotalAndTotalRowsPrintInTheirStyles)
{
    for (const QString &title : { QString(), u"Τίτλος"_s }) {
        SCOPED_TRACE(title.toStdString());
        TestCube t({ { u"Region"_s, 10 }, { u"Year"_s, 10 } }, { { u"Amount"_s, 10 } });
        TCubeReport r;
        r.BuildReport(t.cube, u"f.qmx"_s, nullptr, title, 0, false);
        // A negative index would mean the report had not found the column holding the row kind,
        // and the hook could not tell the rows apart.
        ASSERT_GE(r.SummaryTypeField(), 0);
        const int base = r.BaseStyle();
        const TMemTable &result = *t.cube.DataSet();
        const int kindColumn = result.fieldIndex(u"UniInternalSummaryType"_s);
        // A copy, because the hook changes the element it is given and the report's own elements
        // are const here. The same copy goes through every row, so the hook must also take bold
        // and italics away again when a data row follows a subtotal.
        TReportElement value = band(r, TBandKind::Detail).Elements.at(0);
        ASSERT_TRUE(value.OnPrint);
        int seen[3] = {};
        for (int record = 0; record < result.recordCount(); ++record) {
            // Records are numbered in display order; physicalRow turns that into the row position
            // that column access needs.
            const int kind = int(result.column(kindColumn).integer(result.physicalRow(record)));
            value.OnPrint(value, record);
            const int expected = kind == 0 ? base : kind == 1 ? base | fsBold : base | fsBold | fsItalic;
            EXPECT_EQ(fontStyles(value.Font), expected) << "record " << record << " kind " << kind;
            ++seen[kind];
        }
        // Four region and year pairs give four data rows, the two regions one subtotal each, and
        // the whole cube one total.
        EXPECT_EQ(seen[0], 4);
        EXPECT_EQ(seen[1], 2);
        EXPECT_EQ(seen[2], 1);
    }
}

// The hook reads the row kind when a row prints, not when the report is built, so changing the
// result table after BuildReport takes effect. An unknown kind leaves the element's font as the
// previous row set it, which is why the three calls below must run in this order on one copy.
TEST(CubeReportRows, AnUnknownRowKindKeepsTheStyleBefore)
{
    TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
    TCubeReport r;
    r.BuildReport(t.cube, u"f.qmx"_s, nullptr, QString(), 0, false);
    TMemTable &result = *t.cube.DataSet();
    const int kindColumn = result.fieldIndex(u"UniInternalSummaryType"_s);
    // No rows are added; the bulk only encloses changes to rows that already exist.
    result.beginBulk(0);
    result.setInteger(kindColumn, result.physicalRow(0), 1); // subtotal
    result.setInteger(kindColumn, result.physicalRow(1), 7); // unknown
    // Only the low byte of the kind counts: 258 = 256 + 2 is read as 2, the grand total.
    result.setInteger(kindColumn, result.physicalRow(2), 256 + 2); // low byte 2
    result.endBulk();
    TReportElement value = band(r, TBandKind::Detail).Elements.at(0);
    value.OnPrint(value, 0);
    EXPECT_EQ(fontStyles(value.Font), int(fsBold));
    value.OnPrint(value, 1);
    EXPECT_EQ(fontStyles(value.Font), int(fsBold));
    value.OnPrint(value, 2);
    EXPECT_EQ(fontStyles(value.Font), fsBold | fsItalic);
}

TEST(CubeReportRows, ValuesPrintAsTheGridShowsThem)
{
    TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
    TCubeReport r;
    r.BuildReport(t.cube, u"f.qmx"_s, nullptr, QString(), 0, false);
    const TReportDataSet &data = *r.Report().DataSet();
    const TMemTable &result = *t.cube.DataSet();
    ASSERT_EQ(data.RecordCount(), result.recordCount());
    const int amount = result.fieldIndex(u"Amount"_s);
    // The first row: Athens, 1,234.5 + 20 in the Greek locale's "#,##0.00".
    EXPECT_EQ(data.FieldText(0, result.fieldIndex(u"Region"_s)), u"Αθήνα"_s);
    EXPECT_EQ(data.FieldText(0, amount), u"1.254,50"_s);
    for (int record = 0; record < data.RecordCount(); ++record)
        EXPECT_EQ(data.FieldText(record, amount), result.displayText(amount, result.physicalRow(record)));
    // A default-constructed QLocale copies the current default, so this keeps it for restoring.
    // The default is process-wide, and leaving it changed would alter the number formats in later
    // tests.
    const QLocale greek;
    QLocale::setDefault(QLocale::c());
    // The same report now gives the other separators without being rebuilt, so the text is
    // formatted on each call and not stored.
    EXPECT_EQ(data.FieldText(0, amount), u"1,254.50"_s);
    QLocale::setDefault(greek);
}

// PDF text of a report, page by page.
struct PrintedReport {
    // QPdfDocument goes on reading from this device after load, so the buffer is declared first
    // and destroyed last.
    QBuffer buffer;
    QPdfDocument pdf;
    explicit PrintedReport(const TReport &report)
    {
        // The data must be set before the buffer is opened, because QBuffer ignores setData while
        // it is open.
        buffer.setData(report.PdfDocument());
        buffer.open(QIODevice::ReadOnly);
        pdf.load(&buffer);
    }
    // The index starts at zero, so page(1) is the second sheet.
    QString page(int i) { return pdf.getAllText(i).text(); }
};

// A long path wraps inside the band, flush right, and the header band grows
// by its extra lines with its line kept under the text.
TEST(CubeReportLayout, ALongPathWrapsAndTheHeaderGrows)
{
    // Mixes words with spaces and long runs without any, so wrapping has to cope with both. Each
    // repeat is 49 + 36 = 85 characters; three make 255 and the file name adds 13.
    const QString longPath
        = (u"/αρχεία/πολύ μεγάλος φάκελος αναφορών/υποφάκελος_"_s + u"x"_s.repeated(36)).repeated(3)
        + u"/πωλήσεις.qmx"_s; // 268 characters
    ASSERT_EQ(longPath.size(), 268);
    struct Case {
        const char *name;
        QString path;
        bool show;
        int orientation;
        bool wraps;
    };
    const Case cases[] = {
        { "short path", u"/data/sales.qmx"_s, true, 0, false },
        { "long path, portrait", longPath, true, 0, true },
        { "long path, landscape", longPath, true, 1, true },
        { "long path not printed", longPath, false, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
        TCubeReport r;
        r.BuildReport(t.cube, c.path, nullptr, QString(), c.orientation, c.show);
        const TReportBand &header = band(r, TBandKind::PageHeader);
        const TReportElement *path = header.Find(u"lbFileName"_s);
        const TReportElement *rule = header.Find(u"HShape"_s);
        ASSERT_TRUE(path && rule);
        const int width = r.Report().BandWidth();
        // Measured from the element's caption and not from c.path, since the caption is empty when
        // the path is not printed.
        const QStringList lines = reportWrapLines(path->Font, path->Caption, width);
        EXPECT_EQ(lines.size() > 1, c.wraps);
        EXPECT_TRUE(path->WordWrap);
        EXPECT_GE(path->Geometry.left(), 0);
        EXPECT_EQ(path->Geometry.right(), width - 1); // flush right
        EXPECT_EQ(path->Geometry.height(), reportTextHeight(path->Font) * int(lines.size()));
        // The designed height already holds one line, so only the extra ones add to it: a path of
        // three lines makes the band two text heights taller.
        EXPECT_EQ(header.Height,
            TCubeReport::PageHeaderHeight + reportTextHeight(path->Font) * int(lines.size() - 1));
        EXPECT_GT(rule->Geometry.top(), path->Geometry.bottom());
        EXPECT_LT(rule->Geometry.bottom(), header.Height);
        for (const QString &line : lines)
            EXPECT_LE(reportTextWidth(path->Font, line), width);
    }

    // On paper: every piece of the path inside the page's margins, the
    // header's line under it, the column captions under that.
    TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
    TCubeReport r;
    r.BuildReport(t.cube, longPath, nullptr, QString(), 0, true);
    PrintedReport printed(r.Report());
    ASSERT_EQ(printed.pdf.status(), QPdfDocument::Status::Ready);
    const QString text = printed.page(0);
    // 10 millimetres in PDF points: 10 / 25.4 × 72 = 28.35. The half point allowed below covers
    // rounding from pixels to points.
    const double marginPt = 10 / 25.4 * 72;
    const double pageWidth = printed.pdf.pagePointSize(0).width();
    QString found;
    // Wraps the path again at the portrait band width in the designed font, which gives the same
    // pieces the report should have printed.
    for (const QString &line : reportWrapLines(TCubeReport::DesignedFont(), longPath, 718)) {
        const qsizetype at = text.indexOf(line);
        ASSERT_GE(at, 0) << line.toStdString() << "\nin: " << text.toStdString();
        // The position found in the page text also serves as the start index of the selection,
        // whose box shows where that piece lies on the sheet.
        const QRectF box = printed.pdf.getSelectionAtIndex(0, int(at), int(line.size())).boundingRectangle();
        EXPECT_GE(box.left(), marginPt - 0.5) << line.toStdString();
        EXPECT_LE(box.right(), pageWidth - marginPt + 0.5) << line.toStdString();
        found += line;
    }
    // Spaces are left out on both sides, because a break at a space may drop it. Apart from that,
    // the pieces must add up to the whole path with nothing lost or repeated.
    EXPECT_EQ(found.remove(u' '), QString(longPath).remove(u' '));
    const qsizetype caption = text.indexOf(u"Τίτλος Region"_s);
    ASSERT_GE(caption, 0);
    // 13 is the length of "Τίτλος Region", and 12 below that of the file name. Vertical positions
    // grow downwards, so a larger top means further down the page.
    const QRectF captionBox = printed.pdf.getSelectionAtIndex(0, int(caption), 13).boundingRectangle();
    const qsizetype last = text.indexOf(u"πωλήσεις.qmx"_s);
    EXPECT_GT(
        captionBox.top(), printed.pdf.getSelectionAtIndex(0, int(last), 12).boundingRectangle().bottom());
}

// A title wider than the band wraps into centred lines inside it.
TEST(CubeReportLayout, ALongTitleWrapsInsideTheBand)
{
    TestCube t({ { u"Region"_s, 10 } }, { { u"Amount"_s, 10 } });
    const QString title = u"Πωλήσεις ανά περιοχή, κατηγορία προϊόντος και μήνα "_s.repeated(3);
    TCubeReport r;
    r.BuildReport(t.cube, u"f.qmx"_s, nullptr, title, 0, false);
    const TReportBand &titleBand = band(r, TBandKind::Title);
    const TReportElement *lb = titleBand.Find(u"lbTitle"_s);
    ASSERT_NE(lb, nullptr);
    const int width = r.Report().BandWidth();
    const QStringList lines = reportWrapLines(lb->Font, title, width);
    ASSERT_GT(lines.size(), 1);
    EXPECT_TRUE(lb->WordWrap);
    // A title that fits is as wide as its text and centred; one that wraps takes the whole band
    // from its left edge.
    EXPECT_EQ(lb->Geometry.left(), 0);
    EXPECT_EQ(lb->Geometry.width(), width);
    EXPECT_EQ(
        titleBand.Height, TCubeReport::TitleHeight + reportTextHeight(lb->Font) * int(lines.size() - 1));
    EXPECT_GE(lb->Geometry.top(), 0);
    EXPECT_LE(lb->Geometry.bottom(), titleBand.Height);
    PrintedReport printed(r.Report());
    QString text = printed.page(0);
    // The extracted text breaks where the title wrapped, so line ends and spaces are removed
    // before comparing.
    text.remove(u'\n').remove(u'\r').remove(u' ');
    EXPECT_TRUE(text.contains(QString(title).remove(u' ')));
}

// A caption wider than its column wraps, never cut; the column header band
// grows for all columns and every caption stands centred in it.
TEST(CubeReportLayout, WideColumnTitlesWrapAndTheBandGrowsForAll)
{
    // A caption of several words that fits half the band but not a narrow column.
    const QString unitPrice = u"Μέση τιμή μονάδας (€)"_s;
    struct Case {
        const char *name;
        int regionSize;
        int amountSize;
        bool grows;
    };
    const Case cases[] = {
        { "wide columns keep one line", 10, 10, false },
        { "a narrow summary column wraps its title", 60, 4, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sizes 60 and 4 leave the summary 4 / 64 of the band, under 45 of its 718 pixels, so the
        // title must wrap. With 10 and 10 it gets nearly half.
        TestCube t({ { u"Region"_s, c.regionSize } }, { { u"Amount"_s, c.amountSize } });
        // The caption is replaced after the cube has been calculated but before BuildReport, which
        // takes the display text as it stands then.
        t.cube.FindSummary(u"Amount"_s)->SetCubeFieldDisplay(unitPrice);
        TCubeReport r;
        r.BuildReport(t.cube, u"f.qmx"_s, nullptr, QString(), 0, false);
        const TReportBand &columns = band(r, TBandKind::ColumnHeader);
        ASSERT_EQ(columns.Elements.size(), 2u);
        // Summaries come after the dimensions, so the second element is Amount.
        const TReportElement &amount = columns.Elements[1];
        const QStringList lines = reportWrapLines(amount.Font, unitPrice, amount.Geometry.width());
        EXPECT_EQ(lines.size() > 1, c.grows) << lines.join(u'|').toStdString();
        const int h = reportTextHeight(amount.Font);
        EXPECT_EQ(columns.Height, TCubeReport::ColumnHeaderHeight + h * int(lines.size() - 1));
        // Includes the Region caption, which has one line: it too must move down to the middle of
        // the taller band.
        for (const TReportElement &e : columns.Elements) {
            EXPECT_TRUE(e.WordWrap);
            EXPECT_EQ(e.Geometry.top(), (columns.Height - e.Geometry.height()) / 2) << e.Name.toStdString();
        }
        for (const QString &line : lines)
            EXPECT_LE(reportTextWidth(amount.Font, line), amount.Geometry.width()) << line.toStdString();

        // On paper the whole title is there, first character to last.
        PrintedReport printed(r.Report());
        QString text = printed.page(0);
        text.remove(u'\n').remove(u'\r').remove(u' ');
        EXPECT_TRUE(text.contains(QString(unitPrice).remove(u' '))) << text.toStdString();
    }
}

// Pages after the first start with their group's dimension values where
// the result table leaves them blank; the table itself keeps its blanks.
TEST(CubeReportRows, EveryPageAfterTheFirstStartsWithItsGroupsValues)
{
    // Declared before the cube that will point to it, as in TestCube.
    TMemTable source;
    source.addField(u"Region"_s, ftString, 20);
    source.addField(u"City"_s, ftString, 20);
    source.addField(u"Year"_s, ftInteger);
    source.addField(u"Amount"_s, ftFloat);
    source.createDataSet();
    // Two regions of two cities, 30 years each: groups span pages.
    const QString regions[] = { u"Ήπειρος"_s, u"Θεσσαλία"_s };
    const QString cities[2][2] = { { u"Άρτα"_s, u"Ιωάννινα"_s }, { u"Βόλος"_s, u"Λάρισα"_s } };
    const int first = source.beginBulk(2 * 2 * 30);
    // Runs on through the three nested loops and is never reset, so the 2 × 2 × 30 = 120 rows fill
    // the bulk without gaps, years 1990 to 2019 for each city.
    int row = first;
    for (int g = 0; g < 2; ++g)
        for (int c = 0; c < 2; ++c)
            for (int y = 0; y < 30; ++y, ++row) {
                source.setString(0, row, regions[g]);
                source.setString(1, row, cities[g][c]);
                source.setInteger(2, row, 1990 + y);
                source.setReal(3, row, y + 0.5);
            }
    source.endBulk();
    TUniCube cube;
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σύνολο"_s);
    cube.SetFinalTotalString(u"Γενικό Σύνολο"_s);
    for (const QString &name : { u"Region"_s, u"City"_s, u"Year"_s }) {
        TCubeField *d = cube.Dimensions()->Add();
        d->SetCubeFieldName(name);
        d->SetCubeFieldDisplay(name);
        d->SetCubeFieldSize(10);
        d->SetActive(true);
        static_cast<TDimensionField *>(d)->SetSubTotal(true);
    }
    TCubeField *amount = cube.Summaries()->Add();
    amount->SetCubeFieldName(u"Amount"_s);
    amount->SetCubeFieldDisplay(u"Amount"_s);
    amount->SetCubeFieldSize(10);
    amount->SetActive(true);
    cube.SetDecisionDataset(&source);

    TCubeReport r;
    r.BuildReport(cube, u"f.qmx"_s, nullptr, QString(), 0, false);
    const TReportDataSet &data = *r.Report().DataSet();
    const TMemTable &result = *cube.DataSet();
    const int regionField = result.fieldIndex(u"Region"_s), cityField = result.fieldIndex(u"City"_s),
              yearField = result.fieldIndex(u"Year"_s);
    const int kindField = result.fieldIndex(u"UniInternalSummaryType"_s);

    // What each record's group is, read from the top as a reader would.
    std::vector<std::array<QString, 2>> group(size_t(data.RecordCount()));
    std::array<QString, 2> current;
    for (int rec = 0; rec < data.RecordCount(); ++rec) {
        // Only data rows may change the current names. The dimension cells of subtotal rows can
        // hold a total caption, which would otherwise be taken for a region or city.
        if (data.FieldInteger(rec, kindField) == 0) {
            if (!data.FieldText(rec, regionField).isEmpty())
                current[0] = data.FieldText(rec, regionField);
            if (!data.FieldText(rec, cityField).isEmpty())
                current[1] = data.FieldText(rec, cityField);
        }
        group[size_t(rec)] = current;
    }

    // Every page start after the first, and some rows that are no page start.
    std::vector<int> starts;
    // Starting at 1 leaves out the first page, which needs no repeated names. After that, the
    // first detail row placed on each new page is recorded.
    int lastPage = 1;
    for (const TBandPlacement &p : r.Report().Placements())
        if (p.Band == TBandKind::Detail && p.Page != lastPage) {
            starts.push_back(p.Record);
            lastPage = p.Page;
        }
    ASSERT_GE(starts.size(), 3u);
    // Count the rows where a name really had to be repeated; without them the loop could pass on a
    // table that has no blank cells.
    int checkedBlank = 0, checkedSubtotal = 0;
    for (int rec = 0; rec < data.RecordCount(); ++rec) {
        SCOPED_TRACE(rec);
        const int kind = int(data.FieldInteger(rec, kindField));
        const QString region = data.FieldText(rec, regionField), city = data.FieldText(rec, cityField);
        // The grand total belongs to no group, so nothing is repeated for it.
        if (kind == 2) {
            EXPECT_TRUE(r.GroupText(rec, 0).isEmpty());
            EXPECT_TRUE(r.GroupText(rec, 1).isEmpty());
            continue;
        }
        // GroupText answers for any record, whether or not it starts a page. It gives the group's
        // name only where the row's own cell is blank, and an empty string where the cell already
        // shows a value.
        EXPECT_EQ(r.GroupText(rec, 0), region.isEmpty() ? group[size_t(rec)][0] : QString());
        if (kind == 0) {
            EXPECT_EQ(r.GroupText(rec, 1), city.isEmpty() ? group[size_t(rec)][1] : QString());
            checkedBlank += region.isEmpty() && city.isEmpty();
        } else {
            // A city subtotal repeats its region; its own caption stays.
            EXPECT_TRUE(r.GroupText(rec, 1).isEmpty());
            checkedSubtotal += region.isEmpty() && !city.isEmpty();
        }
        EXPECT_TRUE(r.GroupText(rec, 2).isEmpty()); // the year is always shown
    }
    EXPECT_GT(checkedBlank, 0);
    EXPECT_GT(checkedSubtotal, 0);
    // The result table keeps its blank cells.
    EXPECT_TRUE(result.column(regionField).displayText(result.physicalRow(1)).isEmpty());

    // On paper: each later page's first line names its region and city.
    PrintedReport printed(r.Report());
    // The first page is not among the starts, hence one more page than entries.
    ASSERT_EQ(printed.pdf.pageCount(), int(starts.size()) + 1);
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i + 2 << " record " << starts[i]);
        // starts[0] belongs to the second page, which has index 1; the trace above counts pages
        // from one and so says 2.
        const QString page = printed.page(int(i) + 1);
        const int rec = starts[i];
        if (data.FieldInteger(rec, kindField) == 2)
            continue;
        const QString region = group[size_t(rec)][0];
        EXPECT_TRUE(page.contains(region)) << page.left(300).toStdString();
        // The year (or subtotal caption) of the first line follows the names.
        const QString own = data.FieldInteger(rec, kindField) == 0 ? data.FieldText(rec, yearField)
                                                                   : data.FieldText(rec, cityField);
        EXPECT_LT(page.indexOf(region), page.indexOf(own));
    }
    EXPECT_FALSE(printed.page(1).isEmpty());
}

} // namespace
