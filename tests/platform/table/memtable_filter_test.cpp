/*
 * Runs filter texts against small in-memory tables and compares the ids the cursor then visits
 * with hand-written lists. A test builds a table, gives it a filter text and switches filtering on
 * with setFiltered, after which visibleIds walks from first() to eof(). Text that cannot be parsed
 * or bound to the columns must throw EZyrError and leave the earlier filter working, and a data
 * packet that lacks a filtered field is refused in the same way.
 */
#include "table_fixture.h"

#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace tabletest;
using namespace Qt::StringLiterals;

namespace {

// Ids run from 1 to 6 in stored order. Rows 1 and 2 differ just in the case of the first letter,
// row 3 has no amount or flag, row 4 has no name or day, and rows 5 and 6 hold a quote and the
// LIKE wildcards. Changing a value here shifts the expected ids of several tests.
std::unique_ptr<TMemTable> sample()
{
    return makeTable({ { u"id"_s, ftInteger }, { u"name"_s, ftString, 20 }, { u"amount"_s, ftFloat },
                         { u"day"_s, ftDate }, { u"flag"_s, ftBoolean } },
        { { 1, u"Αθήνα"_s, 10.5, QDate(2024, 1, 15), true },
            { 2, u"αθήνα"_s, 200, QDate(2023, 12, 31), false },
            { 3, u"Πάτρα"_s, null(), QDate(2024, 2, 1), null() }, { 4, null(), 5, null(), true },
            { 5, u"O'Brien"_s, -1, QDate(2024, 1, 15), false },
            { 6, u"A_B%C"_s, 0, QDate(2024, 3, 1), true } });
}

// Leaves the cursor at the end of the table, so a caller that needs a current row must position it
// again.
std::vector<int> visibleIds(TMemTable &t)
{
    std::vector<int> ids;
    for (t.first(); !t.eof(); t.next())
        ids.push_back(t.fieldByName(u"id"_s)->asInteger());
    return ids;
}

struct FilterCase {
    QString filter;
    TFilterOptions options;
    std::vector<int> expected;
};

TEST(MemTableFilter, Language)
{
    const TFilterOptions ci = foCaseInsensitive;
    // A null passes neither the ordering tests nor NOT LIKE: NOT LIKE '%α' gives 5 and 6 but not
    // row 4, whose name is null. Text ordering follows collation, so 'Αθήνα' lies between 'α' and
    // 'β', while = without foCaseInsensitive still tells the two letter cases apart. A trailing *
    // makes = a prefix test unless foNoPartialCompare is set.
    const std::vector<FilterCase> cases = {
        { u"id = 3"_s, {}, { 3 } },
        { u"id <> 3"_s, {}, { 1, 2, 4, 5, 6 } },
        { u"id != 3"_s, {}, { 1, 2, 4, 5, 6 } },
        { u"amount > 5"_s, {}, { 1, 2 } },
        { u"amount >= 5"_s, {}, { 1, 2, 4 } },
        { u"amount < 0"_s, {}, { 5 } },
        { u"amount <= 0"_s, {}, { 5, 6 } },
        { u"amount = 10.5"_s, {}, { 1 } },
        { u"amount = '10,5'"_s, {}, { 1 } },
        { u"5 < amount"_s, {}, { 1, 2 } },
        { u"amount IS NULL"_s, {}, { 3 } },
        { u"amount is not null"_s, {}, { 1, 2, 4, 5, 6 } },
        { u"name IS NULL"_s, {}, { 4 } },
        { u"amount = NULL"_s, {}, { 3 } },
        { u"name = 'Αθήνα'"_s, {}, { 1 } },
        { u"name = 'Αθήνα'"_s, ci, { 1, 2 } },
        { u"'Πάτρα' = name"_s, {}, { 3 } },
        { u"[name] = 'Πάτρα'"_s, {}, { 3 } },
        { u"\"name\" = 'Πάτρα'"_s, {}, { 3 } },
        { u"name = 'O''Brien'"_s, {}, { 5 } },
        { u"name LIKE 'Α%'"_s, {}, { 1 } },
        { u"name LIKE 'α%'"_s, ci, { 1, 2 } },
        { u"name LIKE '%α'"_s, {}, { 1, 2, 3 } },
        { u"name LIKE '_άτρα'"_s, {}, { 3 } },
        { u"name LIKE '%'"_s, {}, { 1, 2, 3, 5, 6 } },
        { u"name NOT LIKE '%α'"_s, {}, { 5, 6 } },
        { u"name LIKE 'A_B%C'"_s, {}, { 6 } },
        { u"name LIKE '%%B%%'"_s, {}, { 5, 6 } },
        { u"name = 'Αθ*'"_s, {}, { 1 } },
        { u"name = 'Αθ*'"_s, foNoPartialCompare, {} },
        { u"name >= 'α' AND name < 'β'"_s, {}, { 1, 2 } },
        { u"day = '15/1/2024'"_s, {}, { 1, 5 } },
        { u"day >= '2024-02-01'"_s, {}, { 3, 6 } },
        { u"flag = TRUE"_s, {}, { 1, 4, 6 } },
        { u"flag = 'False'"_s, {}, { 2, 5 } },
        { u"(id < 3 OR id > 5) AND NOT amount < 100"_s, {}, { 2 } },
        { u"id < 3 OR id > 5 AND amount < 100"_s, {}, { 1, 2, 6 } }, // AND binds tighter
        { u"NOT (id = 1 OR id = 2)"_s, {}, { 3, 4, 5, 6 } },
        { u"id IN (1, 3, 7)"_s, {}, { 1, 3 } },
        { u"id NOT IN (1,3)"_s, {}, { 2, 4, 5, 6 } },
        { u"id > amount"_s, {}, { 5, 6 } },
        { u"  "_s, {}, { 1, 2, 3, 4, 5, 6 } },
    };
    for (const FilterCase &c : cases) {
        // A new table per case keeps options and filter text from carrying over into the next one.
        auto t = sample();
        t->setFilterOptions(c.options);
        t->setFilter(c.filter);
        t->setFiltered(true);
        EXPECT_EQ(visibleIds(*t), c.expected) << c.filter.toStdString();
        // recordCount counts the rows that pass the filter, so for id = 3 it is 1 and not 6.
        EXPECT_EQ(t->recordCount(), int(c.expected.size())) << c.filter.toStdString();
    }
}

// "_" takes one character, also one made of a surrogate pair; "%" and "_"
// in the pattern are wildcards, also where the value holds them.
TEST(MemTableFilter, LikeWildcardsTakeWholeCharacters)
{
    // The first row is two characters but three UTF-16 units, so '__' must match it and '___' must
    // not; counting units would do the reverse.
    const std::vector<FilterCase> cases = {
        { u"name LIKE '__'"_s, {}, { 1, 2 } },
        { u"name LIKE '_x'"_s, {}, { 1 } },
        { u"name LIKE '😀_'"_s, {}, { 1 } },
        { u"name LIKE '%'"_s, {}, { 1, 2, 3 } },
        { u"name LIKE '%_'"_s, {}, { 1, 2, 3 } },
        { u"name LIKE '%%a'"_s, {}, { 2 } },
        { u"name LIKE '_%c'"_s, {}, { 3 } },
        { u"name LIKE '___'"_s, {}, { 3 } },
    };
    for (const FilterCase &c : cases) {
        auto t = makeTable({ { u"id"_s, ftInteger }, { u"name"_s, ftString, 20 } },
            { { 1, u"😀x"_s }, { 2, u"%a"_s }, { 3, u"abc"_s } });
        t->setFilter(c.filter);
        t->setFiltered(true);
        EXPECT_EQ(visibleIds(*t), c.expected) << c.filter.toStdString();
    }
}

// A field name holds any character: "]" doubled between brackets, '"'
// doubled between quotes.
TEST(MemTableFilter, FieldNamesWithTheirClosingCharacterDoubled)
{
    auto t = makeTable({ { u"id"_s, ftInteger }, { u"a]b"_s, ftInteger }, { u"c\"d"_s, ftInteger } },
        { { 1, 10, 30 }, { 2, 20, 40 } });
    const std::vector<FilterCase> cases = {
        { u"[a]]b] = 20"_s, {}, { 2 } },
        { u"\"a]b\" = 10"_s, {}, { 1 } },
        { u"\"c\"\"d\" = 40"_s, {}, { 2 } },
        { u"[c\"d] = 30 OR [a]]b]=20"_s, {}, { 1, 2 } },
    };
    for (const FilterCase &c : cases) {
        t->setFilter(c.filter);
        t->setFiltered(true);
        EXPECT_EQ(visibleIds(*t), c.expected) << c.filter.toStdString();
    }
    // Here ]] reads as a bracket inside the name, so the name never closes. In the next text the
    // first single ] closes it after a, and b] is left over.
    EXPECT_THROW(t->setFilter(u"[a]]b = 1"_s), EZyrError);
    EXPECT_THROW(t->setFilter(u"[a]b] = 1"_s), EZyrError);
}

// messagePart needs only to occur in the message. Positions count from 1: "id = " has five
// characters, so its end is reported at position 6.
struct BadFilter {
    QString filter;
    QString messagePart;
};

TEST(MemTableFilter, MalformedFiltersAreErrorsAndKeepTheOldFilter)
{
    // The condition itself is valid, so the 1000 pairs of parentheses around it are the sole
    // reason to refuse it.
    QString deep = u"id = 1"_s;
    for (int i = 0; i < 1000; ++i)
        deep = u'(' + deep + u')';
    const std::vector<BadFilter> cases = {
        { u"id = "_s, u"unexpected end of filter at position 6"_s },
        { u"id = 3)"_s, u"unexpected ')' at position 7"_s },
        { u"(id = 3"_s, u"missing ')'"_s },
        { u"name = 'abc"_s, u"unterminated text literal at position 8"_s },
        { u"id 3"_s, u"unexpected '3'"_s },
        { u"id == 3"_s, u"unexpected '='"_s },
        { u"id = 3 AND"_s, u"unexpected end of filter"_s },
        { u"id = #"_s, u"unexpected '#'"_s },
        { u"id IS 3"_s, u"unexpected '3'"_s },
        { u"[id = 3"_s, u"unterminated field name"_s },
        { u"id"_s, u"condition expected after 'id'"_s },
        { u"id IN 3"_s, u"unexpected '3'"_s },
        { u"nosuch = 1"_s, u"Field 'nosuch' not found"_s },
        { u"amount = 'abc'"_s, u"'abc' is not a valid value for field 'amount'"_s },
        { u"day = 'soon'"_s, u"'soon' is not a valid value for field 'day'"_s },
        { deep, u"nested too deeply"_s },
    };
    for (const BadFilter &c : cases) {
        auto t = sample();
        t->setFilter(u"id > 4"_s);
        t->setFiltered(true);
        try {
            t->setFilter(c.filter);
            ADD_FAILURE() << "accepted " << c.filter.left(40).toStdString();
        } catch (const EZyrError &e) {
            EXPECT_TRUE(e.message().contains(c.messagePart))
                << c.filter.left(40).toStdString() << " -> " << e.message().toStdString();
        }
        // Both the text and its effect must survive, since a table could report the old text yet
        // run a half-parsed new one.
        EXPECT_EQ(t->filter(), u"id > 4"_s);
        EXPECT_EQ(visibleIds(*t), (std::vector<int> { 5, 6 }));
    }
}

TEST(MemTableFilter, FilterFollowsNewRowsAndNewData)
{
    auto t = sample();
    t->setFilter(u"name LIKE 'Π%'"_s);
    t->setFiltered(true);
    EXPECT_EQ(visibleIds(*t), std::vector<int> { 3 });
    // A new text, and an edited row, are tested like the others.
    t->append();
    t->fieldByName(u"id"_s)->setValue(7);
    t->fieldByName(u"name"_s)->setValue(u"Πύργος"_s);
    t->post();
    // With filtering on, record 1 would be id 3. Switching it off makes record 1 the row with id
    // 1, which the filter hides until its name begins with Π.
    t->setFiltered(false);
    t->setRecNo(1);
    t->edit();
    t->fieldByName(u"name"_s)->setValue(u"Πειραιάς"_s);
    t->post();
    t->setFiltered(true);
    EXPECT_EQ(visibleIds(*t), (std::vector<int> { 1, 3, 7 }));

    // A filter set on a closed table applies when it opens.
    const QByteArray packet = t->data();
    // The packet was taken while t was filtered, yet row 2, hidden there, turns up here: data()
    // carries hidden rows too.
    TMemTable other;
    // There are no columns to look amount up in yet, so the name is resolved when setData brings
    // them.
    other.setFilter(u"amount > 100"_s);
    other.setFiltered(true);
    other.setData(packet);
    EXPECT_EQ(visibleIds(other), std::vector<int> { 2 });
}

// New content the filter cannot be bound to is refused as a whole: the old
// rows stay, and the filter keeps working on them, also for rows added after.
TEST(MemTableFilter, ContentTheFilterCannotBindToIsRefused)
{
    auto t = sample();
    t->setFilter(u"id > 4"_s);
    t->setFiltered(true);
    const auto without = makeTable({ { u"name"_s, ftString, 20 } }, { { u"Κόρινθος"_s } });
    EXPECT_THROW(t->setData(without->data()), EZyrError);
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(visibleIds(*t), (std::vector<int> { 5, 6 }));
    // Ids 9 and 2 are both posted but just 9 passes id > 4, which shows that the refused load left
    // the filter bound to the old id column.
    t->append();
    t->fieldByName(u"id"_s)->setValue(9);
    t->post();
    t->append();
    t->fieldByName(u"id"_s)->setValue(2);
    t->post();
    EXPECT_EQ(visibleIds(*t), (std::vector<int> { 5, 6, 9 }));
}

} // namespace
