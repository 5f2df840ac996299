#include "cube/cubebuilder.h"

#include "platform/base/error.h"

#include <algorithm>
#include <cmath>

// Subtotal rows, the grand total row and calculated summaries.

void TCubeBuilder::accumulate()
{
    const size_t n = m_levels.size(), m = m_summaries.size();
    if (n == 0 || m == 0)
        return;
    // The last level never has subtotal rows, so its accumulators are not kept.
    const size_t kept = n - 1;
    for (size_t r = 0; r < m; ++r) {
        const TSummaryType type = m_summaries[r].type;
        const double value = m_current[r];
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
        const qint64 value = m_currentLarge[k];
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
        throw EZyrError(largeSumOverflowMessage(s.field->CubeFieldName()));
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
        std::vector<qint64> largeValues(large);
        for (size_t k = 0; k < large; ++k)
            if (m_summaries[m_large[k]].flag)
                largeValues[k] = largeTotal(m_large[k], accumulators[m_large[k]], largeAccumulators[k]);
        finishPending();
        // The group's rows: every row processed since its last subtotal,
        // as its accumulators hold them.
        m_out.append(1, -1, m_groupBegin[size_t(levelIndex)]);
        m_out.drillEnd.back() = drillSize();
        m_groupBegin[size_t(levelIndex)] = drillSize();
        const size_t row = size_t(m_out.count() - 1);
        m_out.labels << m_cube.TotalString() + u' ' + level.ids->text(level.previous);
        m_out.cells[row * size_t(n) + size_t(levelIndex)] = qint32(-1 - m_out.labels.size());
        fillTotalRow(row, accumulators, largeValues);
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
    std::vector<qint64> largeValues(m_large.size());
    for (size_t k = 0; k < m_large.size(); ++k)
        if (m_summaries[m_large[k]].flag)
            largeValues[k] = largeTotal(m_large[k], m_totals[m_large[k]], m_largeTotals[k]);
    finishPending();
    m_out.append(2, -1, 0);
    m_out.drillEnd.back() = drillSize();
    const size_t row = size_t(m_out.count() - 1);
    m_out.labels << m_cube.FinalTotalString();
    m_out.cells[row * n] = qint32(-1 - m_out.labels.size());
    fillTotalRow(row, m_totals.data(), largeValues);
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
