#pragma once

// Cell values as text and back: data texts, display pictures, parsing by QLocale().

#include "platform/table/fieldtype.h"

#include <QLocale>
#include <QString>

namespace tablevalues {

// QLocale() without group separators: the text of a number as data.
QLocale plainLocale();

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

} // namespace tablevalues
