/*
 * Converts sums, averages and formula results to 64-bit cell values; sums and formula results that
 * do not fit are refused, averages are clamped to the limits.
 */
#include "cube/largeintsum.h"

#include "cube/unicube.h"

#include <cmath>
#include <limits>

namespace {

constexpr qint64 lowest = std::numeric_limits<qint64>::min();
constexpr qint64 highest = std::numeric_limits<qint64>::max();
// 2^63, the first whole number past the range; exact in every floating type.
constexpr long double pastHighest = 9223372036854775808.0L;

} // namespace

bool largeSumToCell(TLargeSum sum, qint64 *cell)
{
    // Compared in 128 bits, before the cast could drop high bits.
    if (sum < lowest || sum > highest)
        return false;
    *cell = qint64(sum);
    return true;
}

qint64 averageToLargeInt(double average)
{
    // nearbyint rounds in the current mode, by default ties to even: 2.5 becomes 2 and 3.5 becomes
    // 4.
    const long double rounded = std::nearbyint(static_cast<long double>(average));
    // Written as a negation so that NaN enters this branch too, where it differs from itself and
    // gives 0.
    if (!(rounded < pastHighest))
        return rounded != rounded ? 0 : highest;
    if (rounded < -pastHighest)
        return lowest;
    return qint64(rounded);
}

bool formulaToLargeInt(long double value, qint64 *cell)
{
    const long double rounded = std::nearbyint(value);
    // Also false for NaN.
    if (!(rounded >= -pastHighest && rounded < pastHighest))
        return false;
    *cell = qint64(rounded);
    return true;
}

TProblem largeSumOverflow(const QString &summary)
{
    return { QStringLiteral("The sum of the summary \"%1\" exceeds the integer range (%2 to %3)")
                 .arg(summary)
                 .arg(lowest)
                 .arg(highest),
        { QT_TRANSLATE_NOOP(
              "TErrorTexts", "Το άθροισμα της σύνοψης «%1» ξεπερνά το εύρος των ακεραίων (%2 έως %3)"),
            { summary, QString::number(lowest), QString::number(highest) } } };
}
