#include "cubereport/cubereport.h"

#include "cube/unicube.h"
#include "platform/table/memtable.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString SummaryTypeName = u"UniInternalSummaryType"_s;

// Offsets of the designed controls inside their bands.
constexpr int FileNameTop = 4;
constexpr int HeaderLineTop = 21;
constexpr int FooterLineTop = 2;
constexpr int PageNumberTop = 6;
constexpr int ColumnGap = 3;

TReportElement label(const QString &name, const QString &caption, const QFont &font, Qt::Alignment alignment)
{
    TReportElement e;
    e.Kind = TReportElementKind::Label;
    e.Name = name;
    e.Caption = caption;
    e.Font = font;
    e.Alignment = alignment;
    return e;
}

TReportElement line(const QString &name, int top, int width)
{
    TReportElement e;
    e.Kind = TReportElementKind::Line;
    e.Name = name;
    e.Geometry = QRect(0, top, width, 1);
    return e;
}

} // namespace

int fontStyles(const QFont &font)
{
    return (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0)
        | (font.strikeOut() ? fsStrikeOut : 0);
}

void setFontStyles(QFont &font, int styles)
{
    font.setBold(styles & fsBold);
    font.setItalic(styles & fsItalic);
    font.setUnderline(styles & fsUnderline);
    font.setStrikeOut(styles & fsStrikeOut);
}

QFont TCubeReport::DesignedFont()
{
    QFont font(u"Arial"_s);
    font.setPixelSize(8); // 6 points at 96 per inch
    return font;
}

TCubeReport::TCubeReport()
{
    m_report.Band(TBandKind::PageHeader).Height = PageHeaderHeight;
    m_report.Band(TBandKind::Title).Height = TitleHeight;
    m_report.Band(TBandKind::ColumnHeader).Height = ColumnHeaderHeight;
    m_report.Band(TBandKind::Detail).Height = DetailHeight;
    m_report.Band(TBandKind::PageFooter).Height = PageFooterHeight;
}

void TCubeReport::BuildReport(
    const TUniCube &Cube, const QString &FileName, const TCubePrintSettings &Settings)
{
    BuildReport(Cube, FileName, Settings.PrintFont ? &*Settings.PrintFont : nullptr, Settings.PrintTitle,
        Settings.PrintOrientation, Settings.PrintFileName);
}

void TCubeReport::BuildReport(const TUniCube &Cube, const QString &FileName, const QFont *Font,
    const QString &Title, int Orientation, bool ShowFileName)
{
    TReportBand &header = m_report.Band(TBandKind::PageHeader);
    TReportBand &titleBand = m_report.Band(TBandKind::Title);
    TReportBand &columns = m_report.Band(TBandKind::ColumnHeader);
    TReportBand &detail = m_report.Band(TBandKind::Detail);
    TReportBand &footer = m_report.Band(TBandKind::PageFooter);
    for (TReportBand *band : { &header, &titleBand, &columns, &detail, &footer })
        band->Elements.clear();

    // The report font: the designed one, or the chosen one in its place.
    QFont font = DesignedFont();
    double points = 6;
    if (Font) {
        points = reportFontPoints(*Font);
        font = reportFont(*Font);
    }
    if (Orientation == 1)
        m_report.SetOrientation(QPageLayout::Landscape);
    m_report.SetReportTitle(FileName);
    const int width = m_report.BandWidth();

    // The title, centred, 4 points above the report font; from here on the
    // whole report prints bold.
    titleBand.Enabled = !Title.isEmpty();
    if (titleBand.Enabled) {
        m_report.SetReportTitle(Title);
        QFont titleFont = font;
        titleFont.setPixelSize(std::max(1, int(std::lround((points + 4) * ReportPixelsPerInch / 72.0))));
        titleFont.setBold(true);
        font.setBold(true);
        TReportElement t = label(u"lbTitle"_s, Title, titleFont, Qt::AlignLeft);
        const int w = std::min(reportTextWidth(titleFont, Title), width);
        const int h = reportTextHeight(titleFont);
        t.Geometry = QRect((width - w) / 2, (TitleHeight - h) / 2, w, h);
        titleBand.Elements.push_back(t);
    }

    // The page number's caption ends 2 pixels left of the centre, the
    // number starts 2 pixels right of it.
    const int textHeight = reportTextHeight(font);
    footer.Elements.push_back(line(u"FShape"_s, FooterLineTop, width));
    const QString pageCaption = QCoreApplication::translate("TReportFrame", "Σελίδα: ");
    TReportElement page = label(u"qrPage"_s, pageCaption, font, Qt::AlignRight);
    const int pageWidth = reportTextWidth(font, pageCaption);
    page.Geometry = QRect(width / 2 - pageWidth - 2, PageNumberTop, pageWidth, textHeight);
    footer.Elements.push_back(page);
    TReportElement number = label(u"QRPageNumber"_s, QString(), font, Qt::AlignLeft);
    number.Kind = TReportElementKind::PageNumber;
    number.Geometry = QRect(width / 2 + 2, PageNumberTop, reportTextWidth(font, u"0000"_s), textHeight);
    footer.Elements.push_back(number);

    m_baseStyle = fontStyles(font);

    // The path flush right above the header's line; only the line when the
    // path is not wanted. The label keeps its own designed font.
    const QFont pathFont = DesignedFont();
    const QString path = ShowFileName ? FileName : QString();
    TReportElement fileName = label(u"lbFileName"_s, path, pathFont, Qt::AlignRight);
    const int pathWidth = std::min(reportTextWidth(pathFont, path), width);
    fileName.Geometry = QRect(width - pathWidth, FileNameTop, pathWidth, reportTextHeight(pathFont));
    header.Elements.push_back(line(u"HShape"_s, HeaderLineTop, width));
    header.Elements.push_back(fileName);

    // The columns: the dimensions the grid shows (Active, Show and opened:
    // the others have no values in the result), then the active summaries.
    std::vector<const TCubeField *> fields;
    for (int i = 0; i < Cube.Dimensions()->Count(); ++i) {
        const TDimensionField *d = Cube.Dimensions()->Dimension(i);
        if (d->Active() && d->Show() && d->OpenActive())
            fields.push_back(d);
    }
    for (int i = 0; i < Cube.Summaries()->Count(); ++i)
        if (Cube.Summaries()->GetCubeField(i)->Active())
            fields.push_back(Cube.Summaries()->GetCubeField(i));
    qint64 total = 0;
    for (const TCubeField *f : fields)
        total += std::max(0, f->CubeFieldSize());
    const qint64 n = qint64(fields.size());
    const qint64 available = std::max<qint64>(0, width - ColumnGap * (n + 1));

    m_data = TMemTableReportData(Cube.DataSet());
    m_report.SetDataSet(&m_data);
    m_summaryTypeField = m_data.FieldIndex(SummaryTypeName);

    QFont captionFont = font;
    captionFont.setBold(true);
    const int captionHeight = reportTextHeight(captionFont);
    int x = 0;
    for (const TCubeField *f : fields) {
        // A total size of 0 shares the width equally.
        const int w = int(total > 0 ? std::max(0, f->CubeFieldSize()) * available / total : available / n);
        TReportElement caption
            = label(f->CubeFieldName(), f->CubeFieldDisplay(), captionFont, Qt::AlignHCenter);
        caption.Clip = true;
        caption.Geometry = QRect(x + ColumnGap, (ColumnHeaderHeight - captionHeight) / 2, w, captionHeight);
        columns.Elements.push_back(caption);

        // A dimension's text starts at the caption's left and stays inside
        // its column (a long one would print over the next column's); a
        // summary's ends at the caption's right and is never cut, since a
        // number cut short would read as another number.
        const bool summary = f->Collection() == Cube.Summaries();
        TReportElement value;
        value.Kind = TReportElementKind::Field;
        value.Name = f->CubeFieldName();
        value.Field = m_data.FieldIndex(f->CubeFieldName());
        value.Font = font;
        value.Alignment = summary ? Qt::AlignRight : Qt::AlignLeft;
        value.Clip = !summary;
        value.Geometry = QRect(caption.Geometry.left(), (DetailHeight - textHeight) / 2, w, textHeight);
        if (m_summaryTypeField >= 0)
            value.OnPrint = [this](TReportElement &e, int record) { DetailTextPrint(e, record); };
        detail.Elements.push_back(value);
        x += w;
    }
}

void TCubeReport::DetailTextPrint(TReportElement &Sender, int record) const
{
    if (m_summaryTypeField < 0)
        return;
    // The row kind's low byte, as the field's value is read.
    const int t = int(m_data.FieldInteger(record, m_summaryTypeField) & 0xFF);
    switch (t) {
    case 0:
        setFontStyles(Sender.Font, m_baseStyle);
        break;
    case 1:
        setFontStyles(Sender.Font, m_baseStyle | fsBold);
        break;
    case 2:
        setFontStyles(Sender.Font, m_baseStyle | fsBold | fsItalic);
        break;
    default:
        break;
    }
}
