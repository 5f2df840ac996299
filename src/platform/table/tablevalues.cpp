// The conversion of any value for a column.

#include "platform/table/tablevalues.h"

#include "platform/base/error.h"

#include <cmath>
#include <limits>

namespace tablevalues {

// Order and duplicates are kept, so " A; ;B;A" gives "A", "B", "A".
QStringList splitNames(const QString &names)
{
    QStringList result;
    const QStringList parts = names.split(u';');
    for (const QString &part : parts) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

namespace {

// Being noreturn, this may end a case or a branch without a break or return after it. The value is
// quoted through toString(), so one with no text form appears as empty quotes.
[[noreturn]] void conversionError(const TFieldDef &def, const QString &what, const QVariant &value)
{
    // The three texts go in by a single arg() call, so a "%2" inside the user's value is left as
    // typed and not taken for a placeholder.
    throw EZyrError(
        QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(value.toString(), what, def.name));
}

// Bool is deliberately absent: convertForColumn tests for it on its own where its result differs
// from a number's. QChar counts as text, below.
bool isNumberVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Works by exclusion, so another floating type added to isNumberVariant must be excluded here too,
// or its fraction would be lost through toLongLong().
bool isIntegralVariant(const QVariant &v)
{
    return isNumberVariant(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

bool isTextVariant(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray
        || v.typeId() == QMetaType::QChar;
}

} // namespace

// A type not named here gets the 32-bit range.
void integerRange(TFieldType type, qint64 *lo, qint64 *hi)
{
    switch (type) {
    case ftSmallint:
        *lo = -32768, *hi = 32767;
        break;
    case ftWord:
        *lo = 0, *hi = 65535;
        break;
    case ftLargeint:
        *lo = std::numeric_limits<qint64>::min(), *hi = std::numeric_limits<qint64>::max();
        break;
    default:
        *lo = std::numeric_limits<qint32>::min(), *hi = std::numeric_limits<qint32>::max();
        break;
    }
}

// The kind chooses the form of the result, while def.dataType narrows it within that form: the
// range of an integer, or the part of a date/time that is kept. Blank text becomes null for every
// kind except String, which keeps it as it is.
QVariant convertForColumn(const TFieldDef &def, TColumnKind kind, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (kind) {
    // The order of tests matters: integers must be caught before the general number test, or large
    // ones would be rounded to the 15 digits of realText.
    case TColumnKind::String: {
        QString text;
        if (value.typeId() == QMetaType::Bool)
            text = booleanText(value.toBool());
        else if (isIntegralVariant(value))
            text = integerText(value.toLongLong());
        else if (isNumberVariant(value))
            text = realText(value.toDouble());
        else if (value.typeId() == QMetaType::QDate)
            text = stampText(ftDate, dateToStamp(value.toDate()));
        else if (value.typeId() == QMetaType::QTime)
            text = stampText(ftTime, timeToStamp(value.toTime()));
        else if (value.typeId() == QMetaType::QDateTime)
            text = stampText(ftDateTime, dateTimeToStamp(value.toDateTime()));
        else if (value.canConvert<QString>())
            text = value.toString();
        else
            conversionError(def, QStringLiteral("text"), value);
        // A size of 0 means no limit. Longer text is cut silently, unlike an integer out of range,
        // which raises: with size 5, "abcdefg" becomes "abcde".
        if (def.size > 0 && text.size() > def.size)
            text.truncate(def.size);
        return text;
    }
    case TColumnKind::Integer: {
        qint64 v = 0;
        if (value.typeId() == QMetaType::Bool) {
            v = value.toBool() ? 1 : 0;
        } else if (isIntegralVariant(value)) {
            // Must come before toLongLong(): a value above the signed maximum would wrap to a
            // negative number, which the range check of an ftLargeint column would accept.
            if (value.typeId() == QMetaType::ULongLong
                && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                conversionError(def, QStringLiteral("integer"), value);
            v = value.toLongLong();
        } else if (isNumberVariant(value)) {
            // Rounds to the nearest whole number; in the default rounding mode halves go to the
            // even one, so 2.5 gives 2 and 3.5 gives 4.
            const double d = std::nearbyint(value.toDouble());
            // Written as a negated "within" test so that NaN, which fails both comparisons, is
            // refused along with the infinities.
            if (!(d >= -wholeNumberLimit && d <= wholeNumberLimit))
                conversionError(def, QStringLiteral("integer"), value);
            v = qint64(d);
        } else if (isTextVariant(value)) {
            const QString text = value.toString();
            // Blank text has to be caught before parsing, since the parse functions do not handle
            // empty text.
            if (text.trimmed().isEmpty())
                return QVariant();
            if (!parseInteger(text, &v))
                conversionError(def, QStringLiteral("integer"), value);
        } else {
            conversionError(def, QStringLiteral("integer"), value);
        }
        qint64 lo = 0, hi = 0;
        // The limits follow the declared type, not the kind: 40000 is refused for ftSmallint but
        // accepted for ftWord.
        integerRange(def.dataType, &lo, &hi);
        if (v < lo || v > hi)
            throw EZyrError(
                QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                    .arg(v)
                    .arg(def.name)
                    .arg(lo)
                    .arg(hi));
        return QVariant::fromValue<qlonglong>(v);
    }
    case TColumnKind::Boolean: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        // Any number other than zero is true, fractions included: 0.5 is not rounded first.
        if (isNumberVariant(value))
            return value.toDouble() != 0.0;
        if (isTextVariant(value)) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                return QVariant();
            bool b = false;
            if (!parseBoolean(text, &b))
                conversionError(def, QStringLiteral("boolean"), value);
            return b;
        }
        conversionError(def, QStringLiteral("boolean"), value);
    }
    case TColumnKind::Real: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1.0 : 0.0;
        if (isNumberVariant(value))
            return value.toDouble();
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime
            || value.typeId() == QMetaType::QTime) {
            // Dates and times take the DateTime branch under a temporary definition. Its
            // ftDateTime type keeps both the day and the time, and the field's name is passed on
            // for error messages.
            const QVariant stamp = convertForColumn(
                TFieldDef { def.name, ftDateTime, 0, false }, TColumnKind::DateTime, value);
            return stampToSerial(stamp.toLongLong());
        }
        if (isTextVariant(value)) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                return QVariant();
            double d = 0;
            if (!parseReal(text, &d))
                conversionError(def, QStringLiteral("floating point"), value);
            return d;
        }
        conversionError(def, QStringLiteral("floating point"), value);
    }
    // Each source type is first turned into a full stamp, then range-checked and cut in one place.
    // For 5 March 14:30, an ftDate column keeps the day alone and an ftTime column keeps 14:30.
    case TColumnKind::DateTime: {
        qint64 stamp = 0;
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            // An invalid date or time counts as null, whereas a valid date out of range raises.
            if (!dt.isValid())
                return QVariant();
            if (!isDateInRange(dt.date()))
                conversionError(def, QStringLiteral("date"), value);
            stamp = dateTimeToStamp(dt);
        } else if (value.typeId() == QMetaType::QDate) {
            if (!value.toDate().isValid())
                return QVariant();
            if (!isDateInRange(value.toDate()))
                conversionError(def, QStringLiteral("date"), value);
            stamp = dateToStamp(value.toDate());
        } else if (value.typeId() == QMetaType::QTime) {
            if (!value.toTime().isValid())
                return QVariant();
            stamp = timeToStamp(value.toTime());
        } else if (isNumberVariant(value)) {
            const double serial = value.toDouble();
            // Negated so that NaN is refused too; the test is made before serialToStamp sees the
            // number.
            if (!(std::fabs(serial) < 1e8)) // beyond any calendar QDate handles well
                conversionError(def, QStringLiteral("date"), value);
            stamp = serialToStamp(serial);
        } else if (isTextVariant(value)) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                return QVariant();
            // The column's type is passed on because it decides how the text is read.
            if (!parseStamp(def.dataType, text, &stamp))
                conversionError(def, QStringLiteral("date and time"), value);
        } else {
            conversionError(def, QStringLiteral("date and time"), value);
        }
        // This is the only calendar check for numbers and texts. It precedes the cut, so an ftTime
        // column also refuses a stamp whose day is out of range, though it would drop that day.
        if (!isDateStampInRange(stamp))
            conversionError(def, QStringLiteral("date"), value);
        // The column keeps only the part its type holds.
        if (def.dataType == ftDate)
            stamp = dateToStamp(stampToDate(stamp));
        else if (def.dataType == ftTime)
            stamp = timeToStamp(stampToTime(stamp));
        return QVariant::fromValue<qlonglong>(stamp);
    }
    }
    // Reached only if kind holds none of the listed values, as each case returns or raises.
    return QVariant();
}

} // namespace tablevalues
