#include "cube/cubebuilder.h"

#include "platform/base/error.h"

#include <algorithm>
#include <cmath>

// Subtotal rows, the grand total row and calculated summaries.

double TCubeBuilder::accumulatorValue(size_t r) const
{
    const Summary &s = m_summaries[r];
    const int column = s.type == stMaximum ? s.maxColumn : s.type == stMinimum ? s.minColumn : -1;
    if (column < 0)
        return m_current[r];
    return columnNumber(m_source->column(column), m_currentRow);
}

qint64 TCubeBuilder::largeAccumulatorValue(size_t k) const
{
    const Summary &s = m_summaries[m_large[k]];
    const int column = s.type == stMaximum ? s.maxColumn : s.type == stMinimum ? s.minColumn : -1;
    if (column < 0)
        return m_currentLarge[k];
    const TMemColumn &c = m_source->column(column);
    return c.isNull(m_currentRow) ? 0 : c.integer(m_currentRow);
}

const double *TCubeBuilder::shownTotals(const double *accumulators, qint64 weight)
{
    if (m_weightColumn < 0)
        return accumulators;
    const size_t m = m_summaries.size();
    m_shownTotals.assign(accumulators, accumulators + m);
    for (size_t r = 0; r < m; ++r)
        if (m_summaries[r].type == stAverage)
            m_shownTotals[r] = weight > 0 ? accumulators[r] / double(weight) : 0.0;
    return m_shownTotals.data();
}

void TCubeBuilder::accumulate()
{
    const size_t n = m_levels.size(), m = m_summaries.size();
    if (n == 0 || m == 0)
        return;
    // The last level never has subtotal rows, so its accumulators are not kept.
    const size_t kept = n - 1;
    if (m_weightColumn >= 0) {
        // Grouped rows: an average adds the groups' sums up, to be divided
        // by their count of rows when shown; the extremes come from their
        // own columns.
        const TMemColumn &column = m_source->column(m_weightColumn);
        const qint64 weight = column.isNull(m_currentRow) ? 0 : column.integer(m_currentRow);
        for (size_t j = 0; j < kept; ++j)
            m_levelWeights[j] += weight;
        m_totalWeight += weight;
    }
    for (size_t r = 0; r < m; ++r) {
        TSummaryType type = m_summaries[r].type;
        if (type == stAverage && m_weightColumn >= 0)
            type = stSummary;
        const double value = m_weightColumn >= 0 ? accumulatorValue(r) : m_current[r];
        for (size_t j = 0; j < kept; ++j) {
            double &accumulator = m_levelTotals[j * m + r];
            accumulator = combineSummary(type, accumulator, value);
        }
        m_totals[r] = combineSummary(type, m_totals[r], value);
    }
    if (!m_large.empty())
        accumulateLarge();
    m_latch = false;
}

// The 64-bit integer summaries beside: exact but for stAverage, which the
// doubles above carry.
void TCubeBuilder::accumulateLarge()
{
    const size_t kept = m_levels.size() - 1, large = m_large.size();
    for (size_t k = 0; k < large; ++k) {
        const TSummaryType type = m_summaries[m_large[k]].type;
        if (type == stAverage)
            continue;
        const qint64 value = m_weightColumn >= 0 ? largeAccumulatorValue(k) : m_currentLarge[k];
        for (size_t j = 0; j < kept; ++j) {
            TLargeSum &accumulator = m_largeLevelTotals[j * large + k];
            accumulator = combineLargeInt(type, accumulator, value);
        }
        m_largeTotals[k] = combineLargeInt(type, m_largeTotals[k], value);
    }
}

qint64 TCubeBuilder::largeTotal(size_t r, double accumulator, TLargeSum largeAccumulator) const
{
    const Summary &s = m_summaries[r];
    if (s.type == stAverage)
        return averageToLargeInt(accumulator);
    qint64 cell = 0;
    if (!largeSumToCell(largeAccumulator, &cell))
        throwProblem(largeSumOverflow(s.field->CubeFieldName()));
    return cell;
}

void TCubeBuilder::emitSubtotals(int levelIndex)
{
    if (m_latch)
        return;
    const int n = int(m_levels.size());
    const size_t m = m_summaries.size();
    // Deepest level first.
    if (levelIndex < n - 2)
        emitSubtotals(levelIndex + 1);
    const Level &level = m_levels[size_t(levelIndex)];
    if (level.subTotal) {
        // A sum of 64-bit integers that does not fit fails the build before
        // the row is made.
        const size_t large = m_large.size();
        TLargeSum *largeAccumulators = m_largeLevelTotals.data() + size_t(levelIndex) * large;
        double *accumulators = m_levelTotals.data() + size_t(levelIndex) * m;
        const double *shown
            = shownTotals(accumulators, m_levelWeights.empty() ? 0 : m_levelWeights[size_t(levelIndex)]);
        std::vector<qint64> largeValues(large);
        for (size_t k = 0; k < large; ++k)
            if (m_summaries[m_large[k]].flag)
                largeValues[k] = largeTotal(m_large[k], shown[m_large[k]], largeAccumulators[k]);
        finishPending();
        // The group's rows: every row processed since its last subtotal,
        // as its accumulators hold them.
        m_out.append(1, -1, m_groupBegin[size_t(levelIndex)]);
        m_out.drillEnd.back() = drillSize();
        m_groupBegin[size_t(levelIndex)] = drillSize();
        const size_t row = size_t(m_out.count() - 1);
        m_out.labels << m_cube.TotalString() + u' ' + level.ids->text(level.previous);
        m_out.cells[row * size_t(n) + size_t(levelIndex)] = qint32(-1 - m_out.labels.size());
        fillTotalRow(row, shown, largeValues);
        if (!m_levelWeights.empty())
            m_levelWeights[size_t(levelIndex)] = 0;
        // Running totals carry on from the first row of the table.
        for (size_t r = 0; r < m; ++r)
            if (m_summaries[r].type != stAverageSummary)
                accumulators[r] = 0;
        for (size_t k = 0; k < large; ++k)
            if (m_summaries[m_large[k]].type != stAverageSummary)
                largeAccumulators[k] = 0;
        evaluateRow(int(row));
    }
    m_latch = true;
}

void TCubeBuilder::emitGrandTotal()
{
    const size_t n = m_levels.size();
    const double *shown = shownTotals(m_totals.data(), m_totalWeight);
    std::vector<qint64> largeValues(m_large.size());
    for (size_t k = 0; k < m_large.size(); ++k)
        if (m_summaries[m_large[k]].flag)
            largeValues[k] = largeTotal(m_large[k], shown[m_large[k]], m_largeTotals[k]);
    finishPending();
    m_out.append(2, -1, 0);
    m_out.drillEnd.back() = drillSize();
    const size_t row = size_t(m_out.count() - 1);
    m_out.labels << m_cube.FinalTotalString();
    m_out.cells[row * n] = qint32(-1 - m_out.labels.size());
    fillTotalRow(row, shown, largeValues);
    evaluateRow(int(row));
}

// The numbers of a total row: exact large sums as they were checked, the
// others as their cells read them back; the formulas see the same.
void TCubeBuilder::fillTotalRow(size_t row, const double *totals, const std::vector<qint64> &largeValues)
{
    const size_t m = m_summaries.size();
    for (size_t r = 0; r < m; ++r) {
        const Summary &s = m_summaries[r];
        if (!s.flag)
            continue;
        if (s.large >= 0) {
            const qint64 value = largeValues[size_t(s.large)];
            largeCells(int(row))[s.large] = value;
            m_variables[r] = s.type == stAverage ? totals[r] : static_cast<long double>(value);
            continue;
        }
        m_out.values[row * m + r] = writeNumber(s, totals[r]);
        m_variables[r] = totals[r];
    }
}

// The formulas see the variables as they stand: merged or aggregated
// values, never the results of other formulas.
void TCubeBuilder::evaluateRow(int row)
{
    const size_t m = m_summaries.size();
    for (size_t r = 0; r < m; ++r) {
        Summary &s = m_summaries[r];
        if (!s.calculated)
            continue;
        if (!s.formulaValid)
            throw ECalcSyntaxError();
        if (s.large >= 0) {
            // Evaluated in long double, which holds every 64-bit integer
            // (on x86), so that a formula such as "Big - Other" stays exact.
            qint64 cell = 0;
            try {
                if (!formulaToLargeInt(s.calc->Evaluate(m_variables), &cell))
                    cell = 0;
            } catch (const EZyrError &) {
                cell = 0;
            }
            largeCells(row)[s.large] = cell;
            continue;
        }
        double cell = 0;
        bool ok = false;
        try {
            const double value = double(s.calc->Evaluate(m_variables));
            if (std::isfinite(value)) {
                cell = writeNumber(s, value);
                ok = true;
            }
        } catch (const EZyrError &) {
            // Division by zero, a domain error, an overflow, a value the
            // cell cannot take: the cell becomes 0.
        }
        if (!ok)
            cell = writeNumber(s, 0.0);
        m_out.values[size_t(row) * m + r] = cell;
    }
}

void TCubeBuilder::finishPending()
{
    if (m_pendingRow < 0)
        return;
    const int row = m_pendingRow;
    m_pendingRow = -1;
    evaluateRow(row);
}
