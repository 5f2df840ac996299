/*
 * Checks how a report lays its bands out on A4 pages and what then reaches the printed page.
 * Layout is judged from placements and page counts in 96 dpi pixels. Printed output is judged by
 * writing a PDF into memory, loading it again and reading its text and positions in points. A
 * numbered data set and bands of one known height feed the paging tests, so the page a record
 * lands on can be worked out by hand. No test shares a report with another, so their order does
 * not matter.
 */
#include "platform/base/error.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Records "r0", "r1", ... in one field.
class TCountData : public TReportDataSet
{
public:
    explicit TCountData(int records)
        : m_records(records)
    {
    }
    int RecordCount() const override { return m_records; }
    // N is the one known name, at index 0; -1 stands for an unknown name.
    int FieldIndex(const QString &name) const override { return name == u"N"_s ? 0 : -1; }
    // The text carries the record number, so the text read back from a PDF page tells which
    // records landed there: record 6 prints as "r6". The field index is ignored.
    QString FieldText(int record, int) const override { return u"r%1"_s.arg(record); }
    qint64 FieldInteger(int record, int) const override { return record; }

private:
    int m_records;
};

// Builds a plain label that callers turn into another kind by changing Kind afterwards; the
// caption can then stay empty. The font size is set in pixels, the unit the geometry uses.
TReportElement labelAt(const QString &caption, QRect geometry)
{
    TReportElement e;
    e.Kind = TReportElementKind::Label;
    e.Caption = caption;
    e.Geometry = geometry;
    QFont font(u"Arial"_s);
    font.setPixelSize(12);
    e.Font = font;
    return e;
}

// A report whose bands are all 100 pixels high, with n records.
struct TBandedReport {
    // Declared before the report, which is given its address: the data is built first and
    // destroyed last. A copy of this struct would still point at the data of the original.
    TCountData data;
    TReport report;
    explicit TBandedReport(int records, bool title = true)
        : data(records)
    {
        for (TBandKind kind : { TBandKind::PageHeader, TBandKind::Title, TBandKind::ColumnHeader,
                 TBandKind::Detail, TBandKind::PageFooter })
            report.Band(kind).Height = 100;
        // Without the title the first page gains 100 pixels, room for one more record: 7 instead
        // of 6.
        report.Band(TBandKind::Title).Enabled = title;
        report.SetDataSet(&data);
    }
};

// The buffer and the document belong to the caller. The document may read from the buffer for as
// long as it is used, so callers declare the buffer first and it is destroyed last. A load that
// fails shows only in the document's status or page count.
QPdfDocument *loadPdf(const QByteArray &bytes, QBuffer &buffer, QPdfDocument &document)
{
    // Must come before open(), as QBuffer ignores setData() while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    return &document;
}

TEST(ReportPage, A4WithTenMillimetreMarginsInNinetySixDpiPixels)
{
    TReport report;
    EXPECT_EQ(report.Orientation(), QPageLayout::Portrait);
    EXPECT_EQ(report.BandWidth(), 718); // 189.97 mm
    EXPECT_EQ(report.PageHeight(), 1046); // 277 mm, whole pixels
    EXPECT_EQ(report.PageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(report.PageLayout().margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
    report.SetOrientation(QPageLayout::Landscape);
    // 277 mm are 1046.9 pixels: 1047 is expected here as a width, but 1046 above as a height,
    // where the fraction is dropped.
    EXPECT_EQ(report.BandWidth(), 1047); // 276.97 mm
    EXPECT_EQ(report.PageHeight(), 718); // 190 mm
    EXPECT_EQ(report.PageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(reportPixels(6.35), 24);
    // 10.58 mm are 39.99 pixels, so this value tells rounding from cutting, which would give 39.
    EXPECT_EQ(reportPixels(10.58), 40);
    EXPECT_EQ(reportPixels(6.88), 26);
}

TEST(ReportPages, HeaderAndFooterOnEveryPageTitleOnceDetailsBetween)
{
    // 1,046 pixels a page: the footer at 946; the first page holds header,
    // title, column header and 6 lines (300..900), later pages 7 (200..900).
    struct Case {
        int records;
        bool title;
        int pages;
    };
    // The counts sit on both sides of each page break: 6 records fill the first page and the 7th
    // opens a second, 6 + 7 = 13 fill two and the 14th opens a third. Without the title the limit
    // moves from 6 to 7. No records still gives one page.
    for (const Case c : { Case { 0, true, 1 }, Case { 6, true, 1 }, Case { 7, true, 2 }, Case { 13, true, 2 },
             Case { 14, true, 3 }, Case { 7, false, 1 }, Case { 8, false, 2 } }) {
        SCOPED_TRACE(testing::Message() << c.records << " records, title " << c.title);
        TBandedReport r(c.records, c.title);
        const auto places = r.report.Placements();
        EXPECT_EQ(r.report.PageCount(), c.pages);
        // Counts the placements of each band by page number, which starts at 1. Reading a band
        // that was not placed creates a count of 0, which the title check below relies on for
        // later pages.
        std::map<int, std::map<TBandKind, int>> perPage;
        int nextRecord = 0;
        for (const TBandPlacement &p : places) {
            ++perPage[p.Page][p.Band];
            if (p.Band == TBandKind::Detail) {
                // Comparing with a running number proves that records come in order, with no gap
                // or repeat, across page breaks too; the total is checked after the loop.
                EXPECT_EQ(p.Record, nextRecord++);
                EXPECT_LE(p.Top + 100, 946); // never over the footer
            } else {
                // Bands that do not belong to a record carry -1.
                EXPECT_EQ(p.Record, -1);
            }
            if (p.Band == TBandKind::PageFooter) {
                EXPECT_EQ(p.Top, 946);
            }
            if (p.Band == TBandKind::PageHeader) {
                EXPECT_EQ(p.Top, 0);
            }
        }
        EXPECT_EQ(nextRecord, c.records);
        ASSERT_EQ(int(perPage.size()), c.pages);
        for (auto &[page, bands] : perPage) {
            EXPECT_EQ(bands[TBandKind::PageHeader], 1) << page;
            EXPECT_EQ(bands[TBandKind::PageFooter], 1) << page;
            EXPECT_EQ(bands[TBandKind::ColumnHeader], 1) << page;
            EXPECT_EQ(bands[TBandKind::Title], page == 1 && c.title ? 1 : 0) << page;
        }
    }
}

TEST(ReportPages, BandsTallerThanThePageStillPrintOneLineAPage)
{
    TBandedReport r(3);
    // No line can fit into 1046 pixels, so a layout that only moved on to a new page and tried
    // again would never end. Each page has to take at least one line even when it is too tall, so
    // 3 records make 3 pages.
    r.report.Band(TBandKind::Detail).Height = 2000;
    EXPECT_EQ(r.report.PageCount(), 3);
}

TEST(ReportPaint, PdfPagesCarryTheTextsAtTheirPlaceScaledFromNinetySixDpi)
{
    // 13 records split as r0 to r5 on the first page and r6 to r12 on the second, which the text
    // checks below depend on.
    TBandedReport r(13);
    r.report.SetReportTitle(u"Δοκιμή"_s);
    // 96 layout pixels = 1 inch = 72 points, after the 10 mm margin.
    r.report.Band(TBandKind::PageHeader).Elements.push_back(labelAt(u"ΚΕΦΑΛΙ"_s, QRect(96, 0, 200, 20)));
    TReportElement number = labelAt(QString(), QRect(0, 0, 100, 20));
    number.Kind = TReportElementKind::PageNumber;
    r.report.Band(TBandKind::PageFooter).Elements.push_back(number);
    TReportElement value = labelAt(QString(), QRect(0, 0, 100, 20));
    value.Kind = TReportElementKind::Field;
    // The field is chosen by its index in the data set, not by its name.
    value.Field = 0;
    r.report.Band(TBandKind::Detail).Elements.push_back(value);

    QBuffer buffer;
    QPdfDocument pdf;
    loadPdf(r.report.PdfDocument(), buffer, pdf);
    ASSERT_EQ(pdf.status(), QPdfDocument::Status::Ready);
    ASSERT_EQ(pdf.pageCount(), 2);
    EXPECT_EQ(pdf.metaData(QPdfDocument::MetaDataField::Title).toString(), u"Δοκιμή"_s);
    // The position of a text in this string is used further down as its character index on the PDF
    // page.
    const QString first = pdf.getAllText(0).text();
    const QString second = pdf.getAllText(1).text();
    for (const QString &page : { first, second })
        EXPECT_TRUE(page.contains(u"ΚΕΦΑΛΙ"_s)) << page.toStdString();
    EXPECT_TRUE(first.contains(u"r5"_s));
    EXPECT_FALSE(first.contains(u"r6"_s));
    EXPECT_TRUE(second.contains(u"r6"_s));
    EXPECT_TRUE(second.contains(u"r12"_s));
    EXPECT_TRUE(second.contains(u"2"_s));

    // Where the header text landed: 10 mm + 1 inch from the left edge.
    const QPdfSelection header = pdf.getSelectionAtIndex(0, int(first.indexOf(u"ΚΕΦΑΛΙ"_s)), 6);
    ASSERT_TRUE(header.isValid());
    // 10 mm are 28.35 points, so the header text, 96 pixels further right, should start near
    // 100.35. The tolerances leave room for the space around the glyphs.
    const double marginPt = 10 / 25.4 * 72;
    EXPECT_NEAR(header.boundingRectangle().left(), marginPt + 72, 2.0);
    EXPECT_NEAR(header.boundingRectangle().top(), marginPt, 4.0);
}

TEST(ReportPaint, PrintEventsChangeLaterLinesAndEveryPrintingStartsAfresh)
{
    TBandedReport r(3);
    std::vector<bool> boldSeen;
    TReportElement value = labelAt(u"x"_s, QRect(0, 0, 100, 20));
    // The handler gets the element by reference before it is drawn, so a change made for one line
    // is still there for the next. The vector it captures must outlive both printings.
    value.OnPrint = [&](TReportElement &e, int) {
        boldSeen.push_back(e.Font.bold());
        e.Font.setBold(true);
    };
    r.report.Band(TBandKind::Detail).Elements.push_back(value);
    for (int printing = 0; printing < 2; ++printing) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        r.report.Print(&writer);
    }
    // Three records printed twice: the first line of each printing finds the plain font, the two
    // after it find the bold set by the line before. The fourth value would be true if the first
    // printing left its change behind.
    EXPECT_EQ(boldSeen, (std::vector<bool> { false, true, true, false, true, true }));
    // The element stored in the report keeps its own font after printing.
    EXPECT_FALSE(r.report.Band(TBandKind::Detail).Elements[0].Font.bold());
}

TEST(ReportPaint, LandscapeReportsPrintOnLandscapePages)
{
    TBandedReport r(1);
    r.report.SetOrientation(QPageLayout::Landscape);
    QBuffer buffer;
    QPdfDocument pdf;
    loadPdf(r.report.PdfDocument(), buffer, pdf);
    ASSERT_EQ(pdf.pageCount(), 1);
    const QSizeF size = pdf.pagePointSize(0);
    EXPECT_GT(size.width(), size.height());
    // The long side of A4, 297 mm, is 842 points.
    EXPECT_NEAR(size.width(), 842, 1);
}

TEST(ReportFonts, PointsBecomeLayoutPixels)
{
    QFont six(u"Arial"_s);
    six.setPointSize(6);
    // 6 points at 96 dpi are 6 * 96 / 72 = 8 pixels, a whole number, so the way back to points is
    // exact.
    EXPECT_EQ(reportFont(six).pixelSize(), 8);
    EXPECT_DOUBLE_EQ(reportFontPoints(reportFont(six)), 6);
    QFont ten(u"Arial"_s);
    ten.setPointSize(10);
    // 10 points are 13.33 pixels and become 13, so such a size cannot return exactly; that is why
    // only 6 is checked both ways.
    EXPECT_EQ(reportFont(ten).pixelSize(), 13);
    // A trailing blank counts towards the width.
    EXPECT_GT(reportTextWidth(six, u"Σελίδα: "_s), reportTextWidth(six, u"Σελίδα:"_s));
    EXPECT_GE(reportTextHeight(six), 8);
}

TEST(ReportFonts, TextsWrapToTheirWidthAndNeverLoseACharacter)
{
    QFont font(u"Arial"_s);
    font.setPixelSize(8);
    // Mixes blanks, slashes and a long name without blanks, so that one text needs several ways of
    // breaking.
    const QString path = u"/home/χρήστης/Έγγραφα/αναφορές/2024/Πωλήσεις ανά περιοχή και μήνα/"_s.repeated(4)
        + u"πολύ_μεγάλο_όνομα_αρχείου_χωρίς_κενά_που_δεν_χωράει_σε_μία_γραμμή.qmx"_s;
    struct Case {
        const char *name;
        QString text;
        int width;
        int lines; // 0: more than one, not counted exactly
    };
    const Case cases[] = {
        { "fits on one line", u"Μέση τιμή"_s, 200, 1 },
        { "empty text is one empty line", QString(), 50, 1 },
        { "breaks at the blank", u"Μέση τιμή μονάδας (€)"_s,
            reportTextWidth(font, u"Μέση τιμή μονάδας"_s) + 1, 2 },
        { "a word wider than the width is broken inside", u"Αποθεματικό"_s, reportTextWidth(font, u"Αποθ"_s),
            0 },
        { "a long path", path, 718, 0 },
        { "a one-pixel width still keeps every character", u"αβγ"_s, 1, 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = reportWrapLines(font, c.text, c.width);
        if (c.lines > 0) {
            EXPECT_EQ(lines.size(), c.lines) << lines.join(u'|').toStdString();
        } else {
            EXPECT_GT(lines.size(), 1) << lines.join(u'|').toStdString();
        }
        // Nothing lost but the blanks the lines break at.
        QString joined = lines.join(QString());
        QString expected = c.text;
        joined.remove(u' ');
        expected.remove(u' ');
        EXPECT_EQ(joined, expected);
        // At one pixel not even a single character fits. Each then gets a line of its own, which
        // is wider than allowed, so the limit is not checked there.
        if (c.width > 1) {
            for (const QString &line : lines)
                EXPECT_LE(reportTextWidth(font, line), c.width) << line.toStdString();
        }
    }
}

TEST(ReportPaint, WrappedLabelsPrintEveryLineInsideTheirBox)
{
    // A report without records still prints one page with its header, so the label appears exactly
    // once.
    TBandedReport r(0);
    const QString text = u"αλφα βήτα γάμμα δέλτα έψιλον ζήτα ήτα θήτα"_s;
    TReportElement label = labelAt(text, QRect(96, 0, 96, 60));
    label.WordWrap = true;
    label.Alignment = Qt::AlignRight;
    r.report.Band(TBandKind::PageHeader).Elements.push_back(label);
    // Wrapped with the label's own font and box width, so these are the lines the printed label
    // should show.
    const QStringList lines = reportWrapLines(label.Font, text, 96);
    ASSERT_GT(lines.size(), 2);

    QBuffer buffer;
    QPdfDocument pdf;
    loadPdf(r.report.PdfDocument(), buffer, pdf);
    ASSERT_EQ(pdf.status(), QPdfDocument::Status::Ready);
    const QString all = pdf.getAllText(0).text();
    const double marginPt = 10 / 25.4 * 72;
    // Below any position on the page, so the first line passes the order check.
    double lastTop = -1;
    for (const QString &line : lines) {
        const qsizetype at = all.indexOf(line);
        ASSERT_GE(at, 0) << line.toStdString() << " in " << all.toStdString();
        const QRectF box = pdf.getSelectionAtIndex(0, int(at), int(line.size())).boundingRectangle();
        // Inside 1 to 2 inches from the margin, each line below the one before.
        EXPECT_GE(box.left(), marginPt + 72 - 1) << line.toStdString();
        EXPECT_LE(box.right(), marginPt + 144 + 1) << line.toStdString();
        EXPECT_GT(box.top(), lastTop);
        lastTop = box.top();
    }
}

TEST(ReportPaint, PageStartTextReplacesTheValueOnlyOnTheFirstLineOfLaterPages)
{
    // 6 lines on the first page, 7 on each later one (see above).
    TBandedReport r(20);
    std::vector<int> asked;
    TReportElement value = labelAt(QString(), QRect(0, 0, 200, 20));
    value.Kind = TReportElementKind::Field;
    value.Field = 0;
    value.PageStartText = [&](int record) {
        asked.push_back(record);
        return record == 13 ? QString() : u"ΟΜΑΔΑ%1"_s.arg(record);
    };
    r.report.Band(TBandKind::Detail).Elements.push_back(value);
    QBuffer buffer;
    QPdfDocument pdf;
    loadPdf(r.report.PdfDocument(), buffer, pdf);
    ASSERT_EQ(pdf.pageCount(), 3);
    // Asked once for each later page and not at all for the first page, whose opening line is
    // record 0.
    EXPECT_EQ(asked, (std::vector<int> { 6, 13 }));
    const QString second = pdf.getAllText(1).text();
    const QString third = pdf.getAllText(2).text();
    EXPECT_TRUE(second.contains(u"ΟΜΑΔΑ6"_s)) << second.toStdString();
    // The replaced value must not be printed as well; r7 on the next line shows that only the
    // first line changes.
    EXPECT_FALSE(second.contains(u"r6"_s)) << second.toStdString();
    EXPECT_TRUE(second.contains(u"r7"_s));
    // An empty answer keeps the record's own text.
    EXPECT_TRUE(third.contains(u"r13"_s)) << third.toStdString();
    EXPECT_FALSE(pdf.getAllText(0).text().contains(u"ΟΜΑΔΑ"_s));
}

} // namespace

// The callback gets each page number once the page is done, and returning false ends the printing
// there. The page just told stays in the PDF, which must still load: stopping after 3 leaves 3
// pages of the 29 that 200 records would fill.
TEST(ReportPaint, PagesAreToldAsTheyAreDoneAndCanStopThePrinting)
{
    const struct {
        int records;
        int stopAfter; // 0: never
        std::vector<int> told;
        int pdfPages;
    } cases[] = {
        { 13, 0, { 1, 2 }, 2 },
        { 13, 1, { 1 }, 1 },
        { 200, 3, { 1, 2, 3 }, 3 },
        { 0, 0, { 1 }, 1 },
    };
    for (const auto &c : cases) {
        TBandedReport r(c.records);
        TReportElement value = labelAt(QString(), QRect(0, 0, 100, 20));
        value.Kind = TReportElementKind::Field;
        value.Field = 0;
        r.report.Band(TBandKind::Detail).Elements.push_back(value);
        std::vector<int> told;
        r.report.OnPageDone = [&](int page) {
            told.push_back(page);
            // Page numbers start at 1, so a stopAfter of 0 never matches and the printing runs to
            // its end.
            return page != c.stopAfter;
        };
        // Written into a device page by page, as the tool writes big reports.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        r.report.WritePdf(&out);
        EXPECT_EQ(told, c.told) << c.records << " " << c.stopAfter;
        QBuffer in;
        QPdfDocument pdf;
        loadPdf(out.data(), in, pdf);
        EXPECT_EQ(pdf.pageCount(), c.pdfPages);
        // PageCount() describes the whole layout, so it can match the PDF only when nothing
        // stopped the printing.
        if (c.stopAfter == 0) {
            EXPECT_EQ(r.report.PageCount(), c.pdfPages);
        }
    }
}
