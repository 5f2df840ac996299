/*
 * Checks how values are converted when set on a field, and how they read back as text, display
 * text, number or variant. The main test takes one value through setValue, the edit buffer and
 * post, and compares each reading with a table of cases. The other tests cover refused values,
 * typed nulls, and the 64-bit stamps and texts used for dates. A refused value must throw
 * EZyrError and leave the buffer as it was. The expected texts rely on the default locale being
 * Greek, which the last test changes for a while.
 */
#include "table_fixture.h"

#include "platform/base/error.h"
#include "platform/table/tabledates.h"
#include "platform/table/tableformat.h"

#include <gtest/gtest.h>

#include <limits>

#include <QDate>
#include <QLocale>

#include <cmath>

using namespace tabletest;
using namespace Qt::StringLiterals;

namespace {

// Tests run with the Greek locale: decimal ",", group ".".
struct ValueCase {
    const char *name;
    TFieldType type;
    // Length limit for text columns; the other types pass 0.
    int size;
    QVariant input;
    QString format; // display format, empty for none
    // asString writes the plain value in the locale, and displayText applies the format as well:
    // 1234.5 with #,##0.00 reads 1234,5 and 1.234,50.
    QString asString;
    QString displayText;
    double asFloat; // NaN: not a number, reading it as one is an error
};

class FieldValues : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(FieldValues, ConvertAndDisplay)
{
    const ValueCase &c = GetParam();
    auto t = makeTable({ { QStringLiteral("f"), c.type, c.size } });
    TMemField *f = t->field(0);
    if (!c.format.isEmpty())
        f->setDisplayFormat(c.format);
    t->append();
    f->setValue(c.input);
    // The edit buffer and the stored row read the same.
    const QString buffered = f->displayText();
    // Up to here f reads the edit buffer; after post it reads the stored row, hence the earlier
    // copy of the text.
    t->post();
    EXPECT_EQ(f->asString(), c.asString);
    EXPECT_EQ(f->displayText(), c.displayText);
    EXPECT_EQ(buffered, c.displayText);
    // NaN compares unequal to itself, so isnan picks the error branch instead of a comparison.
    if (std::isnan(c.asFloat))
        EXPECT_THROW(f->asFloat(), EZyrError);
    else
        EXPECT_DOUBLE_EQ(f->asFloat(), c.asFloat);
    // The columnar view agrees with the field.
    EXPECT_EQ(t->displayText(0, t->currentRow()), c.displayText);
    // Columns are read by stored row, which currentRow supplies. text() gives the asString form,
    // without the display format.
    EXPECT_EQ(t->column(0).text(t->currentRow()), c.asString);
}

// Dates read d/M/yyyy in every locale; a time alone follows the locale.
const QString dateShort = u"1/3/2024"_s;
const QString timeShort
    = QLocale(QLocale::Greek, QLocale::Greece).toString(QTime(14, 5), QLocale::ShortFormat);
const double notANumber = std::nan("");
// 2024-03-01 as a date serial (days since 1899-12-30).
constexpr double serial20240301 = 45352.0;

// In a picture the comma stands for grouping and the point for decimals, while the output uses the
// locale's own signs. With no decimals 1234.5 shows as 1.235, and 999.999 carries across the group
// to 1.000,00. A negative value that rounds to zero loses its sign. 9007199254740993 is 2^53 + 1,
// which a double cannot hold, so its text is exact while asFloat ends in 992. A date reads as a
// day serial with the time as a fraction: 14:05 is 845 / 1440. Nulls read as empty text and 0, not
// as an error.
INSTANTIATE_TEST_SUITE_P(Greek, FieldValues,
    ::testing::Values(ValueCase { "RealIntoText", ftString, 10, 3.5, {}, u"3,5"_s, u"3,5"_s, 3.5 },
        ValueCase { "IntegerIntoTextHasNoGrouping", ftString, 10, 1234, {}, u"1234"_s, u"1234"_s, 1234 },
        ValueCase { "TextCutToSize", ftString, 5, u"αβγδεζηθ"_s, {}, u"αβγδε"_s, u"αβγδε"_s, notANumber },
        ValueCase { "DateIntoText", ftString, 20, QDate(2024, 3, 1), {}, dateShort, dateShort, notANumber },
        ValueCase { "TextIntoReal", ftFloat, 0, u"1.234,5"_s, {}, u"1234,5"_s, u"1234,5"_s, 1234.5 },
        ValueCase {
            "RealPictureTwoDecimals", ftFloat, 0, 1234.5, u"#,##0.00"_s, u"1234,5"_s, u"1.234,50"_s, 1234.5 },
        ValueCase {
            "RealPictureNoDecimalsRounds", ftFloat, 0, 1234.5, u"#,##0"_s, u"1234,5"_s, u"1.235"_s, 1234.5 },
        ValueCase { "NegativePicture", ftFloat, 0, -1234567.25, u"#,##0.00"_s, u"-1234567,25"_s,
            u"-1.234.567,25"_s, -1234567.25 },
        ValueCase { "OptionalDecimals", ftFloat, 0, 0.5, u"#,##0.##"_s, u"0,5"_s, u"0,5"_s, 0.5 },
        ValueCase { "NoIntegerDigitsRequired", ftFloat, 0, 0.5, u"#.##"_s, u"0,5"_s, u",5"_s, 0.5 },
        ValueCase { "FixedDecimalsNoGrouping", ftFloat, 0, 12345.5, u"0.000"_s, u"12345,5"_s, u"12345,500"_s,
            12345.5 },
        ValueCase { "PictureWithText", ftFloat, 0, 7.0, u"#,##0 '€'"_s, u"7"_s, u"7 €"_s, 7.0 },
        ValueCase { "RoundsUpAcrossGroups", ftCurrency, 0, 999.999, u"#,##0.00"_s, u"999,999"_s,
            u"1.000,00"_s, 999.999 },
        ValueCase {
            "TinyNegativeShowsNoSign", ftFloat, 0, -0.001, u"#,##0.00"_s, u"-0,001"_s, u"0,00"_s, -0.001 },
        ValueCase {
            "IntegerPicture", ftInteger, 0, 1234567, u"#,##0"_s, u"1234567"_s, u"1.234.567"_s, 1234567 },
        ValueCase { "RealIntoIntegerRounds", ftInteger, 0, 3.6, {}, u"4"_s, u"4"_s, 4 },
        ValueCase { "TextIntoInteger", ftSmallint, 0, u" -12 "_s, {}, u"-12"_s, u"-12"_s, -12 },
        ValueCase { "LargeInteger", ftLargeint, 0, QVariant(qlonglong(9007199254740993)), {},
            u"9007199254740993"_s, u"9007199254740993"_s, 9007199254740992.0 },
        ValueCase { "Boolean", ftBoolean, 0, u"true"_s, {}, u"True"_s, u"True"_s, 1 },
        ValueCase { "TextIntoDate", ftDate, 0, u"1/3/2024"_s, {}, dateShort, dateShort, serial20240301 },
        ValueCase { "DateDropsTime", ftDate, 0, QDateTime(QDate(2024, 3, 1), QTime(14, 5)), {}, dateShort,
            dateShort, serial20240301 },
        ValueCase { "DateTimeShowsTime", ftDateTime, 0, QDateTime(QDate(2024, 3, 1), QTime(14, 5)), {},
            u"1/3/2024 14:05"_s, u"1/3/2024 14:05"_s, serial20240301 + (14 * 60 + 5) / 1440.0 },
        ValueCase { "SerialIntoDate", ftDate, 0, serial20240301, {}, dateShort, dateShort, serial20240301 },
        ValueCase { "NullText", ftString, 5, QVariant(), {}, QString(), QString(), 0 },
        ValueCase { "NullReal", ftFloat, 0, QVariant(), u"#,##0"_s, QString(), QString(), 0 },
        ValueCase { "EmptyTextIntoNumberIsNull", ftFloat, 0, u""_s, u"#,##0"_s, QString(), QString(), 0 }),
    [](const ::testing::TestParamInfo<ValueCase> &test) { return std::string(test.param.name); });

struct BadValue {
    TFieldType type;
    QVariant input;
    QString message;
};

TEST(FieldValues, RejectedValuesNameTheField)
{
    // Range errors give the number unquoted together with the limits of the type: 40000 exceeds
    // 32767 and -1 lies below 0. Text that cannot be read is quoted, and the message names the
    // kind of value expected.
    const std::vector<BadValue> cases = {
        { ftInteger, u"abc"_s, u"'abc' is not a valid integer value for field 'f'"_s },
        { ftFloat, u"3.5"_s,
            u"'3.5' is not a valid floating point value for field 'f'"_s }, // "." groups in Greek
        { ftSmallint, 40000,
            u"40000 is not a valid value for field 'f'. The allowed range is -32768 to 32767"_s },
        { ftWord, -1, u"-1 is not a valid value for field 'f'. The allowed range is 0 to 65535"_s },
        { ftBoolean, u"ίσως"_s, u"'ίσως' is not a valid boolean value for field 'f'"_s },
        { ftDate, u"32/13/2024"_s, u"'32/13/2024' is not a valid date and time value for field 'f'"_s },
    };
    for (const BadValue &c : cases) {
        // The starting 1 can be stored in each type listed, so asInteger can show below that the
        // refused input changed nothing.
        auto t = makeTable({ { QStringLiteral("f"), c.type } }, { { 1 } });
        t->edit();
        try {
            t->field(0)->setValue(c.input);
            ADD_FAILURE() << "accepted " << c.input.toString().toStdString();
        } catch (const EZyrError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // The buffer kept its old value.
        EXPECT_EQ(t->field(0)->asInteger(), 1);
    }
}

TEST(FieldValues, NullStaysNullAndTyped)
{
    // Every column kind, and each date/time type, has its own typed null.
    struct NullCase {
        Column column;
        QVariant value;
        // Integer columns hand out qlonglong, so their null has that type too, though the input
        // was an int.
        QMetaType type;
    };
    const std::vector<NullCase> cases = {
        { { QStringLiteral("s"), ftString, 5 }, QStringLiteral("x"), QMetaType::fromType<QString>() },
        { { QStringLiteral("d"), ftDate }, QDate(2024, 1, 1), QMetaType::fromType<QDate>() },
        { { QStringLiteral("n"), ftInteger }, 1, QMetaType::fromType<qlonglong>() },
        { { QStringLiteral("b"), ftBoolean }, true, QMetaType::fromType<bool>() },
        { { QStringLiteral("f"), ftFloat }, 1.5, QMetaType::fromType<double>() },
        { { QStringLiteral("t"), ftTime }, QTime(10, 30), QMetaType::fromType<QTime>() },
        { { QStringLiteral("dt"), ftDateTime }, QDateTime(QDate(2024, 1, 1), QTime(10, 30)),
            QMetaType::fromType<QDateTime>() },
    };
    std::vector<Column> columns;
    Row row;
    for (const NullCase &c : cases) {
        columns.push_back(c.column);
        row.push_back(c.value);
    }
    // One table holds a column per case, so field i belongs to cases[i].
    auto t = makeTable(columns, { row });
    // Runs once on the edit buffer and once on the stored row, as a null could lose its type in
    // either.
    const auto expectTypedNulls = [&](const char *when) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(when) + " " + cases[i].column.name.toStdString());
            const TMemField *f = t->field(int(i));
            EXPECT_TRUE(f->isNull());
            const QVariant v = f->asVariant();
            EXPECT_TRUE(v.isNull());
            EXPECT_EQ(v.metaType(), cases[i].type);
            EXPECT_EQ(f->asString(), QString());
            // Reading a null as a number gives 0 and no error, so isNull is needed to tell it from
            // a stored zero.
            EXPECT_EQ(f->asFloat(), 0.0);
        }
    };
    t->edit();
    for (size_t i = 0; i < cases.size(); ++i)
        t->field(int(i))->setNull();
    expectTypedNulls("editing");
    t->post();
    expectTypedNulls("posted");
    // An empty text is a value, not null.
    t->edit();
    t->field(0)->setValue(QString(u""_s));
    t->post();
    EXPECT_FALSE(t->field(0)->isNull());
}

TEST(FieldValues, VariantsKeepTheirTypes)
{
    auto t = makeTable({ { QStringLiteral("i"), ftInteger }, { QStringLiteral("r"), ftFloat },
                           { QStringLiteral("b"), ftBoolean }, { QStringLiteral("d"), ftDate },
                           { QStringLiteral("tm"), ftTime }, { QStringLiteral("dt"), ftDateTime } },
        { { 5, 2.5, true, QDate(2020, 2, 29), QTime(23, 59, 58),
            QDateTime(QDate(1899, 12, 30), QTime(6, 0)) } });
    EXPECT_EQ(t->field(0)->asVariant(), QVariant(qlonglong(5)));
    EXPECT_EQ(t->field(1)->asVariant(), QVariant(2.5));
    EXPECT_EQ(t->field(2)->asVariant(), QVariant(true));
    EXPECT_EQ(t->field(3)->asVariant().toDate(), QDate(2020, 2, 29));
    EXPECT_EQ(t->field(4)->asVariant().toTime(), QTime(23, 59, 58));
    // 1899-12-30 is day 0 of the serial, so 6:00 on it reads as 6 / 24 = 0.25.
    EXPECT_EQ(t->field(5)->asDateTime().date(), QDate(1899, 12, 30));
    EXPECT_EQ(t->field(5)->asDateTime().time(), QTime(6, 0));
    EXPECT_DOUBLE_EQ(t->field(5)->asFloat(), 0.25);
    EXPECT_EQ(t->field(1)->asInteger(), 2); // half to even, as the usual rounding of data
}

TEST(FieldValues, StampsRoundTripOverTheCalendar)
{
    // The moments lie where date arithmetic tends to break: one millisecond past serial day 0,
    // both sides of the start of 1970, one second beyond what signed 32-bit Unix time can hold,
    // and the first and last years allowed.
    const std::vector<QDateTime> values = { QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0, 1)),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999)), QDateTime(QDate(1970, 1, 1), QTime(0, 0)),
        QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)) };
    for (const QDateTime &v : values) {
        const qint64 stamp = dateTimeToStamp(v);
        EXPECT_EQ(stampToDate(stamp), v.date());
        EXPECT_EQ(stampToTime(stamp), v.time());
    }
}

// Stamps anywhere in 64 bits convert without overflow; the range a cell may
// hold is the years 1 to 9999, and dates outside are refused by the field.
TEST(FieldValues, DatesOutsideTheYearsOneTo9999AreRefused)
{
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    // Multiples of 86,400,000 ms fall on midnight. The lowest value leaves a remainder of
    // -25,975,808, and one day added gives 60,424,192, a time within the day; in the same way -1
    // becomes the last millisecond of the day before.
    EXPECT_EQ(stampToTime(lowest), QTime::fromMSecsSinceStartOfDay(60424192));
    EXPECT_EQ(stampToTime(highest), QTime::fromMSecsSinceStartOfDay(25975807));
    EXPECT_EQ(stampToTime(-1), QTime(23, 59, 59, 999));
    // Both limits are inclusive, from the first millisecond of year 1 to the last of year 9999, so
    // one step beyond either is out of range.
    EXPECT_EQ(minDateStamp(), dateTimeToStamp(QDateTime(QDate(1, 1, 1), QTime(0, 0))));
    EXPECT_EQ(maxDateStamp(), dateTimeToStamp(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))));
    EXPECT_FALSE(isDateStampInRange(minDateStamp() - 1));
    EXPECT_FALSE(isDateStampInRange(maxDateStamp() + 1));
    EXPECT_FALSE(isDateStampInRange(lowest));

    const std::vector<std::pair<TFieldType, QVariant>> cases = {
        { ftDate, QDate(10000, 1, 1) }, { ftDate, QDate(-5, 3, 1) },
        { ftDateTime, QDateTime(QDate(-200000000, 1, 1), QTime(12, 0)) },
        { ftDateTime, 1e7 }, // a day serial in the year 29,279
    };
    for (const auto &[type, value] : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        auto t = makeTable({ { QStringLiteral("f"), type } }, { { 1 } });
        t->edit();
        try {
            t->field(0)->setValue(value);
            ADD_FAILURE() << "accepted";
        } catch (const EZyrError &e) {
            // The wording differs from that for unreadable text, which says "date and time value":
            // these inputs can be read but lie out of range.
            EXPECT_TRUE(e.message().contains(u"is not a valid date value for field 'f'"_s))
                << qPrintable(e.message());
        }
        EXPECT_EQ(t->field(0)->asInteger(), 1);
    }
}

} // namespace

// Date texts are d/M/yyyy in every locale and read back the same way; a
// two-digit year is this century up to 49 and the last from 50. Older
// locale texts are rewritten in the new form, texts that are no date stay.
TEST(FieldValues, DateTextsAreTheSameInEveryLocale)
{
    struct Case {
        const char *name;
        TFieldType type;
        QString text;
        QString normalized;
    };
    // Texts that cannot be read come back unchanged, such as 31/2/2024, and so does text for a
    // column that is not a date. A midnight time is dropped, so 2/3/2024 0:00 becomes 2/3/2024,
    // while 2/3/24 9:05 keeps its time and gets the full year.
    const std::vector<Case> cases = {
        { "four-digit year", ftDate, u"1/5/1999"_s, u"1/5/1999"_s },
        { "two-digit year, last century", ftDate, u"1/5/99"_s, u"1/5/1999"_s },
        { "two-digit year, this century", ftDate, u"15/1/01"_s, u"15/1/2001"_s },
        { "49 is this century", ftDate, u"2/3/49"_s, u"2/3/2049"_s },
        { "50 is the last", ftDate, u"2/3/50"_s, u"2/3/1950"_s },
        { "leading zeros", ftDate, u"02/03/2024"_s, u"2/3/2024"_s },
        { "date/time", ftDateTime, u"2/3/24 9:05"_s, u"2/3/2024 9:05"_s },
        { "date/time at midnight", ftDateTime, u"2/3/2024 0:00"_s, u"2/3/2024"_s },
        { "no date", ftDate, u"Σύνολο 2024"_s, u"Σύνολο 2024"_s },
        { "no such day", ftDate, u"31/2/2024"_s, u"31/2/2024"_s },
        { "not a date column", ftString, u"1/5/99"_s, u"1/5/99"_s },
    };
    // A default-constructed QLocale takes the current default, so this must be read before
    // setDefault changes it.
    const QLocale saved;
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() }) {
        // setDefault acts on the whole process, so code that asks for the default locale now gets
        // this one.
        QLocale::setDefault(locale);
        for (const Case &c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + " " + c.name);
            EXPECT_EQ(tablevalues::normalizedStampText(c.type, c.text), c.normalized);
        }
        // The day comes first and neither part is padded: QDate(1999, 5, 1) is 1 May and gives
        // 1/5/1999.
        EXPECT_EQ(tablevalues::stampText(ftDate, dateToStamp(QDate(1999, 5, 1))), u"1/5/1999"_s);
        // d/M/yyyy texts order by year as numbers do, unlike d/M/yy.
        qint64 stamp = 0;
        // The stamp comes back through the pointer, so it is worth comparing only when parseStamp
        // reports success.
        ASSERT_TRUE(tablevalues::parseStamp(ftDate, u"1/5/99"_s, &stamp));
        EXPECT_EQ(stampToDate(stamp), QDate(1999, 5, 1));
    }
    // The expected texts of the tests above count on the Greek default.
    QLocale::setDefault(saved);
}
