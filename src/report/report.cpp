/*
 * Lays a banded report out in pixels and paints it on a paged device. One walk over the bands,
 * forEachPlacement, decides what lands where; listing the placements, counting the pages and
 * painting are all visitors of that walk, so they agree on the page breaks. Painting scales layout
 * pixels to the device and works on copies of the elements. Writing a PDF is the same printing
 * aimed at a PDF writer.
 */
#include "report/report.h"

#include "platform/base/error.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr double PageMarginMm = 10;
// Just under the 190 mm and 277 mm that A4 leaves between two 10 mm margins.
constexpr double PortraitBandMm = 189.97;
constexpr double LandscapeBandMm = 276.97;
// PDF files are written at this resolution; the layout scales to it.
constexpr int PdfResolution = 1200;

} // namespace

int reportPixels(double millimetres)
{
    return int(std::lround(millimetres * ReportPixelsPerInch / MillimetresPerInch));
}

QFont reportFont(const QFont &font)
{
    QFont sized = font;
    // A font set in points has a pixel size of -1 and is converted: 10 points give 10 * 96 / 72 =
    // 13.33, so 13 pixels. The minimum of 1 is there because Qt refuses pixel sizes of zero or
    // less.
    if (font.pixelSize() <= 0)
        sized.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * ReportPixelsPerInch / 72.0))));
    return sized;
}

double reportFontPoints(const QFont &font)
{
    // Undoes reportFont only up to its rounding: the 13 pixels made from 10 points come back as
    // 9.75 points.
    if (font.pixelSize() > 0)
        return font.pixelSize() * 72.0 / ReportPixelsPerInch;
    return font.pointSizeF();
}

int reportTextWidth(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(reportFont(font)).horizontalAdvance(text)));
}

int reportTextHeight(const QFont &font)
{
    return int(std::ceil(QFontMetricsF(reportFont(font)).height()));
}

QStringList reportWrapLines(const QFont &font, const QString &text, int width)
{
    QStringList lines;
    QTextLayout layout(text, reportFont(font));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // The width set on a line decides where it ends, and so where the next one starts; it must be
    // set before createLine is called again. An invalid line means the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        // Trimming stops at one character, so a line of nothing but spaces keeps a single space.
        QString part = text.mid(line.textStart(), line.textLength());
        // The space a line breaks at belongs to no line.
        while (part.size() > 1 && part.back().isSpace())
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

// The first element of that name wins. The pointer leads into Elements, so adding or removing
// elements may leave it dangling.
TReportElement *TReportBand::Find(const QString &name)
{
    for (auto &element : Elements)
        if (element.Name == name)
            return &element;
    return nullptr;
}

const TReportElement *TReportBand::Find(const QString &name) const
{
    // The other Find changes nothing in the band, so casting const away leads to no write; the
    // result becomes const again on return.
    return const_cast<TReportBand *>(this)->Find(name);
}

TReport::TReport() = default;

QPageLayout TReport::PageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), m_orientation,
        QMarginsF(PageMarginMm, PageMarginMm, PageMarginMm, PageMarginMm), QPageLayout::Millimeter);
}

int TReport::BandWidth() const
{
    return reportPixels(m_orientation == QPageLayout::Landscape ? LandscapeBandMm : PortraitBandMm);
}

int TReport::PageHeight() const
{
    // Whole pixels only: a band that would reach past the area goes over.
    const double mm = PageLayout().paintRect(QPageLayout::Millimeter).height();
    // Portrait A4 leaves 297 - 20 = 277 mm, which is 1046.9 pixels and becomes 1046.
    return int(std::floor(mm * ReportPixelsPerInch / MillimetresPerInch));
}

std::vector<TBandPlacement> TReport::Placements() const
{
    std::vector<TBandPlacement> places;
    forEachPlacement([&places](const TBandPlacement &place) { places.push_back(place); });
    return places;
}

// Keeps only the current page and top, and hands over each placement as it is reached. The visitor
// returns nothing and so cannot end the walk; one that has seen enough must ignore the remaining
// calls.
void TReport::forEachPlacement(const std::function<void(const TBandPlacement &)> &visit) const
{
    const TReportBand &header = Band(TBandKind::PageHeader);
    const TReportBand &title = Band(TBandKind::Title);
    const TReportBand &columns = Band(TBandKind::ColumnHeader);
    const TReportBand &detail = Band(TBandKind::Detail);
    const TReportBand &footer = Band(TBandKind::PageFooter);
    const int footerTop = PageHeight() - (footer.Enabled ? footer.Height : 0);

    int page = 0;
    int y = 0;
    // The band is reported at the current top first; only then does y move down past it.
    auto put = [&](TBandKind kind, int height, int record = -1) {
        visit({ kind, page, y, record });
        y += height;
    };
    auto startPage = [&]() {
        ++page;
        y = 0;
        if (header.Enabled)
            put(TBandKind::PageHeader, header.Height);
        if (page == 1 && title.Enabled)
            put(TBandKind::Title, title.Height);
        if (columns.Enabled)
            put(TBandKind::ColumnHeader, columns.Height);
    };
    // The footer does not go through put, because its top is fixed and does not follow y.
    auto endPage = [&]() {
        if (footer.Enabled)
            visit({ TBandKind::PageFooter, page, footerTop, -1 });
    };

    startPage();
    const int records = m_data && detail.Enabled ? m_data->RecordCount() : 0;
    int onPage = 0;
    for (int record = 0; record < records; ++record) {
        // A line that does not fit goes to the next page; at least one line
        // goes on every page, however tall the bands.
        if (onPage > 0 && y + detail.Height > footerTop) {
            endPage();
            startPage();
            onPage = 0;
        }
        put(TBandKind::Detail, detail.Height, record);
        ++onPage;
    }
    endPage();
}

int TReport::PageCount() const
{
    // Starts at 1 because a report with all its bands disabled visits nothing. Each call walks the
    // whole layout, so its cost grows with the number of records.
    int pages = 1;
    forEachPlacement([&pages](const TBandPlacement &place) { pages = std::max(pages, place.Page); });
    return pages;
}

void TReport::Print(QPagedPaintDevice *device) const
{
    // The layout has to be set before the painter begins, since beginning starts the first page.
    device->setPageLayout(PageLayout());
    QPainter painter;
    if (!painter.begin(device))
        throw EZyrError(
            u"The report \"%1\" cannot be printed: the printer or file did not start."_s.arg(m_title));
    Paint(painter, *device);
    painter.end();
}

void TReport::Paint(QPainter &painter, QPagedPaintDevice &device) const
{
    // Layout pixels to device pixels.
    const double sx = double(device.logicalDpiX()) / ReportPixelsPerInch;
    // A PDF at 1200 dots per inch gets 1200 / 96 = 12.5 device pixels for each layout pixel.
    const double sy = double(device.logicalDpiY()) / ReportPixelsPerInch;
    // Each printing starts from the designed elements; print events change
    // these copies only.
    std::array<std::vector<TReportElement>, BandKindCount> elements;
    for (int i = 0; i < BandKindCount; ++i)
        elements[size_t(i)] = m_bands[size_t(i)].Elements;

    // Band by band as they are placed: a report of millions of lines is
    // never laid out whole.
    int page = 1;
    int detailPage = 1; // the page of the last detail line painted
    // The walk cannot be broken off from inside, so once OnPageDone refuses, this flag makes the
    // remaining visits return at once.
    bool stopped = false;
    forEachPlacement([&](const TBandPlacement &place) {
        if (stopped)
            return;
        // The first band of a new page closes the one before it. OnPageDone is asked before
        // newPage, so a refusal does not leave an empty page behind.
        if (place.Page != page) {
            if (OnPageDone && !OnPageDone(page)) {
                stopped = true;
                return;
            }
            device.newPage();
            page = place.Page;
        }
        // Must be worked out before detailPage is updated below. As detailPage starts at 1, the
        // first line of page 1 does not count as a page start.
        const bool pageStart = place.Band == TBandKind::Detail && place.Page != detailPage;
        if (place.Band == TBandKind::Detail)
            detailPage = place.Page;
        // paintBand moves the origin, so the state is restored after each band to keep the shifts
        // from adding up. Scaling comes first, which lets place.Top be given in layout pixels.
        painter.save();
        painter.scale(sx, sy);
        paintBand(painter, place, elements[size_t(place.Band)], pageStart);
        painter.restore();
    });
    // No further band arrives to close the last page, so it is reported here.
    if (!stopped && OnPageDone)
        OnPageDone(page);
}

void TReport::paintBand(QPainter &painter, const TBandPlacement &place, std::vector<TReportElement> &elements,
    bool pageStart) const
{
    painter.translate(0, place.Top);
    for (TReportElement &element : elements) {
        // Runs before the geometry, font and caption are read, so its changes already show on this
        // line. Bands other than detail carry record -1 and skip it.
        if (place.Record >= 0 && element.OnPrint)
            element.OnPrint(element, place.Record);
        const QRectF box(element.Geometry);
        QString text;
        switch (element.Kind) {
        case TReportElementKind::Line:
            painter.fillRect(box, Qt::black);
            continue;
        case TReportElementKind::Label:
            text = element.Caption;
            break;
        case TReportElementKind::Field:
            // A field outside a detail line, or one bound to no column (-1), stays empty and is
            // not drawn.
            if (m_data && place.Record >= 0 && element.Field >= 0)
                text = m_data->FieldText(place.Record, element.Field);
            if (pageStart && element.PageStartText)
                if (const QString repeated = element.PageStartText(place.Record); !repeated.isEmpty())
                    text = repeated;
            break;
        case TReportElementKind::PageNumber:
            text = QString::number(place.Page);
            break;
        }
        if (text.isEmpty())
            continue;
        painter.setFont(reportFont(element.Font));
        painter.setPen(Qt::black);
        if (element.WordWrap) {
            const QStringList lines = reportWrapLines(element.Font, text, element.Geometry.width());
            const double lineHeight = reportTextHeight(element.Font);
            // Centres the block of lines: three lines of 15 pixels in a box 60 high start (60 -
            // 45) / 2 = 7.5 below its top. Too many lines give a negative offset and run over
            // equally above and below.
            double y = box.top() + (box.height() - lineHeight * double(lines.size())) / 2;
            // Only the horizontal part of the alignment is kept, because y already settles the
            // vertical place.
            const int lineFlags = int(element.Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter
                | Qt::TextSingleLine | Qt::TextDontClip;
            for (const QString &line : lines) {
                painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), lineFlags, line);
                y += lineHeight;
            }
            continue;
        }
        const int flags = int(element.Alignment) | Qt::AlignVCenter | Qt::TextSingleLine
            | (element.Clip ? 0 : int(Qt::TextDontClip));
        // Intersecting can only narrow a clip already in force, and the save and restore pair
        // lifts it again before the next element.
        if (element.Clip) {
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
            painter.drawText(box, flags, text);
            painter.restore();
        } else {
            painter.drawText(box, flags, text);
        }
    }
}

QByteArray TReport::PdfDocument() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WritePdf(&buffer);
    return buffer.data();
}

void TReport::WritePdf(QIODevice *device) const
{
    QPdfWriter writer(device);
    // Set before Print, because Paint takes its scale from the device's resolution.
    writer.setResolution(PdfResolution);
    writer.setCreator(u"ZYR"_s);
    writer.setTitle(m_title);
    Print(&writer);
}
