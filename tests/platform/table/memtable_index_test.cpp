/*
 * Checks the order in which a TMemTable's cursor visits rows once setIndex has named the key
 * fields and those that descend. Ids are given out in insertion order, so a list of visited ids
 * shows the sort directly. The same rules run through the tests: nulls come before values, or
 * after them when descending, equal keys keep insertion order, and the stored order itself is
 * untouched. The index is also set before data is loaded and kept while rows are posted, and one
 * test compares it with a separate std::stable_sort.
 */
#include "table_fixture.h"

#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QDate>

#include <numeric>
#include <random>

using namespace tabletest;

namespace {

// Ids of the visible rows, in cursor order.
std::vector<int> visitedIds(TMemTable &table)
{
    std::vector<int> ids;
    // The field reads whatever row the cursor is on, so looking it up once is enough for the walk.
    TMemField *id = table.fieldByName(QStringLiteral("id"));
    for (table.first(); !table.eof(); table.next())
        ids.push_back(id->asInteger());
    return ids;
}

struct OrderCase {
    const char *name;
    TFieldType type;
    std::vector<QVariant> values; // row i gets id i
    bool descending;
    std::vector<int> expected; // ids in visiting order
};

class SingleKeyOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(SingleKeyOrder, VisitsRowsInKeyOrder)
{
    const OrderCase &c = GetParam();
    std::vector<Row> rows;
    for (size_t i = 0; i < c.values.size(); ++i)
        rows.push_back({ QVariant(int(i)), c.values[i] });
    auto table
        = makeTable({ { QStringLiteral("id"), ftInteger }, { QStringLiteral("k"), c.type, 40 } }, rows);
    // The third argument lists the key fields that descend, so an empty string leaves k ascending.
    table->setIndex(
        QStringLiteral("ix"), QStringLiteral("k"), c.descending ? QStringLiteral("k") : QString());
    EXPECT_EQ(visitedIds(*table), c.expected);

    // The columnar view of the order agrees with the cursor.
    std::vector<int> viaOrder;
    // Column values are addressed by stored row, not by position, so physicalRow translates: in
    // GreekCollation position 0 maps to row 2, 'άλφα'.
    const TMemColumn &id = table->column(0);
    for (int pos = 0; pos < table->recordCount(); ++pos)
        viaOrder.push_back(int(id.integer(table->physicalRow(pos))));
    EXPECT_EQ(viaOrder, c.expected);
}

const QVariant n = QVariant();

// Tied rows keep their order in both directions: β, null, α, null gives 1, 3, 2, 0 ascending and
// 0, 2, 1, 3 descending, so the nulls change ends but 1 stays before 3. The large integers lie
// outside 32 bits, and false sorts before true. The case name becomes part of the test name, so it
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Types, SingleKeyOrder,
    ::testing::Values(
        // Code-point order would put capitals and accented letters elsewhere.
        OrderCase { "GreekCollation", ftString,
            { s(u"ωμέγα"), s(u"Βήτα"), s(u"άλφα"), s(u"Γάμμα"), s(u"δέλτα") }, false, { 2, 1, 3, 4, 0 } },
        OrderCase { "GreekCollationDescending", ftString,
            { s(u"ωμέγα"), s(u"Βήτα"), s(u"άλφα"), s(u"Γάμμα"), s(u"δέλτα") }, true, { 0, 4, 3, 1, 2 } },
        OrderCase { "TextNullsFirst", ftString, { s(u"β"), n, s(u"α"), n }, false, { 1, 3, 2, 0 } },
        OrderCase { "TextNullsLastDescending", ftString, { s(u"β"), n, s(u"α"), n }, true, { 0, 2, 1, 3 } },
        // Numbers by value, not by their text ("10" < "9" as text).
        OrderCase { "IntegersByValue", ftInteger, { 10, -3, 9, n, 0 }, false, { 3, 1, 4, 2, 0 } },
        OrderCase { "IntegersDescending", ftInteger, { 10, -3, 9, n, 0 }, true, { 0, 2, 4, 1, 3 } },
        OrderCase { "Reals", ftFloat, { 2.5, -0.5, 10.25, n, 2.25 }, false, { 3, 1, 4, 0, 2 } },
        OrderCase { "LargeInts", ftLargeint,
            { QVariant(qlonglong(5000000000)), QVariant(qlonglong(-5000000000)), 1 }, false, { 1, 2, 0 } },
        OrderCase { "Dates", ftDate, { QDate(2024, 1, 2), QDate(1999, 12, 31), n, QDate(2024, 1, 1) }, false,
            { 2, 1, 3, 0 } },
        OrderCase { "Booleans", ftBoolean, { true, false, n, true }, false, { 2, 1, 0, 3 } }),
    [](const ::testing::TestParamInfo<OrderCase> &test) { return std::string(test.param.name); });

TEST(MemTableIndex, SeveralFieldsWithOneDescending)
{
    auto table = makeTable({ { QStringLiteral("id"), ftInteger }, { QStringLiteral("region"), ftString, 20 },
                               { QStringLiteral("year"), ftInteger } },
        { { 0, s(u"Βόρεια"), 2020 }, { 1, s(u"Αττική"), 2019 }, { 2, s(u"Βόρεια"), 2022 },
            { 3, s(u"Αττική"), 2021 }, { 4, s(u"Βόρεια"), 2021 } });
    // Trailing ";" and other letter case are accepted.
    table->setIndex(QStringLiteral("First_index"), QStringLiteral("REGION;Year;"), QStringLiteral("year;"));
    // Region ascends and year descends within it: Αττική gives 2021 then 2019, ids 3 and 1, and
    // Βόρεια gives 2022, 2021, 2020, ids 2, 4 and 0.
    EXPECT_EQ(visitedIds(*table), (std::vector<int> { 3, 1, 2, 4, 0 }));
}

TEST(MemTableIndex, EqualKeysKeepInsertionOrder)
{
    std::vector<Row> rows;
    // Many equal keys, so an unstable sort would be caught.
    for (int i = 0; i < 200; ++i)
        rows.push_back({ i, i % 3 });
    auto table = makeTable({ { QStringLiteral("id"), ftInteger }, { QStringLiteral("k"), ftInteger } }, rows);
    // Descending is the harder case: reversing an ascending result would put id 197 ahead of id 2,
    // both with key 2.
    table->setIndex(QStringLiteral("ix"), QStringLiteral("k"), QStringLiteral("k"));
    const std::vector<int> ids = visitedIds(*table);
    ASSERT_EQ(ids.size(), 200u);
    for (size_t i = 1; i < ids.size(); ++i) {
        const int prevKey = ids[i - 1] % 3, key = ids[i] % 3;
        ASSERT_GE(prevKey, key);
        if (prevKey == key) {
            ASSERT_LT(ids[i - 1], ids[i]) << "at " << i;
        }
    }
}

TEST(MemTableIndex, RowsInsertedWhileIndexedTakeTheirPlace)
{
    auto table = makeTable({ { QStringLiteral("id"), ftInteger }, { QStringLiteral("name"), ftString, 20 } });
    table->setIndex(QStringLiteral("ix"), QStringLiteral("name"));
    const QStringList names = sl({ u"Ζ", u"Α", u"Μ", u"Α", u"Δ" });
    for (int i = 0; i < names.size(); ++i) {
        // Whether insert or append opened the row must make no difference, as the key decides its
        // place.
        if (i % 2)
            table->insert();
        else
            table->append();
        table->fieldByName(QStringLiteral("id"))->setValue(i);
        table->fieldByName(QStringLiteral("name"))->setValue(names[i]);
        table->post();
        // The cursor stays on the row just posted.
        EXPECT_EQ(table->fieldByName(QStringLiteral("id"))->asInteger(), i);
        // recNo counts from 1, the list from 0.
        EXPECT_EQ(orderedTexts(*table, QStringLiteral("name")).at(table->recNo() - 1), names[i]);
    }
    // The two Α rows lead in insertion order, 1 then 3, followed by Δ, Ζ and Μ.
    EXPECT_EQ(visitedIds(*table), (std::vector<int> { 1, 3, 4, 0, 2 }));

    // Editing a key moves the row and the cursor with it.
    table->setRecNo(1);
    table->edit();
    table->fieldByName(QStringLiteral("name"))->setValue(s(u"Ω"));
    table->post();
    // Record 1 was id 1 with Α; as Ω it sorts last of the five rows.
    EXPECT_EQ(table->recNo(), 5);
    EXPECT_EQ(table->fieldByName(QStringLiteral("id"))->asInteger(), 1);
    EXPECT_EQ(visitedIds(*table), (std::vector<int> { 3, 4, 0, 2, 1 }));
}

TEST(MemTableIndex, IndexSetBeforeTheDataOrdersTheLoadedRows)
{
    auto source = makeTable({ { QStringLiteral("id"), ftInteger }, { QStringLiteral("k"), ftString, 5 } },
        { { 0, s(u"γ") }, { 1, s(u"α") }, { 2, s(u"β") } });
    TMemTable work;
    // The table has no columns yet, so k can be looked up only when data arrives. The index
    // definition must outlast both ways of loading below.
    work.setIndex(QStringLiteral("First_index"), QStringLiteral("k;"));
    work.setData(source->data());
    EXPECT_EQ(visitedIds(work), (std::vector<int> { 1, 2, 0 }));
    work.assignDataFrom(*source);
    EXPECT_EQ(visitedIds(work), (std::vector<int> { 1, 2, 0 }));
    // The packet itself keeps the physical order.
    EXPECT_EQ(visitedIds(*source), (std::vector<int> { 0, 1, 2 }));
}

TEST(MemTableIndex, UnknownIndexFieldIsAnErrorAndKeepsTheOldIndex)
{
    auto table = makeTable(
        { { QStringLiteral("id"), ftInteger }, { QStringLiteral("k"), ftInteger } }, { { 0, 2 }, { 1, 1 } });
    table->setIndex(QStringLiteral("ix"), QStringLiteral("k"));
    try {
        // k exists and missing does not, so an index changed field by field would be left half
        // replaced here.
        table->setIndex(QStringLiteral("ix2"), QStringLiteral("k;missing"));
        FAIL() << "no error";
    } catch (const EZyrError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'missing' not found"));
    }
    EXPECT_EQ(table->indexName(), QStringLiteral("ix"));
    EXPECT_EQ(visitedIds(*table), (std::vector<int> { 1, 0 }));

    // A packet whose columns do not fit the index is refused and the table stays.
    auto other = makeTable({ { QStringLiteral("x"), ftInteger } }, { { 7 } });
    // The packet has just the column x, so the key k cannot be resolved. The refusal must come
    // before the current rows are dropped.
    EXPECT_THROW(table->setData(other->data()), EZyrError);
    EXPECT_TRUE(table->active());
    EXPECT_EQ(visitedIds(*table), (std::vector<int> { 1, 0 }));
}

// Random rows against a plain stable sort written here: narrow keys (packed
// into one integer) and keys spanning the whole 64-bit range.
TEST(MemTableIndex, AgreesWithAReferenceSortOnRandomRows)
{
    struct Combo {
        const char *fields;
        const char *desc;
    };
    const std::vector<Combo> combos = {
        { "s;i", "" },
        { "s;i", "i" },
        { "i;r", "i;r" },
        { "r;s", "s" },
        { "w;s", "" },
        { "s;w;r", "w" },
        { "b;d;s", "d" },
    };
    // The fixed seed gives the same rows on a rerun, so a failure can be repeated.
    std::mt19937 random(7);
    const QStringList words = sl({ u"άλφα", u"Άλφα", u"βήτα", u"Γάμμα", u"γάμμα", u"δέλτα", u"Ωμέγα", u"ζ" });
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i) {
        // About one value in seven becomes null. The argument is drawn before the null test, so
        // random() advances for it either way.
        auto maybe = [&](QVariant v) { return random() % 7 == 0 ? QVariant() : v; };
        // One draw fills bits 33 to 63 and the other bits 0 to 31, so w needs far more bits than
        // the small keys beside it.
        const qlonglong wide
            = qlonglong(quint64(random()) << 33 ^ quint64(random())) * (random() % 2 ? 1 : -1);
        // The other ranges are small, for example i from -2 to 2, so 3000 rows hold many ties and
        // the later keys must decide.
        rows.push_back({ i, maybe(words[int(random() % words.size())]), maybe(int(random() % 5) - 2),
            maybe(double(int(random() % 9) - 4) / 2.0), maybe(wide), maybe(bool(random() % 2)),
            maybe(QDate(2000, 1, 1).addDays(random() % 30)) });
    }
    auto table = makeTable({ { QStringLiteral("id"), ftInteger }, { QStringLiteral("s"), ftString, 10 },
                               { QStringLiteral("i"), ftInteger }, { QStringLiteral("r"), ftFloat },
                               { QStringLiteral("w"), ftLargeint }, { QStringLiteral("b"), ftBoolean },
                               { QStringLiteral("d"), ftDate } },
        rows);
    // Uses the default locale, so the table has to collate by that same locale to agree.
    const QCollator collator { QLocale() };
    for (const Combo &c : combos) {
        const QStringList fields = QString::fromLatin1(c.fields).split(u';');
        const QStringList desc = QString::fromLatin1(c.desc).split(u';', Qt::SkipEmptyParts);
        std::vector<int> expected(rows.size());
        // Starting from 0, 1, 2 and so on makes the stable sort keep insertion order for equal
        // keys; the numbers serve both as ids and as positions in rows.
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            for (const QString &f : fields) {
                const int col = table->fieldIndex(f);
                const QVariant x = rows[size_t(a)][size_t(col)], y = rows[size_t(b)][size_t(col)];
                int cmp;
                // Null against null is a tie, and null against a value is lower. The negation for
                // descending keys comes after this, which moves nulls to the end.
                if (x.isNull() || y.isNull())
                    cmp = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
                else if (x.typeId() == QMetaType::QString)
                    cmp = collator.compare(x.toString(), y.toString());
                else
                    cmp = QVariant::compare(x, y) == QPartialOrdering::Less
                        ? -1
                        : (QVariant::compare(x, y) == QPartialOrdering::Greater ? 1 : 0);
                if (desc.contains(f))
                    cmp = -cmp;
                // The first key that differs decides. If none does, the lambda returns false both
                // ways round and stable_sort treats the rows as equal.
                if (cmp != 0)
                    return cmp < 0;
            }
            return false;
        });
        table->setIndex(QStringLiteral("ix"), QString::fromLatin1(c.fields), QString::fromLatin1(c.desc));
        EXPECT_EQ(visitedIds(*table), expected) << c.fields << " desc " << c.desc;
    }
}

TEST(MemTableIndex, ClearingTheIndexRestoresPhysicalOrder)
{
    auto table = makeTable({ { QStringLiteral("id"), ftInteger }, { QStringLiteral("k"), ftInteger } },
        { { 0, 3 }, { 1, 1 }, { 2, 2 } });
    table->setIndex(QStringLiteral("ix"), QStringLiteral("k"));
    EXPECT_EQ(visitedIds(*table), (std::vector<int> { 1, 2, 0 }));
    // Keys 3, 1, 2 had given the order 1, 2, 0; without an index the cursor falls back to stored
    // order.
    table->clearIndex();
    EXPECT_EQ(visitedIds(*table), (std::vector<int> { 0, 1, 2 }));
}

} // namespace
