/*
 * Turns what a grid shows into a printable report. The constructor runs the export walk into a
 * collector that keeps a capped number of text lines, notes the shown columns of each level, lays
 * out the bands and then sets this object as the report's data set. While printing, the report
 * asks FieldText() for a record and a field number, and a record is one collected line. All levels
 * share one detail band, so the field number decides which elements have text on a given line.
 */
#include "browser/ui/brgridreport.h"

#include "browser/ui/brexportwalk.h"
#include "browser/ui/brgridmodel.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Lies far above the column fields, which are level * FieldsPerLevel + slot: it would take level
// 262144 to reach it.
constexpr int GroupField = 1 << 30;
// Column fields pack level and slot into one number: level 1, slot 2 is 4098, and 4098 / 4096 = 1
// with remainder 2 gives them back. A level may therefore show no more than 4096 columns.
constexpr int FieldsPerLevel = 4096;
constexpr int LevelIndent = 16; // layout pixels per detail level

// Collects the rows of the walk as lines of text, up to a number of lines.
class TLineCollector : public TExportWriter
{
public:
    TLineCollector(std::vector<TBrGridReport::Line> &lines, int maxLines)
        : m_lines(lines)
        , m_max(maxLines)
    {
    }
    bool wantsText() const override { return true; }
    void setColumnWidths(const QList<int> &) override { }
    void writeRow(const TExportRow &row) override
    {
        // Level 0's captions head every page instead.
        if (m_first && row.kind == TExportRowKind::Captions) {
            m_first = false;
            return;
        }
        m_first = false;
        // The walk asks about stopping only every 4096 data rows, so with a cap of 1000 many more
        // rows may arrive and are ignored here.
        if (full())
            return;
        // The indent is stored as the line's level: the walk gives captions, data rows and footers
        // an indent equal to their level.
        TBrGridReport::Line line { int(row.kind), row.indent, {} };
        for (const TExportCell &cell : row.cells)
            line.texts << cell.text;
        m_lines.push_back(std::move(line));
    }
    void finish() override { }
    bool full() const { return int(m_lines.size()) >= m_max; }

private:
    std::vector<TBrGridReport::Line> &m_lines;
    int m_max;
    bool m_first = true;
};

} // namespace

// The report keeps a pointer to this object, and the print callbacks capture it, so the object
// must stay at its address while the report is in use.
TBrGridReport::TBrGridReport(const TBrGridModel &model, const QString &title, int maxLines)
{
    TLineCollector collector(m_lines, maxLines);
    const bool whole = exportGridView(model, collector, [&](qint64, qint64 total) {
        // The walk also calls this once at its end, so the total is known even for a grid of fewer
        // than 4096 rows.
        m_total = total;
        return !collector.full();
    });
    m_truncated = !whole || collector.full();
    if (m_truncated && !whole) {
        // The walk stopped at a check a little after the cap.
        m_lines.resize(std::min(m_lines.size(), size_t(maxLines)));
    }
    // Picks columns by the same hidden flags and in the same order as the walk, so slot n here
    // matches text n of a line. layOut() needs the lists, hence they come first.
    for (int k = 0; k < model.levelCount(); ++k) {
        std::vector<int> shown;
        const TBrLevelState &s = model.state(k);
        for (size_t c = 0; c < s.hidden.size(); ++c)
            if (!s.hidden[c])
                shown.push_back(int(c));
        m_shown.push_back(shown);
    }
    layOut(model, title);
    m_report.SetDataSet(this);
}

// Empty when nothing was cut. The first number counts kept lines, with groups, captions and
// footers among them; the second counts data records.
QString TBrGridReport::TruncationMessage() const
{
    if (!m_truncated)
        return {};
    return tr("Η προεπισκόπηση δείχνει μόνο τις πρώτες %1 γραμμές του πλέγματος (%2 εγγραφές συνολικά). "
              "Για ολόκληρο το πλέγμα χρησιμοποιήστε την εξαγωγή ή περιορίστε τις γραμμές με τα φίλτρα.")
        .arg(QLocale().toString(qlonglong(m_lines.size())), QLocale().toString(m_total));
}

int TBrGridReport::FieldIndex(const QString &) const
{
    // Fields are addressed by number alone, so no name is ever found.
    return -1;
}

// On a line of level 1, field 4098 gives the third text, while on a level 0 line it gives nothing.
// This is what lets the elements of different levels overlap on the band.
QString TBrGridReport::FieldText(int record, int field) const
{
    if (record < 0 || size_t(record) >= m_lines.size())
        return {};
    const Line &line = m_lines[size_t(record)];
    const bool group = line.kind == int(TExportRowKind::Group);
    // Tested before the level check, because this number does not hold a level and a slot.
    if (field == GroupField)
        return group && !line.texts.isEmpty() ? line.texts.first() : QString();
    if (group || field / FieldsPerLevel != line.level)
        return {};
    const int slot = field % FieldsPerLevel;
    return slot < line.texts.size() ? line.texts[slot] : QString();
}

void TBrGridReport::layOut(const TBrGridModel &model, const QString &title)
{
    m_report.SetReportTitle(title);
    const QFont font = reportFont(QFont(u"Arial"_s, 8));
    QFont bold = font;
    bold.setBold(true);
    const int lineHeight = reportTextHeight(font) + 4;

    // The widest level decides the orientation and the scale.
    int extent = 0;
    // Widths are in grid pixels with the indent included: level 1 with columns of 100 and 60 needs
    // 16 + 160 = 176.
    for (int k = 0; k < model.levelCount(); ++k) {
        int x = k * LevelIndent;
        for (int c : m_shown[size_t(k)])
            x += model.level(k).Columns()[c].width();
        extent = std::max(extent, x);
    }
    if (extent > m_report.BandWidth())
        m_report.SetOrientation(QPageLayout::Landscape);
    // The band width is read again because landscape may have changed it. The scale only shrinks:
    // an extent of 1400 on a band of 700 gives 0.5, and a narrow grid keeps 1.0.
    const double scale = extent > m_report.BandWidth() ? double(m_report.BandWidth()) / extent : 1.0;
    const int band = m_report.BandWidth();

    TReportBand &header = m_report.Band(TBandKind::PageHeader);
    header.Height = reportTextHeight(bold) + 10;
    TReportElement caption;
    caption.Kind = TReportElementKind::Label;
    caption.Name = u"Title"_s;
    caption.Caption = title;
    caption.Font = reportFont(QFont(u"Arial"_s, 10, QFont::Bold));
    caption.Geometry = QRect(0, 0, band, header.Height - 4);
    caption.Clip = true;
    header.Elements.push_back(caption);

    // Each level's columns: labels of level 0 head every page; values of
    // every level lie on the one detail band, and a line fills only its own.
    TReportBand &columns = m_report.Band(TBandKind::ColumnHeader);
    columns.Height = lineHeight + 2;
    TReportBand &detail = m_report.Band(TBandKind::Detail);
    detail.Height = lineHeight;
    for (int k = 0; k < model.levelCount(); ++k) {
        int x = k * LevelIndent;
        for (size_t slot = 0; slot < m_shown[size_t(k)].size(); ++slot) {
            const int c = m_shown[size_t(k)][slot];
            const TBrowserColumn &column = model.level(k).Columns()[c];
            // x runs on unscaled and is scaled afresh for each cell, so rounding does not add up
            // across the columns. The width stays at least 1 however small the scale.
            const QRect cell(int(x * scale), 0, std::max(1, int(column.width() * scale)), lineHeight);
            x += column.width();
            const TMemColumn &data = model.level(k).DataSet().column(column.fieldIndex());
            const bool number = data.kind() == TColumnKind::Integer || data.kind() == TColumnKind::Real;
            // Deeper levels get no labels here, as their captions are printed as lines of the
            // detail band.
            if (k == 0) {
                TReportElement label;
                label.Kind = TReportElementKind::Label;
                label.Caption = column.caption();
                label.Font = bold;
                label.Geometry = cell.adjusted(2, 0, -2, 0);
                label.Alignment = Qt::AlignCenter;
                label.Clip = true;
                columns.Elements.push_back(label);
            }
            TReportElement value;
            value.Kind = TReportElementKind::Field;
            value.Field = k * FieldsPerLevel + int(slot);
            value.Font = font;
            value.Geometry = cell.adjusted(2, 0, -2, 0);
            value.Alignment = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            value.Clip = true;
            // One element prints many records, so the font is set both ways; otherwise bold from a
            // caption or footer would carry over to the next data line.
            value.OnPrint = [this, font, bold](TReportElement &element, int record) {
                const int kind = m_lines[size_t(record)].kind;
                const bool strong
                    = kind == int(TExportRowKind::Captions) || kind == int(TExportRowKind::Footer);
                element.Font = strong ? bold : font;
            };
            detail.Elements.push_back(value);
        }
    }
    TReportElement rule;
    rule.Kind = TReportElementKind::Line;
    // Sits just under the labels, in the 2 extra pixels of the band, and is as wide as the widest
    // level after scaling.
    rule.Geometry = QRect(0, lineHeight, int(extent * scale), 1);
    columns.Elements.push_back(rule);
    // Spans the whole band over the column values. They never print together, since FieldText()
    // leaves the columns empty on a group line and this field empty on the others.
    TReportElement group;
    group.Kind = TReportElementKind::Field;
    group.Field = GroupField;
    group.Font = bold;
    group.Geometry = QRect(0, 0, band, lineHeight);
    group.Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    group.Clip = true;
    detail.Elements.push_back(group);

    TReportBand &footer = m_report.Band(TBandKind::PageFooter);
    footer.Height = lineHeight + 6;
    TReportElement page;
    page.Kind = TReportElementKind::PageNumber;
    page.Font = font;
    // Right-aligned in the last 120 units of the band, below the rule at 2.
    page.Geometry = QRect(band - 120, 6, 120, lineHeight);
    page.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    page.Clip = true;
    footer.Elements.push_back(page);
    TReportElement pageRule;
    pageRule.Kind = TReportElementKind::Line;
    pageRule.Geometry = QRect(0, 2, band, 1);
    footer.Elements.push_back(pageRule);
}
