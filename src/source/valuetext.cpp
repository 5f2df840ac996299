/*
 * Turns UTF-8 text into typed values, strictly: a parser takes the whole text or returns false,
 * and leaves it to the caller to say what was wrong. The numeric parsers rest on std::from_chars,
 * so the locale plays no part. Date and time texts go through digits() for their fixed-width
 * numbers, and parseStampOf() joins the date and time parsers into one stamp. integerFits() is a
 * separate second step, since parseInt64() knows only the 64-bit range.
 */
#include "source/valuetext.h"

#include "platform/table/tabledates.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace valuetext {

namespace {

// Exactly count digits at text[at...]; false otherwise.
bool digits(std::string_view text, std::size_t at, std::size_t count, int *out)
{
    // Tested before the loop, as text[i] on a string_view has no bounds check.
    if (at + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

} // namespace

bool decodeUtf8(std::string_view text, QString *out)
{
    // out is written even when the result is false, so the return value must be checked before out
    // is used.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

bool parseInt64(std::string_view text, qint64 *out)
{
    const char *first = text.data();
    const char *last = first + text.size();
    // std::from_chars takes a leading minus but no plus, so a plus is stepped over.
    if (first < last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, *out);
    // "12a" stops at the a and is refused because ptr is not last, though out already holds 12.
    return result.ec == std::errc() && result.ptr == last && first < last;
}

bool parseBoolean(std::string_view text, bool *out)
{
    const auto is = [text](std::string_view word) {
        // Only text is folded to lower case, so the words given to is() must be in lower case.
        return text.size() == word.size()
            && std::equal(text.begin(), text.end(), word.begin(),
                [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
    };
    if (is("true") || text == "1")
        *out = true;
    else if (is("false") || text == "0")
        *out = false;
    else
        return false;
    return true;
}

bool parseDouble(std::string_view text, double *out)
{
    const char *first = text.data();
    const char *last = first + text.size();
    if (first < last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, *out, std::chars_format::general);
    // The general format also reads "inf" and "nan"; isfinite refuses them.
    return result.ec == std::errc() && result.ptr == last && first < last && std::isfinite(*out);
}

bool parseIsoDate(std::string_view text, QDate *out)
{
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text, 0, 4, &y)
        || !digits(text, 5, 2, &m) || !digits(text, 8, 2, &d) || !QDate::isValid(y, m, d))
        return false;
    *out = QDate(y, m, d);
    return true;
}

bool parseIsoTime(std::string_view text, QTime *out)
{
    int h = 0, m = 0, s = 0, ms = 0;
    if (text.size() < 5 || text[2] != ':' || !digits(text, 0, 2, &h) || !digits(text, 3, 2, &m))
        return false;
    if (text.size() > 5) {
        if (text.size() < 8 || text[5] != ':' || !digits(text, 6, 2, &s))
            return false;
        if (text.size() > 8) {
            const std::size_t fraction = text.size() - 9;
            if (text[8] != '.' || fraction < 1 || fraction > 3 || !digits(text, 9, fraction, &ms))
                return false;
            // Scales to milliseconds: ".7" gives fraction 1 and ms 7, which two rounds turn into
            // 700.
            for (std::size_t i = fraction; i < 3; ++i)
                ms *= 10;
        }
    }
    if (!QTime::isValid(h, m, s, ms))
        return false;
    *out = QTime(h, m, s, ms);
    return true;
}

bool parseStampOf(TFieldType type, std::string_view text, qint64 *out)
{
    QDate date;
    QTime time;
    if (type == ftDate) {
        if (!parseIsoDate(text, &date))
            return false;
        *out = dateToStamp(date);
        return true;
    }
    if (type == ftTime) {
        if (!parseIsoTime(text, &time))
            return false;
        *out = timeToStamp(time);
        return true;
    }
    // A date alone is midnight of that date.
    if (!parseIsoDate(text.substr(0, 10), &date))
        return false;
    if (text.size() > 10) {
        // "2024-05-01T" passes an empty rest to parseIsoTime() and is refused, as is a zone suffix
        // such as Z.
        if ((text[10] != 'T' && text[10] != ' ') || !parseIsoTime(text.substr(11), &time))
            return false;
    } else {
        time = QTime(0, 0);
    }
    *out = dateToStamp(date) + timeToStamp(time);
    return true;
}

bool integerFits(TFieldType type, qint64 value)
{
    switch (type) {
    case ftSmallint:
        return value >= -32768 && value <= 32767;
    case ftWord:
        return value >= 0 && value <= 65535;
    case ftLargeint:
        return true;
    // Types without a case of their own get the 32-bit range.
    default:
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    }
}

} // namespace valuetext
