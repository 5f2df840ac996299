#pragma once

#include <QFont>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

// A small banded report: page header, title, column header, detail and page
// footer bands holding labels, data-bound values, lines and the page number.
// Everything is laid out in pixels at 96 per inch (the unit of the designed
// reports) and scaled to the resolution of whatever it is painted on, so a
// printer, a PDF file and the preview show the same pages.

inline constexpr int ReportPixelsPerInch = 96;
// A length in millimetres as layout pixels, rounded.
int reportPixels(double millimetres);

// A font whose size is given in layout pixels (points at 96 per inch,
// rounded, as the designed reports measure them), so that it scales with
// the painter and measures the same on every device.
QFont reportFont(const QFont &font);
// The font's size in points, whether it was given in points or pixels.
double reportFontPoints(const QFont &font);
// Text measures in layout pixels, rounded up.
int reportTextWidth(const QFont &font, const QString &text);
int reportTextHeight(const QFont &font);
// A text broken into lines no wider than width layout pixels: at spaces and
// the other places where lines may break (after "/" in a path), and inside a
// word that is wider than the whole width. Never empty: an empty text is one
// empty line.
QStringList reportWrapLines(const QFont &font, const QString &text, int width);

// Where the detail lines come from: one record per line.
class TReportDataSet
{
public:
    virtual ~TReportDataSet() = default;
    virtual int RecordCount() const = 0;
    // The field's index, -1 when the data set has none of that name.
    virtual int FieldIndex(const QString &name) const = 0;
    // The value as it is shown on screen.
    virtual QString FieldText(int record, int field) const = 0;
    // The value as an integer; 0 when null or not a whole number.
    virtual qint64 FieldInteger(int record, int field) const = 0;
};

enum class TReportElementKind {
    Label, // Caption
    Field, // the current record's value of Field
    Line, // a filled rectangle (horizontal lines 1 pixel high)
    PageNumber, // the page's number, from 1
};

struct TReportElement {
    TReportElementKind Kind = TReportElementKind::Label;
    QString Name;
    QRect Geometry; // in its band
    QString Caption;
    int Field = -1;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QFont Font;
    // Clipped texts stay inside Geometry; the others (auto-sized texts)
    // are anchored by their alignment and may run past it.
    bool Clip = false;
    // The text is broken into lines of Geometry's width (reportWrapLines),
    // each aligned by Alignment; the lines stand centred in Geometry's height.
    bool WordWrap = false;
    // Runs before the element prints on a detail line, with that line's
    // record. What it changes (the font) stays for the following lines of
    // the same printing, as a control's print event does.
    std::function<void(TReportElement &element, int record)> OnPrint;
    // A value on the first detail line of a page after the first prints
    // this text in place of the record's own when it gives one, so that the
    // page can be read alone. Pages are painted in order.
    std::function<QString(int record)> PageStartText;
};

enum class TBandKind { PageHeader, Title, ColumnHeader, Detail, PageFooter };
inline constexpr int BandKindCount = 5;

struct TReportBand {
    bool Enabled = true;
    int Height = 0;
    std::vector<TReportElement> Elements;

    TReportElement *Find(const QString &name);
    const TReportElement *Find(const QString &name) const;
};

// Where a band lands: page (from 1), top in layout pixels, and the record
// of a detail line (-1 for other bands).
struct TBandPlacement {
    TBandKind Band;
    int Page;
    int Top;
    int Record;
};

class TReport
{
public:
    TReport();

    // A4 with 10 mm margins all round, portrait unless set.
    QPageLayout::Orientation Orientation() const { return m_orientation; }
    void SetOrientation(QPageLayout::Orientation value) { m_orientation = value; }
    QPageLayout PageLayout() const;
    // Width of every band: 718 pixels portrait (189.97 mm), 1,047 landscape.
    int BandWidth() const;
    // Height of the printable area in layout pixels.
    int PageHeight() const;

    // The document title of the print job and of PDF files.
    const QString &ReportTitle() const { return m_title; }
    void SetReportTitle(const QString &value) { m_title = value; }

    TReportBand &Band(TBandKind kind) { return m_bands[size_t(kind)]; }
    const TReportBand &Band(TBandKind kind) const { return m_bands[size_t(kind)]; }

    // Not owned; none: the report prints without detail lines.
    const TReportDataSet *DataSet() const { return m_data; }
    void SetDataSet(const TReportDataSet *data) { m_data = data; }

    // The bands in the order they print. The page header and footer print
    // on every page, the title once at the start, the column header on every
    // page; a report without records still prints one page.
    std::vector<TBandPlacement> Placements() const;
    int PageCount() const;

    // Paints every page onto a device that is not being painted on yet,
    // after giving it the report's page layout. Throws EZyrError when the
    // device cannot be painted on.
    void Print(QPagedPaintDevice *device) const;
    // Paints every page through a painter active on the device, starting a
    // new page of the device between pages.
    void Paint(QPainter &painter, QPagedPaintDevice &device) const;
    // Called after each page is painted, with its number; painting stops
    // after a page for which it returns false (a big report's progress).
    std::function<bool(int page)> OnPageDone;

    // The report as a PDF file's bytes.
    QByteArray PdfDocument() const;
    // The same written into a device open for writing, page by page, for
    // reports too big to hold their PDF in memory.
    void WritePdf(QIODevice *device) const;

private:
    // The bands in the order they print, one at a time.
    void forEachPlacement(const std::function<void(const TBandPlacement &)> &visit) const;
    // pageStart: the band is the first detail line of its page, after the first.
    void paintBand(QPainter &painter, const TBandPlacement &place, std::vector<TReportElement> &elements,
        bool pageStart) const;

    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QString m_title;
    std::array<TReportBand, BandKindCount> m_bands;
    const TReportDataSet *m_data = nullptr;
};
