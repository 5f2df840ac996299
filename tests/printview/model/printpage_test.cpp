#include "platform/text/codepages.h"
#include "printview/model/invoice_fixture.h"
#include "printview/model/printfile.h"
#include "printview/model/printpage.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

int advance(const TPrintAttributes &attributes, const QString &text)
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    return QFontMetrics(TPrintPageRenderer::PrintFont(attributes), &device).horizontalAdvance(text);
}

TEST(PrintPage, TheFontHasEveryGlyphOfBothCodePages)
{
    // Greek text and frames must never fall back to another font or a box.
    const QFont font = TPrintPageRenderer::PrintFont({});
    EXPECT_EQ(QFontInfo(font).family(), TPrintPageRenderer::FontFamily());
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
    const QFontMetrics metrics(font);
    for (TCodePage page : { TCodePage::Cp737, TCodePage::Iso8859_7 }) {
        const char16_t *table = codePageTable(page);
        for (int byte = 0x20; byte < 0x100; ++byte) {
            const char16_t c = table[byte];
            if (c == 0xFFFD || c == 0x7F || (c >= 0x80 && c < 0xA0))
                continue;
            EXPECT_TRUE(metrics.inFont(QChar(c))) << "byte " << byte << " U+" << std::hex << int(c);
        }
    }
}

// Lines far down a page (some 165 million lines) or far to the right stop
// at a large coordinate instead of overflowing into negative ones.
TEST(PrintPage, CoordinatesDoNotOverflow)
{
    TPrintPageRenderer renderer;
    TPageExtents extents;
    std::vector<TPlacedRun> runs;
    TPrintAttributes attributes;
    int y = std::numeric_limits<int>::max() - renderer.LineHeight() / 2;
    for (int line = 0; line < 3; ++line) {
        const int next
            = renderer.LayoutLine("\x1BW1wide", y, attributes, TPrintCodePage::cp437, extents, &runs);
        EXPECT_GE(next, std::numeric_limits<int>::max() / 4) << "line " << line;
        EXPECT_LE(next, std::numeric_limits<int>::max());
        y = next;
    }
    for (const TPlacedRun &run : runs)
        EXPECT_GE(run.Y, 0);
    EXPECT_GT(extents.PageWidth, 0);
}

TEST(PrintPage, RunsAreFollowedByATwoPixelGap)
{
    TPrintPageRenderer renderer;
    TPageExtents extents;
    std::vector<TPlacedRun> runs;
    TPrintAttributes attributes;
    const int next = renderer.LayoutLine("AB\x01"
                                         "CD",
        10, attributes, TPrintCodePage::cp928, extents, &runs);
    ASSERT_EQ(runs.size(), 2u);
    const int ab = advance({}, u"AB"_s);
    EXPECT_EQ(runs[0].X, 0);
    EXPECT_EQ(runs[0].Width, ab);
    EXPECT_EQ(runs[1].Text, u"CD"_s);
    EXPECT_EQ(runs[1].X, ab + 2);
    EXPECT_EQ(runs[1].Y, 10);
    EXPECT_EQ(extents.PageWidth, ab + 2 + advance({}, u"CD"_s) + 2);
    EXPECT_EQ(next, 10 + renderer.LineHeight());
    // A tab draws no spacing of its own: the same gap.
    runs.clear();
    renderer.LayoutLine("AB\tCD", 0, attributes, TPrintCodePage::cp928, extents, &runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].X, ab + 2);
}

TEST(PrintPage, SizesAndAdvancesFollowTheSequences)
{
    TPrintPageRenderer renderer;
    const int lineHeight = renderer.LineHeight();
    ASSERT_GT(lineHeight, 0);
    ASSERT_GT(renderer.CharWidth(), 0);

    TPrintFile file;
    file.LoadPrintBytes("\x1BW1TITLE\x1BW0\r\nNEXT\r\n\x0FSMALL\x12NORMAL\r\n\x1B"
                        "4\x1BGslanted\r\nlast");
    TPageExtents extents;
    TPrintAttributes attributes;
    std::vector<TPlacedRun> runs;
    int y = 0;
    std::vector<int> tops;
    for (qsizetype i = 0; i < file.LineCount(); ++i) {
        tops.push_back(y);
        y = renderer.LayoutLine(file.Line(i), y, attributes, TPrintCodePage::cp437, extents, &runs);
    }
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].Attributes, (TPrintAttributes { 12, true, false }));
    EXPECT_EQ(runs[0].Width, advance({ 12, true, false }, u"TITLE"_s));
    // The title line advances by 1.5 line heights, the next by one.
    EXPECT_EQ(tops[1], lineHeight * 3 / 2);
    EXPECT_EQ(tops[2], tops[1] + lineHeight);
    EXPECT_EQ(runs[1].Attributes, TPrintAttributes {});
    EXPECT_EQ(runs[2].Attributes.FontSize, 6);
    EXPECT_LT(runs[2].Width, advance({}, u"SMALL"_s));
    EXPECT_EQ(runs[3].Attributes.FontSize, 8);
    EXPECT_EQ(tops[3], tops[2] + lineHeight);
    // Bold and italic carry over to the next line of the page.
    EXPECT_EQ(runs[4].Attributes, (TPrintAttributes { 8, true, true }));
    EXPECT_EQ(runs[5].Attributes, (TPrintAttributes { 8, true, true }));
    EXPECT_EQ(runs[5].Y, tops[4]);
}

TEST(PrintPage, DrawPageStopsAtTheNextPageAndTheExtentsOnlyGrow)
{
    TPrintPageRenderer renderer;
    const int lineHeight = renderer.LineHeight();
    TPrintFile file;
    file.LoadPrintBytes("A WIDE FIRST PAGE LINE\r\n\x1BW1T\x1BW0\r\n\fB\r\nC\r\nD\r\n\fLAST");
    TPageExtents extents;
    renderer.DrawPage(nullptr, file, 0, TPrintCodePage::cp928, extents);
    const int wide = advance({}, u"A WIDE FIRST PAGE LINE"_s) + 2;
    EXPECT_EQ(extents.PageWidth, wide);
    EXPECT_EQ(extents.PageHeight, lineHeight + lineHeight * 3 / 2 + lineHeight);

    // The second page is narrower but longer: width kept, height grows.
    renderer.DrawPage(nullptr, file, 2, TPrintCodePage::cp928, extents);
    EXPECT_EQ(extents.PageWidth, wide);
    EXPECT_EQ(extents.PageHeight, 4 * lineHeight);

    // Fresh attributes on every page: the first page's wide print does not leak.
    TPageExtents fresh;
    renderer.DrawPage(nullptr, file, 5, TPrintCodePage::cp928, fresh);
    EXPECT_EQ(fresh.PageWidth, advance({}, u"LAST"_s) + 2);
    EXPECT_EQ(fresh.PageHeight, 2 * lineHeight);

    // An empty file still has a page one spare line high.
    TPrintFile empty;
    empty.LoadPrintBytes({});
    TPageExtents none;
    renderer.DrawPage(nullptr, empty, 0, TPrintCodePage::cp437, none);
    EXPECT_EQ(none.PageWidth, 0);
    EXPECT_EQ(none.PageHeight, lineHeight);
}

QImage drawnPage(const TPrintFile &file, TPrintCodePage codePage, TPageExtents &extents)
{
    TPrintPageRenderer renderer;
    renderer.DrawPage(nullptr, file, 0, codePage, extents);
    QImage image(extents.PageWidth, extents.PageHeight, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.DrawPage(&painter, file, 0, codePage, extents);
    return image;
}

bool inked(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 160;
}

TEST(PrintPage, FrameLinesJoinAcrossCharactersAndLines)
{
    // A double frame in 737, five lines high, as an invoice prints it.
    TPrintFile file;
    file.LoadPrintBytes("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n"
                        "\xBA"
                        "ABCDEF\xBA\r\n"
                        "\xBA\x80\x81\x82\x83\x84\x85\xBA\r\n"
                        "\xBA"
                        "abcdef\xBA\r\n"
                        "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
    TPageExtents extents;
    const QImage image = drawnPage(file, TPrintCodePage::cp437, extents);
    TPrintPageRenderer renderer;
    const int lineHeight = renderer.LineHeight();
    // Advances may be fractional: take the cell from the whole top line.
    const double cell = advance({}, u"╔══════╗"_s) / 8.0;
    const int cellEnd = int(cell);

    // Some column inside the left border is inked on every row from the
    // middle of the top line to the middle of the bottom line.
    bool vertical = false;
    for (int x = 0; x < cellEnd && !vertical; ++x) {
        bool all = true;
        for (int y = lineHeight / 2; y <= 4 * lineHeight + lineHeight / 2 && all; ++y)
            all = inked(image, x, y);
        vertical = all;
    }
    EXPECT_TRUE(vertical) << "the left border has a gap";

    // Some row of the top border is inked from the middle of the corner to
    // the middle of the other corner.
    bool horizontal = false;
    for (int y = 0; y < lineHeight && !horizontal; ++y) {
        bool all = true;
        for (int x = int(cell / 2 + 1); x <= int(7.5 * cell) - 1 && all; ++x)
            all = inked(image, x, y);
        horizontal = all;
    }
    EXPECT_TRUE(horizontal) << "the top border has a gap";

    // The same bytes read as ISO 8859-7 are letters, not a frame.
    TPageExtents other;
    const QImage letters = drawnPage(file, TPrintCodePage::cp928, other);
    EXPECT_NE(image, letters);
}

struct TFitCase {
    const char *name;
    QSize panel;
    QSize page;
    QRect expected;
};

TEST(PrintPage, WholePageRectScalesDownAndCentres)
{
    const std::vector<TFitCase> cases = {
        { "tall page", { 502, 602 }, { 1000, 1500 }, { 51, 1, 400, 600 } },
        { "wide page", { 502, 602 }, { 2000, 500 }, { 1, 238, 500, 125 } },
        { "smaller page keeps its size", { 502, 602 }, { 300, 200 }, { 101, 201, 300, 200 } },
        { "exactly the inner size", { 502, 602 }, { 500, 600 }, { 1, 1, 500, 600 } },
        { "odd remainder rounds toward zero", { 503, 603 }, { 300, 200 }, { 101, 201, 300, 200 } },
        { "truncated, not rounded", { 302, 1002 }, { 900, 2000 }, { 1, 168, 300, 666 } },
        { "no width", { 502, 602 }, { 0, 100 }, {} },
        { "no height", { 502, 602 }, { 100, 0 }, {} },
        { "panel smaller than its bevel", { 1, 1 }, { 100, 100 }, { 0, 0, 0, 0 } },
    };
    for (const TFitCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WholePageRect(c.panel, c.page), c.expected);
    }
    EXPECT_DOUBLE_EQ(FitScale({ 500, 600 }, { 1000, 1500 }), 0.4);
    EXPECT_DOUBLE_EQ(FitScale({ 500, 600 }, { 100, 100 }), 1.0);
}

TEST(PrintPage, InvoiceDrawsTitleTableAndTotals)
{
    const TInvoicePrintout invoice = makeInvoicePrintout({ TCodePage::Cp737, 50, 20, true, 7 });
    TPrintFile file;
    file.LoadPrintBytes(invoice.Bytes);
    // The printer's final form feed is a page of its own.
    ASSERT_EQ(file.PageCount(), invoice.PrintedPages + 1);
    TPrintPageRenderer renderer;
    qsizetype found = 0; // descriptions found so far, in printed order
    bool totalInBold = false;
    for (int page = 1; page <= invoice.PrintedPages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(file.PageNo(), page);
        TPrintAttributes attributes;
        TPageExtents extents;
        std::vector<TPlacedRun> runs;
        int y = 0;
        for (qsizetype i = file.PageStart(); i < file.PageEnd(file.PageStart()); ++i)
            y = renderer.LayoutLine(file.Line(i), y, attributes, TPrintCodePage::cp437, extents, &runs);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().Text.trimmed(), invoice.Title);
        EXPECT_EQ(runs.front().Attributes, (TPrintAttributes { 12, true, false }));
        for (const TPlacedRun &run : runs) {
            // Item rows are condensed.
            if (found < invoice.Descriptions.size()
                && run.Text.contains(invoice.Descriptions[found].left(34))) {
                EXPECT_EQ(run.Attributes.FontSize, 6) << run.Text.toStdString();
                ++found;
            }
            if (run.Text.contains(u"ΠΛΗΡΩΤΕΟ"_s) && run.Text.contains(invoice.GrandTotal))
                totalInBold = run.Attributes.Bold;
        }
        file.NextPage();
    }
    EXPECT_EQ(found, invoice.Descriptions.size());
    EXPECT_TRUE(totalInBold);
}

} // namespace
