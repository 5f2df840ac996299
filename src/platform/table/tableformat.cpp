// Cell values as text and back: data texts, display pictures, parsing by QLocale().

#include "platform/table/tableformat.h"

#include "platform/table/tabledates.h"

#include <QStringList>

#include <cmath>

namespace tablevalues {

QLocale plainLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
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

} // namespace tablevalues
