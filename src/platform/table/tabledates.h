#pragma once

// Dates and times in cells: stamps (milliseconds of a naive date/time) and
// their conversion to and from Qt's types and the day serial.

#include <QDateTime>

// Date/time cells hold a naive date and time (no time zone) as milliseconds
// since 1970-01-01 00:00. ftDate cells hold midnight, ftTime cells hold the
// time of day on 1970-01-01. The QDateTime we hand out is in UTC so that no
// daylight-saving gap can shift it; only its date() and time() mean anything.
qint64 dateTimeToStamp(const QDateTime &value);
qint64 dateToStamp(QDate value);
qint64 timeToStamp(QTime value);
QDateTime stampToDateTime(qint64 stamp);
QDate stampToDate(qint64 stamp);
QTime stampToTime(qint64 stamp);

namespace tablevalues {

// Days since 1899-12-30 (the usual date serial) <-> stamps.
double stampToSerial(qint64 stamp);
qint64 serialToStamp(double serial);

} // namespace tablevalues
