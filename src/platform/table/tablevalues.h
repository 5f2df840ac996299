#pragma once

// Value conversions shared by the table, its fields and its filter.

#include "platform/table/memtable.h"

#include <QCollator>
#include <QLocale>

namespace tablevalues {

// QLocale() without group separators: the text of a number as data.
QLocale plainLocale();
// A collator for QLocale(), rebuilt when the default locale changes.
const QCollator &collator(Qt::CaseSensitivity cs = Qt::CaseSensitive);

// "True" / "False", as boolean cells read as text.
QString booleanText(bool value);
// Integers plain, reals to 15 significant digits, both without grouping.
QString integerText(qint64 value);
QString realText(double value);
// Dates in the short date format; a date/time adds the short time unless it
// is midnight; a time alone in the short time format.
QString stampText(TFieldType type, qint64 stamp);

// A number through a picture such as "#,##0.00" (see TMemField::setDisplayFormat).
QString formatPicture(double value, const QString &picture);

// Text to values by QLocale(); false when the text is not one. Empty text is not handled here.
bool parseInteger(const QString &text, qint64 *out);
bool parseReal(const QString &text, double *out);
bool parseBoolean(const QString &text, bool *out);
// Locale short and long formats, then ISO 8601.
bool parseStamp(TFieldType type, const QString &text, qint64 *out);

// Days since 1899-12-30 (the usual date serial) <-> stamps.
double stampToSerial(qint64 stamp);
qint64 serialToStamp(double serial);

// The whole numbers an integer column of the given type holds.
void integerRange(TFieldType type, qint64 *lo, qint64 *hi);
// A double is taken as a whole number only within this bound, inside which
// its conversion to qint64 cannot overflow.
constexpr double wholeNumberLimit = 9.2e18;

// Converts a value for a column of the given definition: a null QVariant
// for null, otherwise QString (cut to size), qlonglong (range-checked),
// bool, double or qlonglong stamp. Raises EZyrError naming the field.
QVariant convertForColumn(const TFieldDef &def, TColumnKind kind, const QVariant &value);

// Total order on doubles: NaN after every number, equal to itself.
inline int compareReal(double a, double b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    if (a == b)
        return 0;
    const bool an = a != a, bn = b != b;
    return int(an) - int(bn);
}

} // namespace tablevalues
