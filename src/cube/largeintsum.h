#pragma once

#include "cube/cubefields.h"
#include "platform/base/errortext.h"

#include <QString>
#include <QtGlobal>

// Summaries of 64-bit integer columns (ftLargeint) add up exactly instead
// of as doubles, which hold whole numbers only up to 2^53.
//
// Subtotal and total accumulators are 128 bits wide. A build has fewer
// than 2^31 rows, each value below 2^63 in size, so no accumulator gets
// past 2^94: adding never overflows, and a sum that leaves the 64 bits on
// the way and comes back stays exact. Where a sum goes into a cell of the
// result it must fit in 64 bits, or the build fails.

using TLargeSum = __int128;

// One value into an accumulator, as combineSummary does for doubles; not
// for stAverage, whose running halving stays a double.
constexpr TLargeSum combineLargeInt(TSummaryType type, TLargeSum accumulator, qint64 value)
{
    switch (type) {
    case stMaximum:
        return accumulator == 0 || value > accumulator ? TLargeSum(value) : accumulator;
    case stMinimum:
        return accumulator == 0 || value < accumulator ? TLargeSum(value) : accumulator;
    case stSummary:
    case stAverage:
    case stAverageSummary:
        break;
    }
    return accumulator + value;
}

// a + b modulo 2^64, for a merged cell of a calculated summary: its formula
// sees the sum (in long double, which holds it) and its cell takes the
// formula's result, so the cell's own sum may pass the range unseen.
constexpr qint64 wrappingAdd(qint64 a, qint64 b)
{
    return qint64(quint64(a) + quint64(b));
}

// True and the sum as a cell's value when it fits in 64 bits.
bool largeSumToCell(TLargeSum sum, qint64 *cell);

// An average (a double) as a cell's value: the nearest whole number. It
// lies between the values averaged, so past the range only by rounding
// next to a limit, and then it is that limit.
qint64 averageToLargeInt(double average);

// A formula's result as a cell's value: the nearest whole number; false
// when it is not a number or past the range (the cell becomes 0, as for a
// formula that fails).
bool formulaToLargeInt(long double value, qint64 *cell);

// The failure of a build whose sum of the summary does not fit in its cell.
TProblem largeSumOverflow(const QString &summary);
