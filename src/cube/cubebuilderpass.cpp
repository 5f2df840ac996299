#include "cube/cubebuilder.h"

#include "platform/base/error.h"

#include <algorithm>

// The one pass over the rows in index order: each row becomes a detail row
// of the result or merges into the previous one; group changes emit
// subtotal rows, the end the grand total (cubebuildersubtotals.cpp).

quint32 TCubeBuilder::equalityId(const Level &level, size_t position)
{
    if (level.inKey)
        return quint32((m_order.key(position) >> level.shift) & level.mask);
    return level.ids->equalityId(int(m_order.row(position)));
}

bool TCubeBuilder::excluded(size_t position)
{
    if (!m_checkExclusions || !excludedRow(int(m_order.row(position))))
        return false;
    // A full build lists the values of filtered rows as well.
    if (m_mode == bmFull)
        collectTexts(position);
    return true;
}

void TCubeBuilder::collectTexts(size_t position)
{
    for (Level &level : m_levels) {
        const quint32 id = equalityId(level, position);
        if (!level.seen[id]) {
            level.seen[id] = 1;
            level.seenOrder.push_back(id);
        }
    }
}

void TCubeBuilder::pass()
{
    const size_t count = m_order.size();
    const bool showSummaries = m_showSummaries && !m_levels.empty();
    const int lastLevel = int(m_levels.size()) - 1;
    size_t position = 0;
    bool first = true;
    // Progress every so many rows, so a long build can show it; a short one
    // says nothing.
    constexpr size_t progressStep = size_t(1) << 18;
    size_t nextProgress = progressStep;
    while (position < count) {
        if (position >= nextProgress) {
            emit m_cube.buildProgress(qint64(position), qint64(count));
            nextProgress = position + progressStep;
        }
        if (m_cube.OnBuilding)
            m_cube.OnBuilding(&m_cube, int(position) + 1);
        // Only the first row can be an excluded one here: later ones are
        // skipped below before they are reached.
        if (!(first && excluded(position)))
            processRow(position);
        first = false;

        ++position;
        if (m_bulkRuns && !m_anyPreviousEmpty && m_lastProcessed + 1 == position) {
            // The rows that follow with the same key merge one after another.
            const size_t end = m_order.keyEnd(m_lastProcessed);
            if (end > position && mergeRun(position, end)) {
                drillRun(position, end);
                m_lastProcessed = end - 1;
                position = end;
            }
        }
        while (position < count && excluded(position))
            ++position;

        // A next row with the key of this one stays in every group.
        if (showSummaries
            && !(m_fastRuns && position < count && !m_anyPreviousEmpty
                && m_order.key(position) == m_order.key(m_lastProcessed))) {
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
bool TCubeBuilder::differsFromPrevious(const Level &level, size_t position)
{
    const quint32 id = equalityId(level, position);
    if (level.ids->isNull(id))
        return true;
    if (level.previousEmpty)
        return !level.ids->equalsBlank(id);
    return id != level.previous;
}

void TCubeBuilder::readCurrent(size_t position, int row)
{
    m_currentRow = row;
    for (size_t r = 0; r < m_summaries.size(); ++r)
        m_current[r] = m_hasTextSummaries && m_summaries[r].kind == TColumnKind::String
            ? sourceNumber(m_summaries[r], row)
            : m_order.number(position, r);
    for (size_t k = 0; k < m_large.size(); ++k) {
        const size_t r = m_large[k];
        m_currentLarge[k] = m_order.largeInt(position, r);
        // The double serves stAverage, which stays one.
        m_current[r] = double(m_currentLarge[k]);
    }
}

void TCubeBuilder::processRow(size_t position)
{
    const int row = int(m_order.row(position));
    const size_t n = m_levels.size();

    // A row with the key of the one before merges into it: every level is
    // equal and, none being empty, nothing else can happen.
    if (m_fastRuns && !m_anyPreviousEmpty && m_lastProcessed + 1 == position
        && m_order.key(position) == m_order.key(m_lastProcessed)) {
        m_lastProcessed = position;
        readCurrent(position, row);
        if (m_showSummaries)
            accumulate();
        merge();
        drillRow(quint32(row));
        return;
    }
    m_lastProcessed = position;

    for (size_t j = 0; j < n; ++j)
        m_rowIds[j] = equalityId(m_levels[j], position);
    if (m_mode == bmFull)
        collectTexts(position);

    // Compare with the previous row: a level equal to it (and all levels
    // before equal too) shows an empty cell; all levels equal merge.
    size_t equal = 0;
    m_anyPreviousEmpty = false;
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
        m_anyPreviousEmpty |= level.previousEmpty;
    }

    const bool merges = equal == n;
    auto appendDetail = [&] {
        finishPending();
        m_out.append(0, row, drillSize());
        qint32 *cells = m_out.cells.data() + (m_out.cells.size() - n);
        for (size_t j = 0; j < n; ++j)
            if (!m_cleared[j])
                cells[j] = qint32(m_rowIds[j]);
    };

    try {
        readCurrent(position, row);
    } catch (...) {
        // The row was in the result before its numbers were read.
        if (!merges)
            appendDetail();
        throw;
    }

    if (m_showSummaries)
        accumulate();
    if (merges) {
        merge();
    } else {
        appendDetail();
        if (isGroupOfMany(row))
            treatAsMerged();
    }
    drillRow(quint32(row));
}

void TCubeBuilder::drillRow(quint32 row)
{
    if (!m_keepDrill)
        return;
    if (!m_drillPlaced)
        m_drillRows[m_drillCount] = row;
    ++m_drillCount;
    m_out.drillEnd.back() = drillSize();
}

void TCubeBuilder::drillRun(size_t begin, size_t end)
{
    if (!m_keepDrill)
        return;
    if (!m_drillPlaced)
        m_order.copyRows(begin, end, m_drillRows.data() + m_drillCount);
    m_drillCount += end - begin;
    m_out.drillEnd.back() = drillSize();
}

bool TCubeBuilder::isGroupOfMany(int row) const
{
    if (m_weightColumn < 0)
        return false;
    const TMemColumn &weight = m_source->column(m_weightColumn);
    return !weight.isNull(row) && weight.integer(row) > 1;
}

// The detail row just appended stands for a group of source rows, which a
// table of source rows would have merged: its numbers are the group's sums
// and its calculated summaries are evaluated over them.
void TCubeBuilder::treatAsMerged()
{
    double *values = lastRowNumbers();
    const int last = m_out.count() - 1;
    for (size_t r = 0; r < m_summaries.size(); ++r) {
        const Summary &s = m_summaries[r];
        m_variables[r] = s.large >= 0 ? static_cast<long double>(largeCells(last)[s.large]) : values[r];
    }
    if (m_lazyEvaluation)
        m_pendingRow = last;
    else
        evaluateRow(last);
}

// The numbers of the last result row, which a merge edits: a detail row
// still holding its source row's cells gets their numbers first.
double *TCubeBuilder::lastRowNumbers()
{
    const size_t m = m_summaries.size();
    if (m_out.count() == 0) {
        // Editing an empty result appends a fresh row, with no row type.
        m_out.append(-1, -1, drillSize());
    }
    const size_t last = size_t(m_out.count() - 1);
    double *values = m_out.values.data() + last * m;
    const qint32 sourceRow = m_out.sourceRow[last];
    if (sourceRow >= 0) {
        for (size_t r = 0; r < m; ++r)
            values[r] = sourceNumber(m_summaries[r], sourceRow);
        qint64 *cells = largeCells(int(last));
        for (size_t k = 0; k < m_large.size(); ++k) {
            const TMemColumn &column = m_source->column(m_summaries[m_large[k]].sourceColumn);
            cells[k] = column.isNull(sourceRow) ? 0 : column.integer(sourceRow);
        }
        m_out.sourceRow[last] = -1;
    }
    return values;
}

qint64 TCubeBuilder::lastLargeCell(size_t k) const
{
    const int last = m_out.count() - 1;
    if (last < 0)
        return 0; // editing an empty result appends a fresh row
    const qint32 sourceRow = m_out.sourceRow[size_t(last)];
    if (sourceRow < 0)
        return m_out.largeValues[size_t(last) * m_large.size() + k];
    const TMemColumn &column = m_source->column(m_summaries[m_large[k]].sourceColumn);
    return column.isNull(sourceRow) ? 0 : column.integer(sourceRow);
}

void TCubeBuilder::checkLargeMerge() const
{
    for (size_t k = 0; k < m_large.size(); ++k) {
        if (m_summaries[m_large[k]].calculated)
            continue;
        qint64 sum = 0;
        if (__builtin_add_overflow(m_currentLarge[k], lastLargeCell(k), &sum))
            throwProblem(largeSumOverflow(m_summaries[m_large[k]].field->CubeFieldName()));
    }
}

void TCubeBuilder::merge()
{
    const size_t m = m_summaries.size();
    // A sum of 64-bit integers that would not fit fails the build before
    // the row changes.
    if (!m_large.empty())
        checkLargeMerge();
    double *values = lastRowNumbers();
    const size_t last = size_t(m_out.count() - 1);
    if (!m_large.empty()) {
        qint64 *cells = largeCells(int(last));
        for (size_t r = 0; r < m; ++r) {
            const Summary &s = m_summaries[r];
            if (s.large < 0) {
                values[r] = writeNumber(s, m_current[r] + values[r]);
                m_variables[r] = values[r];
                continue;
            }
            qint64 &cell = cells[s.large];
            const qint64 current = m_currentLarge[size_t(s.large)];
            if (s.calculated) {
                // Only its formula sees the merged value: the cell takes the
                // formula's result. Added in long double, which holds it.
                m_variables[r] = static_cast<long double>(current) + static_cast<long double>(cell);
                cell = wrappingAdd(cell, current);
                continue;
            }
            cell += current;
            m_variables[r] = static_cast<long double>(cell);
        }
    } else {
        // The merge adds, whatever the summary type. Values hold what the
        // cells read back, so the next merge adds to that.
        for (size_t r = 0; r < m; ++r) {
            values[r] = writeNumber(m_summaries[r], m_current[r] + values[r]);
            m_variables[r] = values[r];
        }
    }
    if (m_lazyEvaluation)
        m_pendingRow = int(last);
    else
        evaluateRow(int(last));
}

namespace {

// One summary over a run: the merged cell and the accumulators, each
// combined row after row exactly as row by row. Everything is held in
// registers (Kept accumulators, -1 for any number), the chains of additions
// running side by side. A whole-number column checks each step of the
// cell's sum against its range; false at the first step outside it, with
// nothing stored.
template <TSummaryType Type, int Kept, bool Check>
bool runSummary(const double *numbers, size_t stride, size_t rows, double &cellOut, double *accumulators,
    size_t count, double low, double high)
{
    double cell = cellOut;
    if constexpr (Kept >= 0) {
        double a[Kept > 0 ? Kept : 1];
        for (int k = 0; k < Kept; ++k)
            a[k] = accumulators[k];
        for (size_t i = 0; i < rows; ++i) {
            const double v = numbers[i * stride];
            cell = v + cell;
            if constexpr (Check)
                if (!(cell >= low && cell <= high))
                    return false;
            for (int k = 0; k < Kept; ++k)
                a[k] = combineSummary(Type, a[k], v);
        }
        for (int k = 0; k < Kept; ++k)
            accumulators[k] = a[k];
    } else {
        for (size_t i = 0; i < rows; ++i) {
            const double v = numbers[i * stride];
            cell = v + cell;
            if constexpr (Check)
                if (!(cell >= low && cell <= high))
                    return false;
            for (size_t k = 0; k < count; ++k)
                accumulators[k] = combineSummary(Type, accumulators[k], v);
        }
    }
    cellOut = cell;
    return true;
}

template <TSummaryType Type, bool Check>
bool runSummaryOf(const double *numbers, size_t stride, size_t rows, double &cell, double *accumulators,
    size_t count, double low, double high)
{
    switch (count) {
    case 0:
        return runSummary<Type, 0, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    case 1:
        return runSummary<Type, 1, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    case 2:
        return runSummary<Type, 2, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    case 3:
        return runSummary<Type, 3, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    case 4:
        return runSummary<Type, 4, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    default:
        return runSummary<Type, -1, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    }
}

template <bool Check>
bool runSummaryOfType(TSummaryType type, const double *numbers, size_t stride, size_t rows, double &cell,
    double *accumulators, size_t count, double low, double high)
{
    switch (type) {
    case stAverage:
        return runSummaryOf<stAverage, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    case stMaximum:
        return runSummaryOf<stMaximum, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    case stMinimum:
        return runSummaryOf<stMinimum, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    default:
        return runSummaryOf<stSummary, Check>(numbers, stride, rows, cell, accumulators, count, low, high);
    }
}

} // namespace

// Rows [begin, end) have the key of the row processed just before them, no
// level value of which is empty: each merges into the last result row and
// no group ends between them. Merged summary by summary. False when a
// number could overflow its column, so that the rows go one by one and
// fail where the table would.
bool TCubeBuilder::mergeRun(size_t begin, size_t end)
{
    const size_t m = m_summaries.size(), n = m_levels.size();
    // A merged sum of 64-bit integers that would not fit sends the run row
    // by row before anything changed; those summaries are merged last.
    const qint64 *large = nullptr;
    size_t largeStride = 0;
    if (!m_large.empty()) {
        large = largeRunNumbers(begin, end, &largeStride);
        if (!largeRunFits(large, largeStride, end - begin))
            return false;
    }
    double *values = lastRowNumbers();
    const bool accumulating = m_showSummaries && n > 0 && m > 0;
    const size_t kept = accumulating ? n : 0; // n - 1 levels and the total
    m_runAccumulators.resize(kept);
    // The run's numbers, as records or copied out of the chunks.
    size_t stride = 0;
    const double *numbers = m_order.numbers(begin, end, &stride);
    const bool fromRecords = numbers != nullptr;
    if (!numbers) {
        stride = m;
        m_runNumbers.resize((end - begin) * m);
        for (size_t i = begin; i < end; ++i)
            for (size_t r = 0; r < m; ++r)
                m_runNumbers[(i - begin) * m + r] = m_order.number(i, r);
        numbers = m_runNumbers.data();
    }
    const size_t rows = end - begin;
    for (size_t r = 0; r < m; ++r) {
        const Summary &s = m_summaries[r];
        if (s.large >= 0 || s.unread)
            continue;
        for (size_t k = 0; k + 1 < kept; ++k)
            m_runAccumulators[k] = m_levelTotals[k * m + r];
        if (kept)
            m_runAccumulators[kept - 1] = m_totals[r];
        const double before = values[r];
        const double *column = numbers + (fromRecords ? runOffset(r) : r);
        double *acc = m_runAccumulators.data();
        // Whole numbers add up exactly; a sum past the column's range
        // somewhere in the run sends the run row by row, to fail where the
        // table would.
        const bool fits = s.kind == TColumnKind::Integer
            ? runSummaryOfType<true>(s.type, column, stride, rows, values[r], acc, kept, s.low, s.high)
            : runSummaryOfType<false>(s.type, column, stride, rows, values[r], acc, kept, s.low, s.high);
        if (!fits) {
            // Nothing has been stored yet for this summary, and the earlier
            // ones are put back.
            for (size_t q = 0; q < r; ++q) {
                if (m_summaries[q].large >= 0 || m_summaries[q].unread)
                    continue;
                values[q] = m_runSaved[q];
                for (size_t k = 0; k + 1 < kept; ++k)
                    m_levelTotals[k * m + q] = m_runSaved[m + k * m + q];
                if (kept)
                    m_totals[q] = m_runSaved[m + (kept - 1) * m + q];
            }
            return false;
        }
        // Kept for putting back, should a later summary not fit.
        m_runSaved.resize(m + kept * m);
        m_runSaved[r] = before;
        for (size_t k = 0; k + 1 < kept; ++k) {
            m_runSaved[m + k * m + r] = m_levelTotals[k * m + r];
            m_levelTotals[k * m + r] = m_runAccumulators[k];
        }
        if (kept) {
            m_runSaved[m + (kept - 1) * m + r] = m_totals[r];
            m_totals[r] = m_runAccumulators[kept - 1];
        }
    }
    for (size_t r = 0; r < m; ++r)
        m_variables[r] = values[r];
    if (large)
        mergeLargeRun(large, largeStride, rows, largeCells(m_out.count() - 1), kept);
    if (accumulating)
        m_latch = false;
    m_pendingRow = m_out.count() - 1;
    return true;
}

// The numbers of the 64-bit integer summaries of rows [begin, end): summary
// r of row i at numbers[(i - begin) * stride + runOffset(r)].
const qint64 *TCubeBuilder::largeRunNumbers(size_t begin, size_t end, size_t *stride)
{
    if (const qint64 *numbers = m_order.largeInts(begin, end, stride))
        return numbers;
    const size_t m = m_summaries.size();
    *stride = m;
    m_runLarge.resize((end - begin) * m);
    for (size_t i = begin; i < end; ++i)
        for (size_t r : m_large)
            m_runLarge[(i - begin) * m + r] = m_order.largeInt(i, r);
    return m_runLarge.data();
}

bool TCubeBuilder::largeRunFits(const qint64 *numbers, size_t stride, size_t rows) const
{
    for (size_t k = 0; k < m_large.size(); ++k) {
        const size_t r = m_large[k];
        if (m_summaries[r].calculated)
            continue;
        qint64 cell = lastLargeCell(k);
        for (size_t i = 0; i < rows; ++i)
            if (__builtin_add_overflow(numbers[i * stride + runOffset(r)], cell, &cell))
                return false;
    }
    return true;
}

// The run into the 64-bit integer summaries, once it is known to fit:
// kept is the number of accumulators (levels but the last, and the total)
// or 0.
void TCubeBuilder::mergeLargeRun(
    const qint64 *numbers, size_t stride, size_t rows, qint64 *cells, size_t kept)
{
    const size_t m = m_summaries.size(), large = m_large.size();
    for (size_t k = 0; k < large; ++k) {
        const size_t r = m_large[k];
        const TSummaryType type = m_summaries[r].type;
        const qint64 *column = numbers + runOffset(r);
        qint64 cell = cells[k];
        if (m_summaries[r].calculated) {
            // As merge() does, for a cell that its formula overwrites.
            for (size_t i = 0; i + 1 < rows; ++i)
                cell = wrappingAdd(cell, column[i * stride]);
            const qint64 last = column[(rows - 1) * stride];
            m_variables[r] = static_cast<long double>(last) + static_cast<long double>(cell);
            cell = wrappingAdd(cell, last);
        } else {
            for (size_t i = 0; i < rows; ++i)
                cell += column[i * stride];
            m_variables[r] = static_cast<long double>(cell);
        }
        cells[k] = cell;
        if (kept == 0)
            continue;
        for (size_t i = 0; i < rows; ++i) {
            const qint64 v = column[i * stride];
            if (type == stAverage) {
                // The running halving stays a double.
                for (size_t j = 0; j + 1 < kept; ++j)
                    m_levelTotals[j * m + r] = combineSummary(type, m_levelTotals[j * m + r], double(v));
                m_totals[r] = combineSummary(type, m_totals[r], double(v));
                continue;
            }
            for (size_t j = 0; j + 1 < kept; ++j)
                m_largeLevelTotals[j * large + k]
                    = combineLargeInt(type, m_largeLevelTotals[j * large + k], v);
            m_largeTotals[k] = combineLargeInt(type, m_largeTotals[k], v);
        }
    }
}
