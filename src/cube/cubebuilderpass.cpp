#include "cube/cubebuilder.h"

#include "platform/base/error.h"

// The one pass over the rows in index order: each row becomes a detail row
// of the result or merges into the previous one; group changes emit
// subtotal rows, the end the grand total (subtotals.cpp).

quint32 TCubeBuilder::sortedRow(size_t position) const
{
    return m_packed ? quint32(m_keys[position]) : m_rows[position];
}

quint64 TCubeBuilder::sortedKey(size_t position) const
{
    return m_packed ? m_keys[position] >> 32 : m_keys[position];
}

quint32 TCubeBuilder::equalityId(const Level &level, size_t position) const
{
    if (level.inKey)
        return quint32((sortedKey(position) >> level.shift) & level.mask);
    return level.ids->equalityId(int(sortedRow(position)));
}

bool TCubeBuilder::excluded(size_t position)
{
    if (!m_checkExclusions)
        return false;
    for (const Level &level : m_levels)
        if (level.hasExclusions && level.excluded[equalityId(level, position)])
            return true;
    return false;
}

void TCubeBuilder::pass()
{
    const size_t count = m_keys.size();
    const bool showSummaries = m_showSummaries && !m_levels.empty();
    const int lastLevel = int(m_levels.size()) - 1;
    size_t position = 0;
    bool first = true;
    while (position < count) {
        if (m_cube.OnBuilding)
            m_cube.OnBuilding(&m_cube, int(position) + 1);
        // Only the first row can be an excluded one here: later ones are
        // skipped below before they are reached.
        if (!(first && excluded(position)))
            processRow(position);
        first = false;

        ++position;
        while (position < count && excluded(position))
            ++position;

        if (showSummaries) {
            const bool atEnd = position >= count;
            // The first level whose group ends emits the subtotals of every
            // deeper level too; after it the latch stops the others.
            for (int p = 0; p < lastLevel; ++p) {
                if (atEnd || differsFromPrevious(m_levels[size_t(p)], position)) {
                    emitSubtotals(p);
                    break;
                }
            }
            if (atEnd && m_out.count() > 0)
                emitGrandTotal();
        }
    }
}

// Whether the next row leaves the group of the row just processed. An empty
// previous value stands for 0 (numbers, dates) or the empty text; a null
// value differs from everything.
bool TCubeBuilder::differsFromPrevious(const Level &level, size_t position) const
{
    const quint32 id = equalityId(level, position);
    if (level.ids->isNull(id))
        return true;
    if (level.previousEmpty)
        return !level.ids->equalsBlank(id);
    return id != level.previous;
}

void TCubeBuilder::processRow(size_t position)
{
    const int row = int(sortedRow(position));
    const size_t n = m_levels.size(), m = m_summaries.size();

    for (size_t j = 0; j < n; ++j) {
        Level &level = m_levels[j];
        const quint32 id = equalityId(level, position);
        m_rowIds[j] = id;
        if (m_mode == bmFull && !level.seen[id]) {
            level.seen[id] = 1;
            level.seenOrder.push_back(id);
        }
    }

    // Compare with the previous row: a level equal to it (and all levels
    // before equal too) shows an empty cell; all levels equal merge.
    size_t equal = 0;
    for (size_t j = 0; j < n; ++j) {
        Level &level = m_levels[j];
        const quint32 id = m_rowIds[j];
        m_cleared[j] = 0;
        if (level.previousEmpty || id != level.previous) {
            level.previous = id;
            level.previousEmpty = level.ids->isEmpty(id);
        } else {
            if (equal == j)
                m_cleared[j] = 1;
            ++equal;
        }
    }

    const bool merges = equal == n;
    auto appendDetail = [&] {
        finishPending();
        m_out.append(0, row);
        qint32 *cells = m_out.cells.data() + (m_out.cells.size() - n);
        for (size_t j = 0; j < n; ++j)
            if (!m_cleared[j])
                cells[j] = qint32(m_rowIds[j]);
    };

    try {
        for (size_t r = 0; r < m; ++r)
            m_current[r] = sourceNumber(m_summaries[r], row);
    } catch (...) {
        // The row was in the result before its numbers were read.
        if (!merges)
            appendDetail();
        throw;
    }

    if (m_showSummaries)
        accumulate();
    if (merges)
        merge();
    else
        appendDetail();
}

void TCubeBuilder::merge()
{
    const size_t m = m_summaries.size();
    if (m_out.count() == 0) {
        // Editing an empty result appends a fresh row, with no row type.
        m_out.append(-1, -1);
    }
    const size_t last = size_t(m_out.count() - 1);
    double *values = m_out.values.data() + last * m;
    const qint32 sourceRow = m_out.sourceRow[last];
    if (sourceRow >= 0) {
        for (size_t r = 0; r < m; ++r)
            values[r] = sourceNumber(m_summaries[r], sourceRow);
        m_out.sourceRow[last] = -1;
    }
    // The merge adds, whatever the summary type. Values hold what the
    // cells read back, so the next merge adds to that.
    for (size_t r = 0; r < m; ++r) {
        values[r] = writeNumber(m_summaries[r], m_current[r] + values[r]);
        m_variables[r] = values[r];
    }
    if (m_lazyEvaluation)
        m_pendingRow = int(last);
    else
        evaluateRow(int(last));
}
