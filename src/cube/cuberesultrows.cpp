/*
 * Picks the columns of a built result table that belong to shown dimensions and active summaries,
 * then rebuilds the dimension texts of any row. Blank cells are filled from values carried down
 * from the detail rows above, so a request for a row first scans the rows before it. That scan is
 * remembered between calls, which makes dimensionTexts change the object even though the result is
 * only read.
 */
#include "cube/cuberesultrows.h"

#include "cube/cubedrill.h"
#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"

using namespace Qt::StringLiterals;

// With a closed result the object stays empty: no rows and no columns.
TCubeResultRows::TCubeResultRows(const TUniCube &cube)
    : m_cube(cube)
{
    const TMemTable &result = *cube.DataSet();
    if (!result.active())
        return;
    m_rows = result.rowCount();
    m_kindColumn = result.fieldIndex(u"UniInternalSummaryType"_s);
    const TMemTable *source = cube.DecisionDataset();
    const TCubeFields &dimensions = *cube.Dimensions();
    for (int i = 0; i < dimensions.Count(); ++i) {
        const TDimensionField *d = dimensions.Dimension(i);
        if (!d->Active() || !d->Show() || !d->OpenActive() || d->filterOnly())
            continue;
        const int column = result.fieldIndex(d->CubeFieldName());
        if (column < 0)
            continue;
        // These three vectors grow together, so one level index j serves them all.
        m_dimensions.push_back(d);
        m_dimensionColumns.push_back(column);
        m_sourceColumns.push_back(source && source->active() ? source->fieldIndex(d->CubeFieldName()) : -1);
    }
    const TCubeFields &summaries = *cube.Summaries();
    for (int i = 0; i < summaries.Count(); ++i) {
        const TSummaryField *s = summaries.Summary(i);
        if (!s->Active())
            continue;
        const int column = result.fieldIndex(s->CubeFieldName());
        if (column < 0)
            continue;
        m_summaries.push_back(s);
        m_summaryColumns.push_back(column);
    }
    m_last = QStringList(qsizetype(m_dimensions.size()));
}

// Falls back to 0 for a missing kind column, a row out of range, a null kind and any number other
// than 1 or 2.
int TCubeResultRows::rowKind(int row) const
{
    if (m_kindColumn < 0 || row < 0 || row >= m_rows)
        return 0;
    const TMemColumn &column = m_cube.DataSet()->column(m_kindColumn);
    if (column.isNull(row))
        return 0;
    const qint64 kind = column.integer(row);
    return kind == 1 || kind == 2 ? int(kind) : 0;
}

bool TCubeResultRows::repeats(int row, size_t j, int firstShown) const
{
    // The build blanks a level only when it and every level before it
    // equal the row above; a null value is never equal. The source row
    // tells a blanked value from a null one; without it, the blank cells
    // before the first shown one repeat, except the last level's (a row
    // equal in every level is merged, not repeated).
    const TCubeDrillIndex *index = m_cube.DrillIndex();
    const TMemTable *source = m_cube.DecisionDataset();
    // An index with another row count does not describe this result, so it is not used.
    if (index && source && m_sourceColumns[j] >= 0 && index->resultRows() == m_rows) {
        const std::span<const quint32> rows = index->sourceRows(row);
        if (!rows.empty() && int(rows.front()) < source->rowCount())
            return !source->column(m_sourceColumns[j]).isNull(int(rows.front()));
    }
    // With three levels and the first shown cell at level 2, levels 0 and 1 repeat. In a row blank
    // throughout, firstShown is 3, yet level 2 still counts as a null of its own.
    return int(j) < firstShown && j + 1 < m_dimensions.size();
}

QStringList TCubeResultRows::dimensionTexts(int row)
{
    const size_t n = m_dimensions.size();
    QStringList texts(static_cast<qsizetype>(n));
    if (row < 0 || row >= m_rows)
        return texts;
    const TMemTable &result = *m_cube.DataSet();
    auto cellText = [&](int r, size_t j) -> QString {
        const TMemColumn &column = result.column(m_dimensionColumns[j]);
        return column.isNull(r) ? QString() : column.displayText(r);
    };
    auto firstShown = [&](int r) {
        for (size_t j = 0; j < n; ++j)
            if (!result.column(m_dimensionColumns[j]).isNull(r))
                return int(j);
        return int(n);
    };
    // Values are carried downwards only, so an earlier row means starting again: asking for row 5
    // and then row 3 rescans rows 0 to 2.
    if (row < m_scanned) {
        m_scanned = 0;
        m_last = QStringList(static_cast<qsizetype>(n));
    }
    // The values of the detail rows above, read once when rows are asked in order.
    for (; m_scanned < row; ++m_scanned) {
        // Subtotal and grand total rows are skipped, or their labels would be carried into later
        // detail rows.
        if (rowKind(m_scanned) != 0)
            continue;
        const int first = firstShown(m_scanned);
        // A repeated cell leaves the carried value alone, while a null of its own replaces it with
        // an empty text, so the value from further up does not leak past it.
        for (size_t j = 0; j < n; ++j)
            if (!result.column(m_dimensionColumns[j]).isNull(m_scanned) || !repeats(m_scanned, j, first))
                m_last[qsizetype(j)] = cellText(m_scanned, j);
    }
    const int kind = rowKind(row);
    const int first = firstShown(row);
    // After the detail rows (A, x) and (blank, y), the second gives A, y. A subtotal following
    // them with its label at level 1 gives A and the label. Levels that match no branch keep their
    // empty text.
    for (size_t j = 0; j < n; ++j) {
        const bool null = result.column(m_dimensionColumns[j]).isNull(row);
        if (kind == 0)
            texts[qsizetype(j)] = !null  ? cellText(row, j)
                : repeats(row, j, first) ? m_last[qsizetype(j)]
                                         : QString();
        else if (kind == 1 && int(j) < first)
            texts[qsizetype(j)] = m_last[qsizetype(j)];
        else if (!null)
            texts[qsizetype(j)] = cellText(row, j);
    }
    return texts;
}
