/*
 * Turns a grid view into a flat list of line records and a banded report that asks for their texts
 * by number. The constructor notes the shown columns of each level, Walk then fills m_lines and
 * m_groups from the view's tree, and layOut() places one field element per shown column before the
 * report gets this object as its data set. For printing, FieldText() splits a field number into
 * level and column slot, and texts() fetches the line's strings from the view. The numbering in
 * layOut(), the split in FieldText() and the order of m_shown must stay in step.
 */
#include "browserreport/browserreport.h"

#include "browser/model/browserview.h"
#include "platform/table/memtable.h"

using namespace Qt::StringLiterals;

namespace {

// Must not collide with a column's field number: level * 4096 + slot would need level 262144 to
// get here, and a line's level is 16 bits wide.
constexpr int GroupField = 1 << 30;
// Column 3 of level 2 gets field 2 * 4096 + 3 = 8195, and dividing by 4096 gives back 2 and 3. A
// level with more shown columns than this would run into the numbers of the next level.
constexpr int FieldsPerLevel = 4096;
constexpr int LevelIndent = 16; // layout pixels per detail level

} // namespace

// The view's lines with everything expanded, in the order the grid's
// export writes them.
class TBrGridReport::Walk
{
public:
    Walk(TBrGridReport &out, const std::function<bool(qint64, qint64)> &progress)
        : m_out(out)
        , m_view(out.m_view)
        , m_progress(progress)
    {
        // Sums the row counts of all levels as the total for progress; group, caption and footer
        // lines are not part of it.
        for (int k = 0; k < m_view.levelCount(); ++k)
            m_total += qint64(m_view.state(k).order.size());
    }

    bool run()
    {
        if (m_view.levelCount() == 0)
            return true;
        if (!node(m_view.root()))
            return false;
        // The ref of -1 marks the footer of the whole view; LineTexts() tells it from a detail
        // footer by the sign.
        if (m_view.level(0).FooterVisible())
            add(TBrLineKind::Footer, 0, -1);
        // The closing call counts like the others: false here still cancels, although all lines
        // are made.
        return !m_progress || m_progress(m_done, m_total);
    }

private:
    void add(TBrLineKind kind, int level, qint32 ref)
    {
        // The braces follow the member order of Line, ref first. Both casts narrow, so level and
        // kind must fit 16 and 8 bits.
        m_out.m_lines.push_back({ ref, quint16(level), quint8(kind) });
    }

    bool node(const TBrNode *n)
    {
        // A node with groups is walked through them alone; its own row range is read just when it
        // has none. Groups at any depth of nesting are written as level 0.
        if (!n->groups.empty()) {
            for (const auto &g : n->groups) {
                // Taken before the recursion, which appends more groups, so that the header and
                // the footer refer to the same entry.
                const auto index = qint32(m_out.m_groups.size());
                m_out.m_groups.push_back(g.get());
                add(TBrLineKind::Group, 0, index);
                if (!node(g.get()))
                    return false;
                if (m_view.level(0).FooterVisible())
                    add(TBrLineKind::GroupFooter, 0, index);
            }
            return true;
        }
        // The range is half open, and its positions index topRows(), which yields the physical
        // rows.
        for (int i = n->begin; i < n->end; ++i)
            if (!row(0, m_view.topRows()[size_t(i)]))
                return false;
        return true;
    }

    bool row(int level, int physicalRow)
    {
        add(TBrLineKind::Data, level, physicalRow);
        // Asks once per 4096 data rows, whatever their level. A false result unwinds through all
        // the recursive calls up to run().
        if (++m_done % 4096 == 0 && m_progress && !m_progress(m_done, m_total))
            return false;
        if (!m_view.hasDetails(level, physicalRow))
            return true;
        const std::vector<int> details = m_view.shownDetailRows(level, physicalRow);
        add(TBrLineKind::Captions, level + 1, -1);
        for (int d : details)
            if (!row(level + 1, d))
                return false;
        // A master can have details but no shown ones; it then gets the caption line and no
        // footer. The ref is the master's row, from which the footer is later summed.
        if (!details.empty() && m_view.level(level + 1).FooterVisible())
            add(TBrLineKind::Footer, level + 1, physicalRow);
        return true;
    }

    TBrGridReport &m_out;
    const TBrowserView &m_view;
    const std::function<bool(qint64, qint64)> &m_progress;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

TBrGridReport::TBrGridReport(
    const TBrowserView &view, const QString &title, const std::function<bool(qint64, qint64)> &progress)
    : m_view(view)
{
    // Comes first because both layOut() and the line texts index m_shown by level.
    for (int k = 0; k < view.levelCount(); ++k)
        m_shown.push_back(view.shownColumns(k));
    // A cancelled report drops its lines but is still laid out, so it has its bands and zero
    // records.
    m_cancelled = !Walk(*this, progress).run();
    if (m_cancelled)
        m_lines.clear();
    m_lines.shrink_to_fit();
    layOut(title);
    m_report.SetDataSet(this);
}

TBrGridReport::~TBrGridReport() = default;

int TBrGridReport::FieldIndex(const QString &) const
{
    // Fields are addressed by the numbers layOut() gives them, so no name is resolved.
    return -1;
}

QStringList TBrGridReport::LineTexts(int record) const
{
    QStringList texts;
    if (record < 0 || size_t(record) >= m_lines.size())
        return texts;
    const Line &line = m_lines[size_t(record)];
    const int level = line.level;
    switch (TBrLineKind(line.kind)) {
    case TBrLineKind::Group:
        texts << m_view.groupText(m_groups[size_t(line.ref)]);
        break;
    case TBrLineKind::Captions:
        for (int c : m_shown[size_t(level)])
            texts << m_view.level(level).Columns()[c].caption();
        break;
    case TBrLineKind::Data:
        for (int c : m_shown[size_t(level)])
            texts << m_view.cellText(level, c, line.ref);
        break;
    case TBrLineKind::GroupFooter:
    case TBrLineKind::Footer: {
        // Footer texts come for all columns of the level, hence the pick by column number below;
        // value() gives an empty string where the list is shorter. A level 1 footer with ref 7
        // sums the shown details of row 7 on level 0.
        QStringList all;
        if (line.kind == quint8(TBrLineKind::GroupFooter))
            all = m_view.footerTexts(m_groups[size_t(line.ref)]);
        else if (line.ref < 0)
            all = m_view.topFooterTexts();
        else
            all = m_view.summaryTexts(level, m_view.shownDetailRows(level - 1, line.ref));
        for (int c : m_shown[size_t(level)])
            texts << all.value(c);
        break;
    }
    default:
        break;
    }
    return texts;
}

const QStringList &TBrGridReport::texts(int record) const
{
    // One line is cached, since a painted line asks for its fields one after another. The record
    // number is stored after the texts, so a failed read does not label old texts with a new
    // number.
    if (record != m_cachedRecord) {
        m_cachedTexts = LineTexts(record);
        m_cachedRecord = record;
    }
    return m_cachedTexts;
}

QString TBrGridReport::FieldText(int record, int field) const
{
    if (record < 0 || size_t(record) >= m_lines.size())
        return {};
    const Line &line = m_lines[size_t(record)];
    const bool group = line.kind == quint8(TBrLineKind::Group);
    // Tested before the division below, which would take this number for level 262144 and return
    // nothing.
    if (field == GroupField)
        return group ? texts(record).value(0) : QString();
    // Elements of all levels overlap on the detail band, so a line answers just for its own level.
    // On a level 1 line, field 4098 is slot 2 and field 2 is empty.
    if (group || field / FieldsPerLevel != line.level)
        return {};
    return texts(record).value(field % FieldsPerLevel);
}

void TBrGridReport::layOut(const QString &title)
{
    m_report.SetReportTitle(title);
    const QFont font = reportFont(QFont(u"Arial"_s, 8));
    QFont bold = font;
    bold.setBold(true);
    const int lineHeight = reportTextHeight(font) + 4;

    // The widest level decides the orientation and the scale.
    int extent = 0;
    for (int k = 0; k < m_view.levelCount(); ++k) {
        // With level 0 columns 600 wide in all and level 1 columns 620, level 1 reaches 16 + 620 =
        // 636 and sets the extent.
        int x = k * LevelIndent;
        for (int c : m_shown[size_t(k)])
            x += m_view.level(k).Columns()[c].width();
        extent = std::max(extent, x);
    }
    if (extent > m_report.BandWidth())
        m_report.SetOrientation(QPageLayout::Landscape);
    // The band width is read again after the possible turn to landscape. The scale only shrinks:
    // 1250 units on a band of 1000 give 0.8, while a narrow view keeps 1.0.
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
    for (int k = 0; k < m_view.levelCount(); ++k) {
        int x = k * LevelIndent;
        for (size_t slot = 0; slot < m_shown[size_t(k)].size(); ++slot) {
            const int c = m_shown[size_t(k)][slot];
            const TBrowserColumn &column = m_view.level(k).Columns()[c];
            // Scaled from the unscaled running x, so rounding does not add up across columns. The
            // minimum of 1 keeps a very narrow column from getting no width.
            const QRect cell(int(x * scale), 0, std::max(1, int(column.width() * scale)), lineHeight);
            x += column.width();
            const TMemColumn &data = m_view.level(k).DataSet().column(column.fieldIndex());
            const bool number = data.kind() == TColumnKind::Integer || data.kind() == TColumnKind::Real;
            // Deeper levels get no labels here; their captions are lines of their own, printed
            // through the value elements below.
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
            // Uses the slot among the shown columns, not the column number c, because LineTexts()
            // returns its texts in slot order.
            value.Field = k * FieldsPerLevel + int(slot);
            value.Font = font;
            value.Geometry = cell.adjusted(2, 0, -2, 0);
            value.Alignment = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            value.Clip = true;
            // One element serves data, caption and footer lines, so the font is set both ways on
            // each call; otherwise bold would stay on for the next line. The fonts are captured by
            // value because layOut()'s locals are gone by then.
            value.OnPrint = [this, font, bold](TReportElement &element, int record) {
                const auto kind = TBrLineKind(m_lines[size_t(record)].kind);
                const bool strong = kind == TBrLineKind::Captions || kind == TBrLineKind::Footer
                    || kind == TBrLineKind::GroupFooter;
                element.Font = strong ? bold : font;
            };
            detail.Elements.push_back(value);
        }
    }
    TReportElement rule;
    rule.Kind = TReportElementKind::Line;
    rule.Geometry = QRect(0, lineHeight, int(extent * scale), 1);
    columns.Elements.push_back(rule);
    // Spans the whole band over the column elements; FieldText() leaves it empty on other lines
    // and leaves the columns empty on a group line.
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
    // Starts at 6 and is lineHeight tall, which exactly fills the band; the rule at 2 lies above
    // it.
    page.Geometry = QRect(band - 120, 6, 120, lineHeight);
    page.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    page.Clip = true;
    footer.Elements.push_back(page);
    TReportElement pageRule;
    pageRule.Kind = TReportElementKind::Line;
    pageRule.Geometry = QRect(0, 2, band, 1);
    footer.Elements.push_back(pageRule);
}
