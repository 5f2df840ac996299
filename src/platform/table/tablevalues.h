#pragma once

// Value conversions shared by the table, its fields and its filter.

#include "platform/table/memtable.h"
#include "platform/table/tableformat.h"

#include "platform/text/textcompare.h"

#include <QLocale>

namespace tablevalues {

// The names in a ";"-separated list, trimmed, empty ones left out.
QStringList splitNames(const QString &names);

// The whole numbers an integer column of the given type holds.
void integerRange(TFieldType type, qint64 *lo, qint64 *hi);
// A double is taken as a whole number only within this bound, inside which
// its conversion to qint64 cannot overflow.
constexpr double wholeNumberLimit = 9.2e18;

// Converts a value for a column of the given definition: a null QVariant
// for null, otherwise QString (cut to size), qlonglong (range-checked),
// bool, double or qlonglong stamp. Raises EZyrError naming the field.
QVariant convertForColumn(const TFieldDef &def, TColumnKind kind, const QVariant &value);

// Three-way comparison of two values of an ordered type: -1, 0 or 1.
template <typename T> int compareOrdered(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace tablevalues
