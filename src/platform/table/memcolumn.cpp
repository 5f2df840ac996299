#include "platform/table/memtable.h"

#include "platform/base/error.h"
#include "platform/table/tablevalues.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr qint64 msPerDay = 86400000;
const qint64 julianDay1970 = QDate(1970, 1, 1).toJulianDay();
// The date serial counts days from 1899-12-30.
const qint64 serialEpochDays = QDate(1899, 12, 30).toJulianDay() - QDate(1970, 1, 1).toJulianDay();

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

TColumnKind columnKindOf(TFieldType type)
{
    if (isStringType(type))
        return TColumnKind::String;
    if (isIntegerType(type))
        return TColumnKind::Integer;
    if (type == ftBoolean)
        return TColumnKind::Boolean;
    if (isRealType(type))
        return TColumnKind::Real;
    return TColumnKind::DateTime;
}

// ---- Shared value helpers

namespace tablevalues {

QLocale plainLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

const QCollator &collator(Qt::CaseSensitivity cs)
{
    // Creating a collator is not free; sorting and filtering call this often.
    struct Cached {
        QString localeName;
        QCollator sensitive;
        QCollator insensitive;
    };
    thread_local Cached cache;
    const QLocale locale;
    const QString name = locale.bcp47Name();
    if (cache.localeName != name || cache.localeName.isEmpty()) {
        cache.localeName = name;
        cache.sensitive = QCollator(locale);
        cache.insensitive = QCollator(locale);
        cache.insensitive.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return cs == Qt::CaseSensitive ? cache.sensitive : cache.insensitive;
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString integerText(qint64 value)
{
    return plainLocale().toString(value);
}

QString realText(double value)
{
    return plainLocale().toString(value, 'g', 15);
}

QString stampText(TFieldType type, qint64 stamp)
{
    const QLocale locale;
    switch (type) {
    case ftDate:
        return locale.toString(stampToDate(stamp), QLocale::ShortFormat);
    case ftTime:
        return locale.toString(stampToTime(stamp), QLocale::ShortFormat);
    default: {
        const QDate date = stampToDate(stamp);
        const QTime time = stampToTime(stamp);
        QString text = locale.toString(date, QLocale::ShortFormat);
        if (time != QTime(0, 0))
            text += u' ' + locale.toString(time, QLocale::ShortFormat);
        return text;
    }
    }
}

namespace {

struct PictureSection {
    QString prefix;
    QString suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool hasDigits = false;
};

// Splits a picture on ';' outside quotes.
QStringList pictureSections(const QString &picture)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

PictureSection parseSection(const QString &text)
{
    PictureSection section;
    bool afterPoint = false;
    bool inDigits = false;
    bool digitsDone = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (digitsDone || inDigits ? section.suffix : section.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (inDigits)
                digitsDone = true, inDigits = false;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#' || c == u',' || c == u'.';
        if (placeholder && !digitsDone) {
            inDigits = true;
            section.hasDigits = true;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                if (!afterPoint)
                    section.grouping = true;
            } else if (afterPoint) {
                ++section.maxDecimals;
                if (c == u'0')
                    section.minDecimals = section.maxDecimals;
            } else if (c == u'0') {
                ++section.minInteger;
            }
            continue;
        }
        if (inDigits) {
            inDigits = false;
            digitsDone = true;
        }
        (digitsDone ? section.suffix : section.prefix) += c;
    }
    return section;
}

QString applySection(double magnitude, const PictureSection &section, bool negative)
{
    const QLocale locale;
    if (!section.hasDigits)
        return section.prefix + section.suffix;
    QString digits = QString::number(magnitude, 'f', section.maxDecimals);
    QString intPart = digits;
    QString fraction;
    const qsizetype point = digits.indexOf(u'.');
    if (point >= 0) {
        intPart = digits.left(point);
        fraction = digits.mid(point + 1);
    }
    while (fraction.size() > section.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (intPart == QLatin1String("0") && section.minInteger == 0)
        intPart.clear();
    while (intPart.size() < section.minInteger)
        intPart.prepend(u'0');
    if (section.grouping && intPart.size() > 3) {
        const QString group = locale.groupSeparator();
        QString grouped;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += group;
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    QString number = intPart;
    if (!fraction.isEmpty())
        number += locale.decimalPoint() + fraction;
    if (number.isEmpty())
        number = QStringLiteral("0");
    return (negative ? locale.negativeSign() : QString()) + section.prefix + number + section.suffix;
}

} // namespace

QString formatPicture(double value, const QString &picture)
{
    if (!std::isfinite(value))
        return realText(value);
    const QStringList sections = pictureSections(picture);
    const PictureSection positive = parseSection(sections[0]);
    // Round first so that a value that shows as zero takes the zero section and no sign.
    const double scale = std::pow(10.0, positive.maxDecimals);
    const bool showsZero = std::fabs(value) * scale < 0.5;
    if (showsZero && sections.size() >= 3 && !sections[2].isEmpty())
        return applySection(0.0, parseSection(sections[2]), false);
    if (value < 0 && !showsZero) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return applySection(-value, parseSection(sections[1]), false);
        return applySection(-value, positive, true);
    }
    return applySection(std::fabs(value), positive, false);
}

bool parseInteger(const QString &text, qint64 *out)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = QLocale().toLongLong(t, &ok);
    if (ok)
        *out = v;
    return ok;
}

bool parseReal(const QString &text, double *out)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        *out = v;
    return ok;
}

bool parseBoolean(const QString &text, bool *out)
{
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1") {
        *out = true;
        return true;
    }
    if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"0") {
        *out = false;
        return true;
    }
    return false;
}

bool parseStamp(TFieldType type, const QString &text, qint64 *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QLocale locale;
    // Four-digit years are common in data even where the locale writes two.
    auto widen = [](QString format) {
        if (!format.contains(QLatin1String("yyyy")))
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        return format;
    };
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString longDate = locale.dateFormat(QLocale::LongFormat);
    const QStringList timeFormats
        = { locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat),
              QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"), QStringLiteral("H:mm:ss.zzz") };
    const QStringList dateFormats = { widen(shortDate), shortDate, longDate, QStringLiteral("yyyy-MM-dd") };

    if (type == ftTime) {
        for (const QString &f : timeFormats) {
            const QTime time = locale.toTime(t, f);
            if (time.isValid()) {
                *out = timeToStamp(time);
                return true;
            }
        }
        return false;
    }
    for (const QString &f : dateFormats) {
        const QDate date = locale.toDate(t, f);
        if (date.isValid()) {
            *out = dateToStamp(date);
            return true;
        }
    }
    if (type != ftDate) {
        for (const QString &df : dateFormats) {
            for (const QString &tf : timeFormats) {
                const QDateTime dt = locale.toDateTime(t, df + u' ' + tf);
                if (dt.isValid()) {
                    *out = dateTimeToStamp(dt);
                    return true;
                }
            }
        }
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (iso.isValid()) {
        *out = type == ftDate ? dateToStamp(iso.date()) : dateTimeToStamp(iso);
        return true;
    }
    return false;
}

double stampToSerial(qint64 stamp)
{
    return double(stamp) / double(msPerDay) - double(serialEpochDays);
}

qint64 serialToStamp(double serial)
{
    return qint64(std::llround((serial + double(serialEpochDays)) * double(msPerDay)));
}

namespace {

[[noreturn]] void conversionError(const TFieldDef &def, const QString &what, const QVariant &value)
{
    throw EZyrError(
        QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(value.toString(), what, def.name));
}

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

QVariant convertForColumn(const TFieldDef &def, TColumnKind kind, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (kind) {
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
        if (def.size > 0 && text.size() > def.size)
            text.truncate(def.size);
        return text;
    }
    case TColumnKind::Integer: {
        qint64 v = 0;
        if (value.typeId() == QMetaType::Bool) {
            v = value.toBool() ? 1 : 0;
        } else if (isIntegralVariant(value)) {
            if (value.typeId() == QMetaType::ULongLong
                && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                conversionError(def, QStringLiteral("integer"), value);
            v = value.toLongLong();
        } else if (isNumberVariant(value)) {
            const double d = std::nearbyint(value.toDouble());
            if (!(d >= -wholeNumberLimit && d <= wholeNumberLimit))
                conversionError(def, QStringLiteral("integer"), value);
            v = qint64(d);
        } else if (isTextVariant(value)) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                return QVariant();
            if (!parseInteger(text, &v))
                conversionError(def, QStringLiteral("integer"), value);
        } else {
            conversionError(def, QStringLiteral("integer"), value);
        }
        qint64 lo = 0, hi = 0;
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
    case TColumnKind::DateTime: {
        qint64 stamp = 0;
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            if (!dt.isValid())
                return QVariant();
            stamp = dateTimeToStamp(dt);
        } else if (value.typeId() == QMetaType::QDate) {
            if (!value.toDate().isValid())
                return QVariant();
            stamp = dateToStamp(value.toDate());
        } else if (value.typeId() == QMetaType::QTime) {
            if (!value.toTime().isValid())
                return QVariant();
            stamp = timeToStamp(value.toTime());
        } else if (isNumberVariant(value)) {
            const double serial = value.toDouble();
            if (!(std::fabs(serial) < 1e8)) // beyond any calendar QDate handles well
                conversionError(def, QStringLiteral("date"), value);
            stamp = serialToStamp(serial);
        } else if (isTextVariant(value)) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                return QVariant();
            if (!parseStamp(def.dataType, text, &stamp))
                conversionError(def, QStringLiteral("date and time"), value);
        } else {
            conversionError(def, QStringLiteral("date and time"), value);
        }
        // The column keeps only the part its type holds.
        if (def.dataType == ftDate)
            stamp = dateToStamp(stampToDate(stamp));
        else if (def.dataType == ftTime)
            stamp = timeToStamp(stampToTime(stamp));
        return QVariant::fromValue<qlonglong>(stamp);
    }
    }
    return QVariant();
}

} // namespace tablevalues

using namespace tablevalues;

// ---- TMemColumn

void TMemColumn::init(const TFieldDef &def)
{
    m_def = def;
    m_kind = columnKindOf(def.dataType);
    m_wide = def.dataType == ftLargeint;
    m_rowCount = 0;
    m_nullCount = 0;
    m_nulls.clear();
    m_int32.clear();
    m_int64.clear();
    m_real.clear();
    m_codes.clear();
    m_dictionary = { QString() };
    m_codeOf.clear();
    m_codeOfValid = false;
    m_ranks.clear();
    m_ranksValid = false;
}

void TMemColumn::resize(int rows)
{
    const int old = m_rowCount;
    if (rows == old)
        return;
    const size_t n = size_t(rows);
    switch (m_kind) {
    case TColumnKind::String:
        m_codes.resize(n, 0);
        break;
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        if (m_wide)
            m_int64.resize(n, 0);
        else
            m_int32.resize(n, 0);
        break;
    case TColumnKind::Real:
        m_real.resize(n, 0.0);
        break;
    case TColumnKind::DateTime:
        m_int64.resize(n, 0);
        break;
    }
    if (rows < old) {
        // Count and drop the null flags of the rows cut off.
        for (int r = rows; r < old; ++r)
            if (isNull(r))
                --m_nullCount;
        m_nulls.resize((n + 63) / 64);
        if (rows % 64)
            m_nulls.back() &= (quint64(1) << (rows % 64)) - 1;
        m_rowCount = rows;
        return;
    }
    m_nulls.resize((n + 63) / 64, 0);
    for (int r = old; r < rows;) {
        if (r % 64 == 0 && rows - r >= 64) {
            m_nulls[size_t(r) >> 6] = ~quint64(0);
            r += 64;
        } else {
            m_nulls[size_t(r) >> 6] |= quint64(1) << (r & 63);
            ++r;
        }
    }
    m_nullCount += rows - old;
    m_rowCount = rows;
}

void TMemColumn::setNullFlag(int row, bool null)
{
    quint64 &word = m_nulls[size_t(row) >> 6];
    const quint64 bit = quint64(1) << (row & 63);
    const bool was = word & bit;
    if (was == null)
        return;
    if (null) {
        word |= bit;
        ++m_nullCount;
        const size_t r = size_t(row);
        switch (m_kind) {
        case TColumnKind::String:
            m_codes[r] = 0;
            break;
        case TColumnKind::Integer:
        case TColumnKind::Boolean:
            if (m_wide)
                m_int64[r] = 0;
            else
                m_int32[r] = 0;
            break;
        case TColumnKind::Real:
            m_real[r] = 0;
            break;
        case TColumnKind::DateTime:
            m_int64[r] = 0;
            break;
        }
    } else {
        word &= ~bit;
        --m_nullCount;
    }
}

void TMemColumn::eraseRow(int row)
{
    const size_t r = size_t(row);
    switch (m_kind) {
    case TColumnKind::String:
        m_codes.erase(m_codes.begin() + qptrdiff(r));
        break;
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        if (m_wide)
            m_int64.erase(m_int64.begin() + qptrdiff(r));
        else
            m_int32.erase(m_int32.begin() + qptrdiff(r));
        break;
    case TColumnKind::Real:
        m_real.erase(m_real.begin() + qptrdiff(r));
        break;
    case TColumnKind::DateTime:
        m_int64.erase(m_int64.begin() + qptrdiff(r));
        break;
    }
    if (isNull(row))
        --m_nullCount;
    // Shift the flags after the row down by one.
    const size_t words = m_nulls.size();
    const size_t w = r >> 6;
    const quint64 lowMask = (quint64(1) << (r & 63)) - 1;
    quint64 word = m_nulls[w];
    quint64 shifted = (word & lowMask) | ((word >> 1) & ~lowMask);
    if (w + 1 < words)
        shifted |= m_nulls[w + 1] << 63;
    m_nulls[w] = shifted;
    for (size_t i = w + 1; i < words; ++i) {
        quint64 next = m_nulls[i] >> 1;
        if (i + 1 < words)
            next |= m_nulls[i + 1] << 63;
        m_nulls[i] = next;
    }
    --m_rowCount;
    m_nulls.resize((size_t(m_rowCount) + 63) / 64);
    if (m_rowCount % 64 && !m_nulls.empty())
        m_nulls.back() &= (quint64(1) << (m_rowCount % 64)) - 1;
}

void TMemColumn::insertNullRow(int row)
{
    // Append a null row, then rotate it into place.
    resize(m_rowCount + 1);
    const int last = m_rowCount - 1;
    auto rotate = [&](auto &v) { std::rotate(v.begin() + row, v.begin() + last, v.end()); };
    switch (m_kind) {
    case TColumnKind::String:
        rotate(m_codes);
        break;
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        if (m_wide)
            rotate(m_int64);
        else
            rotate(m_int32);
        break;
    case TColumnKind::Real:
        rotate(m_real);
        break;
    case TColumnKind::DateTime:
        rotate(m_int64);
        break;
    }
    // Flags from row up move one place; the new row's flag is set.
    for (int r = last; r > row; --r) {
        const bool prev = (m_nulls[size_t(r - 1) >> 6] >> ((r - 1) & 63)) & 1u;
        quint64 &word = m_nulls[size_t(r) >> 6];
        const quint64 bit = quint64(1) << (r & 63);
        word = prev ? (word | bit) : (word & ~bit);
    }
    m_nulls[size_t(row) >> 6] |= quint64(1) << (row & 63);
}

QString TMemColumn::cut(const QString &text) const
{
    if (m_def.size > 0 && text.size() > m_def.size)
        return text.left(m_def.size);
    return text;
}

void TMemColumn::buildCodeIndex()
{
    m_codeOf.clear();
    m_codeOf.reserve(m_dictionary.size());
    for (qsizetype i = 0; i < m_dictionary.size(); ++i)
        m_codeOf.insert(m_dictionary[i], quint32(i));
    m_codeOfValid = true;
}

quint32 TMemColumn::intern(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (!m_codeOfValid)
        buildCodeIndex();
    // One hash look-up: a new text gets its slot and then its code.
    const qsizetype before = m_codeOf.size();
    quint32 &code = m_codeOf[text];
    if (m_codeOf.size() != before) {
        code = quint32(m_dictionary.size());
        m_dictionary.append(text);
        m_ranksValid = false;
    }
    return code;
}

void TMemColumn::reserveStrings(qsizetype more)
{
    m_dictionary.reserve(m_dictionary.size() + more);
    if (m_codeOfValid)
        m_codeOf.reserve(m_codeOf.size() + more);
}

qint64 TMemColumn::findCode(const QString &text) const
{
    if (m_kind != TColumnKind::String)
        return -1;
    const QString wanted = cut(text);
    if (wanted.isEmpty())
        return 0;
    if (m_codeOfValid) {
        const auto it = m_codeOf.constFind(wanted);
        return it == m_codeOf.cend() ? -1 : qint64(it.value());
    }
    const qsizetype i = m_dictionary.indexOf(wanted);
    return i < 0 ? -1 : qint64(i);
}

const std::vector<quint32> &TMemColumn::collationRanks() const
{
    if (m_ranksValid)
        return m_ranks;
    const QCollator &coll = collator();
    const qsizetype n = m_dictionary.size();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(n));
    for (const QString &s : m_dictionary)
        keys.push_back(coll.sortKey(s));
    std::vector<quint32> sorted(static_cast<size_t>(n));
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(), [&](quint32 a, quint32 b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : a < b;
    });
    m_ranks.assign(size_t(n), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && keys[sorted[i - 1]].compare(keys[sorted[i]]) != 0)
            ++rank;
        m_ranks[sorted[i]] = rank;
    }
    m_ranksValid = true;
    return m_ranks;
}

quint32 TMemColumn::collationRank(quint32 code) const
{
    return collationRanks()[code];
}

double TMemColumn::number(int row) const
{
    if (isNull(row))
        return 0.0;
    switch (m_kind) {
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        return double(integer(row));
    case TColumnKind::Real:
        return real(row);
    case TColumnKind::DateTime:
        return stampToSerial(dateTime(row));
    case TColumnKind::String: {
        double d = 0;
        return parseReal(string(row), &d) ? d : 0.0;
    }
    }
    return 0.0;
}

QVariant TMemColumn::nullValue() const
{
    switch (m_kind) {
    case TColumnKind::String:
        return QVariant(QMetaType::fromType<QString>());
    case TColumnKind::Integer:
        return QVariant(QMetaType::fromType<qlonglong>());
    case TColumnKind::Boolean:
        return QVariant(QMetaType::fromType<bool>());
    case TColumnKind::Real:
        return QVariant(QMetaType::fromType<double>());
    case TColumnKind::DateTime:
        break;
    }
    if (m_def.dataType == ftDate)
        return QVariant(QMetaType::fromType<QDate>());
    if (m_def.dataType == ftTime)
        return QVariant(QMetaType::fromType<QTime>());
    return QVariant(QMetaType::fromType<QDateTime>());
}

QVariant TMemColumn::value(int row) const
{
    if (isNull(row))
        return nullValue();
    switch (m_kind) {
    case TColumnKind::String:
        return string(row);
    case TColumnKind::Integer:
        return QVariant::fromValue<qlonglong>(integer(row));
    case TColumnKind::Boolean:
        return integer(row) != 0;
    case TColumnKind::Real:
        return real(row);
    case TColumnKind::DateTime:
        if (m_def.dataType == ftDate)
            return stampToDate(dateTime(row));
        if (m_def.dataType == ftTime)
            return stampToTime(dateTime(row));
        return stampToDateTime(dateTime(row));
    }
    return QVariant();
}

QString TMemColumn::text(int row) const
{
    if (isNull(row))
        return QString();
    switch (m_kind) {
    case TColumnKind::String:
        return string(row);
    case TColumnKind::Integer:
        return integerText(integer(row));
    case TColumnKind::Boolean:
        return booleanText(integer(row) != 0);
    case TColumnKind::Real:
        return realText(real(row));
    case TColumnKind::DateTime:
        return stampText(m_def.dataType, dateTime(row));
    }
    return QString();
}

QString TMemColumn::displayText(int row) const
{
    if (isNull(row))
        return QString();
    if (!m_displayFormat.isEmpty()) {
        if (m_kind == TColumnKind::Integer)
            return formatPicture(double(integer(row)), m_displayFormat);
        if (m_kind == TColumnKind::Real)
            return formatPicture(real(row), m_displayFormat);
    }
    return text(row);
}

QString TMemColumn::displayTextOf(const QVariant &value) const
{
    const QVariant stored = convertForColumn(m_def, m_kind, value);
    if (stored.isNull())
        return QString();
    switch (m_kind) {
    case TColumnKind::String:
        return stored.toString();
    case TColumnKind::Integer:
        return m_displayFormat.isEmpty() ? integerText(stored.toLongLong())
                                         : formatPicture(double(stored.toLongLong()), m_displayFormat);
    case TColumnKind::Boolean:
        return booleanText(stored.toBool());
    case TColumnKind::Real:
        return m_displayFormat.isEmpty() ? realText(stored.toDouble())
                                         : formatPicture(stored.toDouble(), m_displayFormat);
    case TColumnKind::DateTime:
        return stampText(m_def.dataType, stored.toLongLong());
    }
    return QString();
}
