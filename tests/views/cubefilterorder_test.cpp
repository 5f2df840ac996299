/*
 * Checks filterValueOrder in two ways: against lists with a known result, and against
 * placeOneByOne, a slow reference that inserts value by value. The fixed cases run through both,
 * so a wrong reference shows up there before the random test leans on it. The random test then
 * draws short lists from small pools and asks only that the two agree. Numbers and dates are
 * written the Greek way, so the default QLocale has to be Greek whenever they are read.
 */
#include "platform/text/textcompare.h"
#include "views/cubefilterorder.h"

#include "platform/table/tablevalues.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QRandomGenerator>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The window's own way, one value at a time: before the first listed value
// that is greater, passing over empty ones; an empty (or unreadable) number
// or date goes to the front.
QStringList placeOneByOne(const QStringList &values, TFieldType type)
{
    const TFilterOrderKind kind = filterOrderKind(type);
    QStringList list;
    for (const QString &text : values) {
        list.append(text);
        // A kind left as given needs no placing: the append above already keeps the incoming
        // order.
        if (kind == TFilterOrderKind::Given)
            continue;
        // Gives a number or a date as one double key, so a single comparison serves both. False
        // means there is no key: the text is empty, cannot be read, or is NaN, which would compare
        // false with everything.
        const auto read = [&](const QString &t, double *key) {
            if (t.isEmpty())
                return false;
            if (kind == TFilterOrderKind::Number)
                return tablevalues::parseReal(t, key) && !std::isnan(*key);
            qint64 stamp = 0;
            const bool ok = tablevalues::parseStamp(type, t, &stamp);
            *key = double(stamp);
            return ok;
        };
        // The value already stands last; that place is kept when nothing before it is greater, so
        // a largest or equal value stays behind the earlier ones.
        qsizetype place = list.size() - 1;
        if (kind == TFilterOrderKind::Text) {
            // Strictly greater, so texts that compare equal stay in the order they came.
            for (qsizetype i = 0; i < list.size() - 1; ++i)
                if (compareTexts(list[i], text) > 0) {
                    place = i;
                    break;
                }
        } else {
            double key = 0;
            if (!read(text, &key)) {
                // Going to the very front reverses the keyless values: "", "x", "?" end as "?",
                // "x", "".
                place = 0;
            } else {
                for (qsizetype i = 0; i < list.size() - 1; ++i) {
                    double other = 0;
                    // A listed value without a key fails read and is passed over. With "x", "",
                    // "5" listed, "3" is placed before "5" at index 2, not at the front.
                    if (read(list[i], &other) && other > key) {
                        place = i;
                        break;
                    }
                }
            }
        }
        list.move(list.size() - 1, place);
    }
    return list;
}

// A date as the build writes it.
QString date(int y, int m, int d)
{
    // Day and month carry no leading zero, so order by text differs from order by date:
    // "10/1/2024" sorts before "25/12/2023" as text but is the later day.
    return QStringLiteral("%1/%2/%3").arg(d).arg(m).arg(y);
}

} // namespace

TEST(FilterValueOrder, OrdersByTheDimensionsType)
{
    // One list with the order it must come out in; the name appears in the failure trace.
    struct Case {
        const char *name;
        TFieldType type;
        QStringList values;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        { "numbers, the empty one first", ftInteger, { u"10"_s, u"9"_s, u""_s }, { u""_s, u"9"_s, u"10"_s } },
        { "equal numbers keep their order", ftSmallint, { u"2"_s, u"1"_s, u"02"_s },
            { u"1"_s, u"2"_s, u"02"_s } },
        { "real numbers in the locale's format", ftFloat, { u"1.234,5"_s, u"2,5"_s, u"-1"_s, u"12"_s },
            { u"-1"_s, u"2,5"_s, u"12"_s, u"1.234,5"_s } },
        { "unreadable counts as empty, each in its turn to the front", ftWord,
            { u"5"_s, u""_s, u"x"_s, u"3"_s, u"?"_s }, { u"?"_s, u"x"_s, u""_s, u"3"_s, u"5"_s } },
        { "texts by the Greek collation: Greek first, small letters before capitals", ftString,
            { u"b"_s, u"α"_s, u"B"_s, u"ά"_s, u"a"_s, u""_s, u"Z"_s },
            { u""_s, u"α"_s, u"ά"_s, u"a"_s, u"b"_s, u"B"_s, u"Z"_s } },
        { "Greek by its alphabet, not by code point", ftString,
            { u"Ήπειρος"_s, u"Ένδυση"_s, u"Ανατολική Μακεδονία"_s, u"Βιβλία"_s },
            { u"Ανατολική Μακεδονία"_s, u"Βιβλία"_s, u"Ένδυση"_s, u"Ήπειρος"_s } },
        { "texts: a prefix first", ftString, { u"ab"_s, u"a"_s, u"abc"_s }, { u"a"_s, u"ab"_s, u"abc"_s } },
        { "dates by date, not by text", ftDate,
            { date(2024, 3, 5), date(2023, 12, 25), u""_s, date(2024, 1, 10) },
            { u""_s, date(2023, 12, 25), date(2024, 1, 10), date(2024, 3, 5) } },
        { "types left open keep the list's order", ftBoolean, { u"True"_s, u"False"_s, u""_s },
            { u"True"_s, u"False"_s, u""_s } },
        { "wide strings too", ftWideString, { u"b"_s, u"a"_s }, { u"b"_s, u"a"_s } },
        { "currency too", ftCurrency, { u"10"_s, u"9"_s }, { u"10"_s, u"9"_s } },
    };
    // Under the C locale too (LANG=C.UTF-8): the numbers of these cases are
    // written the Greek way, so only the texts are checked there.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filterValueOrder(c.values, c.type), c.expected);
        EXPECT_EQ(placeOneByOne(c.values, c.type), c.expected) << "the reference agrees";
        if (filterOrderKind(c.type) == TFilterOrderKind::Text) {
            // Texts must sort the same whatever the default locale is. EXPECT does not leave the
            // test, so the Greek locale is set back even after a failure, and the later cases can
            // read their numbers and dates.
            QLocale::setDefault(QLocale::c());
            EXPECT_EQ(filterValueOrder(c.values, c.type), c.expected) << "C locale";
            QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        }
    }
}

TEST(FilterValueOrder, AgreesWithPlacingOneValueAtATime)
{
    // The fixed seed draws the same lists on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    // "7" and "7,0" are equal numbers with different texts, so a swap of equal values is noticed;
    // "abc" and "" have no key and test the move to the front.
    const QStringList numbers = { u""_s, u"0"_s, u"-3"_s, u"7"_s, u"7,0"_s, u"1.000"_s, u"999,5"_s, u"abc"_s,
        u"12"_s, u"2,25"_s, u"-0,5"_s };
    // Pairs that differ only in case or accent, and a leading space, try the close calls of the
    // collation.
    const QStringList texts
        = { u""_s, u"a"_s, u"A"_s, u"ab"_s, u"Αθήνα"_s, u"αθήνα"_s, u"Ω"_s, u"z"_s, u" a"_s };
    const QStringList dates = { u""_s, date(2020, 1, 1), date(2020, 1, 2), date(2019, 12, 31),
        date(2021, 6, 15), u"not a date"_s };
    // Points at the lists above, which therefore have to outlive the pools.
    struct Pool {
        TFieldType type;
        const QStringList *values;
    };
    const std::vector<Pool> pools = { { ftFloat, &numbers }, { ftString, &texts }, { ftDate, &dates } };
    for (const Pool &pool : pools) {
        for (int round = 0; round < 200; ++round) {
            QStringList values;
            // bounded(12) gives 0 to 11, so empty and one-value lists occur too, and picking with
            // repetition brings duplicates.
            const int n = int(random.bounded(12));
            for (int i = 0; i < n; ++i)
                values << pool.values->at(int(random.bounded(int(pool.values->size()))));
            // ASSERT stops at the first list that differs and prints its values joined by "|",
            // enough to turn it into a fixed case above.
            ASSERT_EQ(filterValueOrder(values, pool.type), placeOneByOne(values, pool.type))
                << values.join(u'|').toStdString();
        }
    }
}
