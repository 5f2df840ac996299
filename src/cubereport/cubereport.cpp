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
        // A title wider than the band wraps into centred lines and the band
        // grows by them, rather than running off the page.
        const int lines = int(reportWrapLines(titleFont, Title, width).size());
        const int lineHeight = reportTextHeight(titleFont);
        const int w = lines == 1 ? std::min(reportTextWidth(titleFont, Title), width) : width;
        const int h = lineHeight * lines;
        if (lines > 1) {
            t.WordWrap = true;
            t.Alignment = Qt::AlignHCenter;
        }
        titleBand.Height = TitleHeight + lineHeight * (lines - 1);
        t.Geometry = QRect((width - w) / 2, (titleBand.Height - h) / 2, w, h);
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
    // path is not wanted. The label keeps its own designed font and wraps
    // at the band's width: a long path takes more lines, and the band grows
    // by them, its line staying under the path.
    const QFont pathFont = DesignedFont();
    const QString path = ShowFileName ? FileName : QString();
    TReportElement fileName = label(u"lbFileName"_s, path, pathFont, Qt::AlignRight);
    fileName.WordWrap = true;
    const QStringList pathLines = reportWrapLines(pathFont, path, width);
    // One line: as wide as the text; more: the band's width they wrap at.
    const int pathWidth = pathLines.size() == 1 ? std::min(reportTextWidth(pathFont, path), width) : width;
    const int pathLineHeight = reportTextHeight(pathFont);
    const int pathHeight = pathLineHeight * int(pathLines.size());
    header.Height = PageHeaderHeight + pathLineHeight * int(pathLines.size() - 1);
    fileName.Geometry = QRect(width - pathWidth, FileNameTop, pathWidth, pathHeight);
    header.Elements.push_back(line(u"HShape"_s, header.Height - (PageHeaderHeight - HeaderLineTop), width));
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
    // A caption wider than its column wraps; the band grows for the
    // tallest one and every caption stands centred in it.
    std::vector<int> widths;
    int captionLines = 1;
    for (const TCubeField *f : fields) {
        // A total size of 0 shares the width equally.
        const int w = int(total > 0 ? std::max(0, f->CubeFieldSize()) * available / total : available / n);
        widths.push_back(w);
        captionLines
            = std::max(captionLines, int(reportWrapLines(captionFont, f->CubeFieldDisplay(), w).size()));
    }
    columns.Height = ColumnHeaderHeight + captionHeight * (captionLines - 1);

    m_levels.clear();
    int x = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TCubeField *f = fields[i];
        const int w = widths[i];
        TReportElement caption
            = label(f->CubeFieldName(), f->CubeFieldDisplay(), captionFont, Qt::AlignHCenter);
        caption.WordWrap = true;
        const int h = captionHeight * int(reportWrapLines(captionFont, f->CubeFieldDisplay(), w).size());
        caption.Geometry = QRect(x + ColumnGap, (columns.Height - h) / 2, w, h);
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
        if (!summary && value.Field >= 0) {
            const size_t level = m_levels.size();
            m_levels.push_back(value.Field);
            value.PageStartText = [this, level](int record) { return GroupText(record, int(level)); };
        }
        detail.Elements.push_back(value);
        x += w;
    }
    m_scanRecord = 0;
    m_lastTexts.assign(m_levels.size(), QString());
}

int TCubeReport::rowKind(int record) const
{
    return m_summaryTypeField < 0 ? 0 : int(m_data.FieldInteger(record, m_summaryTypeField) & 0xFF);
}

QString TCubeReport::GroupText(int record, int level) const
{
    if (level < 0 || size_t(level) >= m_levels.size() || record < 0 || record >= m_data.RecordCount())
        return QString();
    const int kind = rowKind(record);
    if (kind != 0 && kind != 1)
        return QString(); // the final total belongs to no group
    // The row's blank cells before its first shown value repeat the rows
    // above; a detail row's last level is never such a cell (a row equal
    // to the one above in every level is merged into it), and a blank cell
    // after a shown value is an empty value of its own.
    int first = int(m_levels.size());
    for (size_t j = 0; j < m_levels.size(); ++j)
        if (!m_data.FieldText(record, m_levels[j]).isEmpty()) {
            first = int(j);
            break;
        }
    const int repeated = kind == 0 ? std::min(first, int(m_levels.size()) - 1) : first;
    if (level >= repeated)
        return QString();
    // The last value each level showed on a detail row above. Pages are
    // painted in order, so the rows are read once per printing.
    if (record < m_scanRecord) {
        m_scanRecord = 0;
        std::fill(m_lastTexts.begin(), m_lastTexts.end(), QString());
    }
    for (; m_scanRecord < record; ++m_scanRecord) {
        if (rowKind(m_scanRecord) != 0)
            continue;
        for (size_t j = 0; j < m_levels.size(); ++j)
            if (QString text = m_data.FieldText(m_scanRecord, m_levels[j]); !text.isEmpty())
                m_lastTexts[j] = std::move(text);
    }
    return m_lastTexts[size_t(level)];
}

void TCubeReport::DetailTextPrint(TReportElement &Sender, int record) const
{
    if (m_summaryTypeField < 0)
        return;
    // The row kind's low byte, as the field's value is read.
    const int t = rowKind(record);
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
