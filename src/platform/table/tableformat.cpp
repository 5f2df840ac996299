// Cell values as text and back: data texts, display pictures, parsing by QLocale().

#include "platform/table/tableformat.h"

#include "platform/table/tabledates.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace tablevalues {

namespace {

// What number texts take from the default locale, read once per locale:
// an export of a million rows asked QLocale for each of them every cell.
struct TNumberSymbols {
    // The locale the other fields were read from, compared on each call to notice a change of the
    // default.
    QLocale locale;
    QLocale plain; // without group separators
    QString group;
    QString point;
    QString minus;
    bool latinDigits = true; // digits are 0 to 9, as we write them ourselves
};

// The cache is per thread, so it needs no lock. It is refilled when the default locale differs
// from the cached one; a reference held across such a change shows the new values.
const TNumberSymbols &numberSymbols()
{
    thread_local TNumberSymbols symbols;
    thread_local bool read = false;
    const QLocale current;
    if (!read || !(symbols.locale == current)) {
        symbols.locale = current;
        symbols.plain = current;
        symbols.plain.setNumberOptions(current.numberOptions() | QLocale::OmitGroupSeparator);
        symbols.group = current.groupSeparator();
        symbols.point = current.decimalPoint();
        symbols.minus = current.negativeSign();
        symbols.latinDigits = current.zeroDigit() == QLatin1String("0");
        read = true;
    }
    return symbols;
}

// Appends the decimal digits of value, with a '-' when it is negative, as
// QString::arg writes an integer.
void appendInteger(QString &out, qint64 value)
{
    // The longest qint64, the lowest one, takes 20 characters with its sign. to_chars writes no
    // terminating zero, so the end pointer sets the length.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char *p = digits; p != end; ++p)
        out += QLatin1Char(*p);
}

} // namespace

QLocale plainLocale()
{
    return numberSymbols().plain;
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString integerText(qint64 value)
{
    const TNumberSymbols &symbols = numberSymbols();
    // Locales with digits of their own go through QLocale; the quick path below writes 0 to 9
    // only.
    if (!symbols.latinDigits)
        return symbols.plain.toString(value);
    QString text;
    text.reserve(21);
    // The minus sign comes from the locale, so the digits are written without one. Subtracting in
    // quint64 wraps round to the magnitude: -5 gives 5, and the lowest qint64 gives
    // 9223372036854775808, which no positive qint64 could hold.
    if (value < 0) {
        text += symbols.minus;
        // The magnitude's digits: -(min) does not fit, so its last digit apart.
        const quint64 magnitude = quint64(0) - quint64(value);
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
        for (const char *p = digits; p != end; ++p)
            text += QLatin1Char(*p);
        return text;
    }
    appendInteger(text, value);
    return text;
}

QString realText(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads 0.3. Values that differ only
    // beyond that give the same text.
    return numberSymbols().plain.toString(value, 'g', 15);
}

namespace {

// Always day/month/year without padding, whatever the locale: 5/3/2024 is the fifth of March.
// parseDayMonthYear reads this form back.
QString dateText(QDate date)
{
    QString text;
    text.reserve(11);
    appendInteger(text, date.day());
    text += u'/';
    appendInteger(text, date.month());
    text += u'/';
    appendInteger(text, date.year());
    return text;
}

// d/M/yyyy or d/M/yy, then an optional H:mm[:ss]. Two-digit years: up to
// 49 this century, from 50 the last.
bool parseDayMonthYear(const QString &text, bool withTime, QDate *date, QTime *time)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    // Group 4 is the hour, so a text with a time is refused when the caller wants a date only.
    if (!m.hasMatch() || (!withTime && m.hasCaptured(4)))
        return false;
    int year = m.captured(3).toInt();
    // 49 becomes 2049 and 50 becomes 1950. The test is on the number of digits, not the value, so
    // 0049 stays the year 49.
    if (m.captured(3).size() == 2)
        year += year <= 49 ? 2000 : 1900;
    *date = QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    *time = m.hasCaptured(4) ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                             : QTime(0, 0);
    // The pattern checks only the shape; 31/2/2024 fails here. Both outputs have been written by
    // then, so they mean something only when the result is true.
    return date->isValid() && time->isValid();
}

} // namespace

// Dates have a fixed form, while a time alone follows the locale.
QString stampText(TFieldType type, qint64 stamp)
{
    switch (type) {
    case ftDate:
        return dateText(stampToDate(stamp));
    case ftTime:
        return QLocale().toString(stampToTime(stamp), QLocale::ShortFormat);
    default: {
        const QTime time = stampToTime(stamp);
        QString text = dateText(stampToDate(stamp));
        // Midnight is left out, so such a stamp reads as a plain date. Seconds are not shown:
        // 8:05:30 gives 8:05, and 0:00:30 still adds 0:00.
        if (time != QTime(0, 0))
            text += u' ' + time.toString(QStringLiteral("H:mm"));
        return text;
    }
    }
}

QString normalizedStampText(TFieldType type, const QString &text)
{
    qint64 stamp = 0;
    // Text of other types, and text that does not parse, comes back unchanged rather than as an
    // error.
    if ((type != ftDate && type != ftDateTime && type != ftTimeStamp) || !parseStamp(type, text, &stamp))
        return text;
    return stampText(type, stamp);
}

namespace {

// One section of a picture, taken apart. "#,##0.0#" gives minInteger 1, minDecimals 1, maxDecimals
// 2 and grouping; literal text before and after the digits goes to prefix and suffix.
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
            // A quoted text ends the run of digits just as any other literal character does.
            if (inDigits)
                digitsDone = true, inDigits = false;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#' || c == u',' || c == u'.';
        // Only the first run of placeholders counts. Later ones are literal: "0 x 0" has one digit
        // place and the suffix " x 0".
        if (placeholder && !digitsDone) {
            inDigits = true;
            section.hasDigits = true;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                // A comma anywhere before the point turns grouping on; its position does not
                // matter, and after the point it is ignored.
                if (!afterPoint)
                    section.grouping = true;
            } else if (afterPoint) {
                ++section.maxDecimals;
                // A 0 makes every place up to it required, so "0.0#0" has three required decimals.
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

// The digits of magnitude (not negative) with decimals places, as
// QString::number(magnitude, 'f', decimals) gives them: rounded from the
// exact binary value, halves away from zero. Written here for the common
// sizes, since that call was the most of an export's time.
using TDigits = QVarLengthArray<char, 48>;

TDigits fixedDigits(double magnitude, int decimals)
{
    TDigits out;
    // Within these limits the result fits the fixed buffers below. The comparison is negated so
    // that NaN also takes the QString path.
    if (decimals > 15 || !(magnitude < 1e15)) {
        const QByteArray text = QString::number(magnitude, 'f', decimals).toLatin1();
        out.append(text.constData(), text.size());
        return out;
    }
    char digits[40];
    auto end
        = std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, decimals).ptr;
    // to_chars rounds an exact half to even. A half needs a value with no
    // more binary places than decimals + 1, which it then writes exactly.
    const double shifted = std::ldexp(magnitude, decimals + 1);
    // A whole number here means that magnitude may be an exact half. 0.125 with 2 decimals gives
    // 0.125 * 8 = 1, so "0.125" is cut to "0.12" and raised to "0.13". 2.675 is stored slightly
    // below the half, fails the test and stays 2.67.
    if (shifted == std::floor(shifted)) {
        char longer[40];
        const auto longerEnd
            = std::to_chars(longer, longer + sizeof longer, magnitude, std::chars_format::fixed, decimals + 1)
                  .ptr;
        if (longerEnd[-1] == '5') {
            // Drop the 5 (and a point left bare), then add one in the last place.
            end = longerEnd - 1;
            if (decimals == 0)
                --end;
            std::copy(longer, end, digits);
            char *p = digits + (end - longer);
            end = p;
            // Adds one from the right, turning each 9 into 0 and carrying on. If the digits run
            // out, as for 99.5 with no decimals, "00" is shifted right and a 1 put in front:
            // "100".
            for (;;) {
                if (p == digits) {
                    std::copy_backward(digits, end, end + 1);
                    digits[0] = '1';
                    ++end;
                    break;
                }
                --p;
                if (*p == '.')
                    continue;
                if (*p == '9') {
                    *p = '0';
                    continue;
                }
                ++*p;
                break;
            }
        }
    }
    out.append(digits, end - digits);
    return out;
}

// Takes the magnitude; the sign is asked for through negative. Digits are 0 to 9 in every locale,
// and only minus, point and group separator come from it.
QString applySection(double magnitude, const PictureSection &section, bool negative)
{
    if (!section.hasDigits)
        return section.prefix + section.suffix;
    const TNumberSymbols &symbols = numberSymbols();
    const TDigits digits = fixedDigits(magnitude, section.maxDecimals);
    const QByteArrayView all(digits.constData(), digits.size());
    const qsizetype point = all.indexOf('.');
    QByteArrayView intPart = point >= 0 ? all.first(point) : all;
    QByteArrayView fraction = point >= 0 ? all.sliced(point + 1) : QByteArrayView();
    // Optional places lose their trailing zeros: with "0.0#", 2.50 shows as 2.5 and 2.00 as 2.0.
    while (fraction.size() > section.minDecimals && fraction.endsWith('0'))
        fraction.chop(1);
    // Without a 0 before the point the leading zero goes: "#.##" shows 0.5 as .5. If nothing at
    // all is left, the zero flag below puts a single 0 back.
    if (intPart == "0" && section.minInteger == 0)
        intPart = QByteArrayView();
    const qsizetype padding = std::max<qsizetype>(0, section.minInteger - intPart.size());
    const qsizetype intDigits = intPart.size() + padding;

    // The text is written in one piece: its length is known beforehand.
    const bool grouping = section.grouping && intDigits > 3;
    const qsizetype groups = grouping ? (intDigits - 1) / 3 : 0;
    const bool zero = intDigits == 0 && fraction.isEmpty();
    // This sum must match exactly what is written below. The string starts uninitialized and out
    // is not checked against its end, so a change to either side needs the same change in the
    // other.
    const qsizetype length = (negative ? symbols.minus.size() : 0) + section.prefix.size() + intDigits
        + groups * symbols.group.size() + (fraction.isEmpty() ? 0 : symbols.point.size() + fraction.size())
        + (zero ? 1 : 0) + section.suffix.size();
    QString text(length, Qt::Uninitialized);
    QChar *out = text.data();
    const auto put = [&out](const QString &part) {
        std::copy(part.cbegin(), part.cend(), out);
        out += part.size();
    };
    // The sign goes before the prefix: "$0" shows -5 as -$5.
    if (negative)
        put(symbols.minus);
    put(section.prefix);
    for (qsizetype i = 0; i < intDigits; ++i) {
        // A separator goes where the digits still to come are a multiple of three: with five
        // digits that is before index 2, as in 12,345. Padding zeros count as digits.
        if (grouping && i > 0 && (intDigits - i) % 3 == 0)
            put(symbols.group);
        *out++ = i < padding ? u'0' : QChar(QLatin1Char(intPart[i - padding]));
    }
    if (!fraction.isEmpty()) {
        put(symbols.point);
        for (const char c : fraction)
            *out++ = QLatin1Char(c);
    }
    if (zero)
        *out++ = u'0';
    put(section.suffix);
    return text;
}

// The sections of the last picture, which is nearly always the one asked
// for again: a column formats all its cells with one picture.
struct TParsedPicture {
    QString picture;
    QStringList sections;
    PictureSection positive;
    double scale = 1; // 10 to the positive section's decimals
};

const TParsedPicture &parsedPicture(const QString &picture)
{
    thread_local TParsedPicture parsed;
    thread_local bool read = false;
    // The read flag matters for an empty picture, which equals the initial one: without it the
    // sections would never be filled. The reference returned holds until this thread asks for
    // another picture.
    if (!read || parsed.picture != picture) {
        parsed.picture = picture;
        parsed.sections = pictureSections(picture);
        parsed.positive = parseSection(parsed.sections[0]);
        parsed.scale = std::pow(10.0, parsed.positive.maxDecimals);
        read = true;
    }
    return parsed;
}

} // namespace

QString formatPicture(double value, const QString &picture)
{
    // Infinity and NaN have no digits to lay out, so the picture is ignored.
    if (!std::isfinite(value))
        return realText(value);
    const TParsedPicture &parsed = parsedPicture(picture);
    const QStringList &sections = parsed.sections;
    const PictureSection &positive = parsed.positive;
    // Round first so that a value that shows as zero takes the zero section and no sign.
    const double scale = parsed.scale;
    // With "0.00" the scale is 100: -0.004 gives 0.4 and counts as zero, so it shows as 0.00,
    // while -0.005 gives 0.5 and shows as -0.01.
    const bool showsZero = std::fabs(value) * scale < 0.5;
    if (showsZero && sections.size() >= 3 && !sections[2].isEmpty())
        return applySection(0.0, parseSection(sections[2]), false);
    if (value < 0 && !showsZero) {
        // A negative section gets no minus added; the picture has to show the sign itself:
        // "0.00;(0.00)" turns -1.5 into (1.50). An empty section falls back to the positive one
        // with the locale's minus.
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return applySection(-value, parseSection(sections[1]), false);
        return applySection(-value, positive, true);
    }
    return applySection(std::fabs(value), positive, false);
}

// Reads by the current default locale. On failure, which includes empty text, *out keeps its old
// value.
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

// Does not depend on the locale, and accepts what booleanText writes, in any case, as well as 1
// and 0.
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
        // The check comes first because replacing "yy" inside "yyyy" would double it to eight
        // letters.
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

    if (type != ftTime) {
        QDate date;
        QTime time;
        // Tried before the locale's formats, so 3/4/2024 is the third of April even where the
        // locale puts the month first.
        if (parseDayMonthYear(t, type != ftDate, &date, &time)) {
            *out = type == ftDate ? dateToStamp(date) : dateTimeToStamp(QDateTime(date, time, Qt::UTC));
            return true;
        }
    }
    // Times end here, found or not; the date formats below are never tried for them.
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
    // A date without a time is accepted for the date-time types as well.
    for (const QString &f : dateFormats) {
        const QDate date = locale.toDate(t, f);
        if (date.isValid()) {
            *out = dateToStamp(date);
            return true;
        }
    }
    if (type != ftDate) {
        // Tries each date format with each time format, joined by one space, until one fits the
        // whole text.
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
    // ISO text, such as 2024-03-05T14:30:00.250, is the last resort; for ftDate only its date part
    // is kept.
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (iso.isValid()) {
        *out = type == ftDate ? dateToStamp(iso.date()) : dateTimeToStamp(iso);
        return true;
    }
    return false;
}

} // namespace tablevalues
