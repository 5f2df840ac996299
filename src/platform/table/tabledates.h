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

// The stamps a cell may hold: the years a date can show, 0001-01-01 00:00
// to 9999-12-31 23:59:59.999. Readers refuse stamps outside; within them
// every conversion above stays far from overflowing.
qint64 minDateStamp();
qint64 maxDateStamp();
inline bool isDateStampInRange(qint64 stamp)
{
    return stamp >= minDateStamp() && stamp <= maxDateStamp();
}
// The same for a date: years 1 to 9999.
inline bool isDateInRange(QDate date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

namespace tablevalues {

// Days since 1899-12-30 (the usual date serial) <-> stamps.
double stampToSerial(qint64 stamp);
qint64 serialToStamp(double serial);

} // namespace tablevalues
