#pragma once

// Values as make-cube reads them from text: whole numbers, numbers with "."
// as decimal point, true/false (or 1/0), ISO 8601 dates, times and
// date/times. Shared by the CSV reader and the database readers, which meet
// the same texts (a SQLite date column holds ISO text).

#include "platform/table/fieldtype.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <string_view>

namespace valuetext {

bool decodeUtf8(std::string_view text, QString *out);
bool parseInt64(std::string_view text, qint64 *out);
// true/false in any case, or 1/0.
bool parseBoolean(std::string_view text, bool *out);
bool parseDouble(std::string_view text, double *out);
bool parseIsoDate(std::string_view text, QDate *out);
// HH:MM, HH:MM:SS or HH:MM:SS.f with 1 to 3 fraction digits.
bool parseIsoTime(std::string_view text, QTime *out);
// A stamp of an ftDate, ftTime or ftDateTime column; a date alone is
// midnight of that date.
bool parseStampOf(TFieldType type, std::string_view text, qint64 *out);
// Whether an integer fits a column of that integer type.
bool integerFits(TFieldType type, qint64 value);

} // namespace valuetext
