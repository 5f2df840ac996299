// Date/time stamps: conversion to and from Qt's types and the day serial.

#include "platform/table/tabledates.h"

#include <cmath>

namespace {

constexpr qint64 msPerDay = 86400000;
const qint64 julianDay1970 = QDate(1970, 1, 1).toJulianDay();
// The date serial counts days from 1899-12-30.
const qint64 serialEpochDays = QDate(1899, 12, 30).toJulianDay() - QDate(1970, 1, 1).toJulianDay();

// Rounds down where C++ division rounds towards zero, so that stamps before 1970 fall on the right
// day. For stamp -1 the quotient is 0 with a remainder and unlike signs, so q becomes -1:
// 1969-12-31, at 23:59:59.999.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

// ---- Stamps

qint64 dateToStamp(QDate value)
{
    // The result 0 is also the stamp of 1970-01-01, so a caller cannot tell an invalid date by it.
    if (!value.isValid())
        return 0;
    return (value.toJulianDay() - julianDay1970) * msPerDay;
}

qint64 timeToStamp(QTime value)
{
    return value.isValid() ? value.msecsSinceStartOfDay() : 0;
}

qint64 dateTimeToStamp(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    return dateToStamp(value.date()) + timeToStamp(value.time());
}

QDate stampToDate(qint64 stamp)
{
    return QDate::fromJulianDay(floorDiv(stamp, msPerDay) + julianDay1970);
}

QTime stampToTime(qint64 stamp)
{
    return QTime::fromMSecsSinceStartOfDay(int(stamp - floorDiv(stamp, msPerDay) * msPerDay));
}

QDateTime stampToDateTime(qint64 stamp)
{
    return QDateTime(stampToDate(stamp), stampToTime(stamp), Qt::UTC);
}

namespace tablevalues {

double stampToSerial(qint64 stamp)
{
    // serialEpochDays is -25569, so stamp 0 gives serial 25569.
    return double(stamp) / double(msPerDay) - double(serialEpochDays);
}

qint64 serialToStamp(double serial)
{
    // Rounded, since most fractions of a day are inexact in a double and truncation could lose a
    // millisecond.
    return qint64(std::llround((serial + double(serialEpochDays)) * double(msPerDay)));
}

} // namespace tablevalues
