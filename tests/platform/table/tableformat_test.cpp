#include "platform/table/tabledates.h"
#include "platform/table/tableformat.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <cmath>
#include <limits>
#include <vector>

using namespace tablevalues;
using namespace Qt::StringLiterals;

namespace {

// Runs the checks under a default locale and puts the Greek one back.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece)); }
};

const std::vector<QLocale> locales = { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() };

// What the picture "#,##0" with decimals places shows, by QLocale itself
// with its group separators (the C locale leaves them out by default): a
// value that rounds to zero shows no sign.
QString byQLocale(double value, int decimals)
{
    QLocale grouped;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = grouped.toString(value, 'f', decimals);
    const QString minus = QLocale().negativeSign();
    if (text.startsWith(minus)) {
        bool allZero = true;
        for (QChar c : text.sliced(minus.size()))
            allZero &= !c.isDigit() || c == u'0';
        if (allZero)
            text = text.sliced(minus.size());
    }
    return text;
}

QString picture(int decimals)
{
    return decimals > 0 ? u"#,##0."_s + QString(decimals, u'0') : u"#,##0"_s;
}

// The pictures of numeric columns, against QLocale's own fixed notation
// with group separators: rounding of halves and near-halves, negatives,
// values that round to zero, large values and carries into a new digit.
TEST(NumberPictures, MatchQLocaleInGreekAndC)
{
    const std::vector<double> values = { 0, -0.0, 1, -1, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.125, 0.045,
        1.005, 2.675, 0.96875, 9.5, 99.5, 999.5, 9999.5, 999999.995, 0.004, -0.004, -0.005, 12.345, 1234.5,
        -1234.5, 12345.678, 123456789.125, -987654321.5, 1e12 + 0.5, 4503599627370495.5, 1e15 - 0.5, 1e15,
        1e16, 1.5e20, -3e22, 1e-7, 7.0 / 3, 1.0 / 3, 2.0 / 3, 1234567.89, 0.1 + 0.2, 1e300 };
    for (const QLocale &locale : locales) {
        LocaleScope scope(locale);
        for (int decimals : { 0, 1, 2, 3, 4, 6, 15, 17 })
            for (double v : values)
                ASSERT_EQ(formatPicture(v, picture(decimals)), byQLocale(v, decimals))
                    << locale.name().toStdString() << " " << v << " with " << decimals;
    }
}

TEST(NumberPictures, ReadableCases)
{
    struct Case {
        double value;
        const char *picture;
        QString greek;
        QString c;
    };
    const std::vector<Case> cases = {
        { 1234567.891, "#,##0.00", u"1.234.567,89"_s, u"1,234,567.89"_s },
        { -1234567.891, "#,##0.00", u"-1.234.567,89"_s, u"-1,234,567.89"_s },
        { 0.125, "#,##0.00", u"0,13"_s, u"0.13"_s },
        { 999.5, "#,##0", u"1.000"_s, u"1,000"_s },
        { -0.001, "#,##0.00", u"0,00"_s, u"0.00"_s },
        { 1.5, "#,##0.##", u"1,5"_s, u"1.5"_s },
        { 0.5, "#.##", u",5"_s, u".5"_s },
        { 7, "000", u"007"_s, u"007"_s },
        { 1234, "#,##0 €", u"1.234 €"_s, u"1,234 €"_s },
        { -2, "#,##0;(#,##0)", u"(2)"_s, u"(2)"_s },
        { 0, "#,##0;(#,##0);\"μηδέν\"", u"μηδέν"_s, u"μηδέν"_s },
    };
    for (const Case &c : cases) {
        {
            LocaleScope scope(locales[0]);
            EXPECT_EQ(formatPicture(c.value, QString::fromUtf8(c.picture)), c.greek) << c.picture;
        }
        LocaleScope scope(locales[1]);
        EXPECT_EQ(formatPicture(c.value, QString::fromUtf8(c.picture)), c.c) << c.picture;
    }
}

// Plain integers and real numbers as data texts, against QLocale without
// group separators; dates as d/M/yyyy.
TEST(NumberPictures, DataTextsMatchQLocale)
{
    const std::vector<qint64> integers = { 0, 1, -1, 9, 10, -10, 1234, -98765, 1000000,
        std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min(),
        std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min() };
    const std::vector<double> reals = { 0, -1.5, 1234567.125, 1e-5, 1e20, 1.0 / 3 };
    for (const QLocale &locale : locales) {
        LocaleScope scope(locale);
        QLocale plain = locale;
        plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        for (qint64 v : integers)
            EXPECT_EQ(integerText(v), plain.toString(v)) << locale.name().toStdString() << " " << v;
        for (double v : reals)
            EXPECT_EQ(realText(v), plain.toString(v, 'g', 15)) << locale.name().toStdString() << " " << v;
    }
    for (const QDate &date : { QDate(1, 1, 1), QDate(2024, 2, 29), QDate(1999, 12, 31), QDate(9999, 12, 31) })
        EXPECT_EQ(stampText(ftDate, dateToStamp(date)),
            u"%1/%2/%3"_s.arg(date.day()).arg(date.month()).arg(date.year()));
}

} // namespace
