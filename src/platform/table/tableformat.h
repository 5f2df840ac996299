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
// Dates as d/M/yyyy in every locale, so that texts made under one locale
// match under another and order by their full year; a date/time adds
// " H:mm" unless it is midnight; a time alone in the short time format.
QString stampText(TFieldType type, qint64 stamp);
// A date or date/time text read as stampText writes it (a two-digit year yy
// is 2000 + yy up to 49 and 1900 + yy from 50), or in the locale's formats,
// and written again as stampText writes it. A text that reads as no date
// comes back unchanged.
QString normalizedStampText(TFieldType type, const QString &text);

// A number through a picture such as "#,##0.00" (see TMemField::setDisplayFormat).
QString formatPicture(double value, const QString &picture);

// Text to values by QLocale(); false when the text is not one. Empty text is not handled here.
bool parseInteger(const QString &text, qint64 *out);
bool parseReal(const QString &text, double *out);
bool parseBoolean(const QString &text, bool *out);
// d/M/yyyy (or d/M/yy, see normalizedStampText) with an optional H:mm or
// H:mm:ss, then the locale's short and long formats, then ISO 8601.
bool parseStamp(TFieldType type, const QString &text, qint64 *out);

} // namespace tablevalues
