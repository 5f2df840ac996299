/*
 * Builds a TDetailIndex from the first columns of a master and a detail table and checks which
 * detail rows each master row gets. The helper makes a new index for every lookup, so no state
 * passes from one check to the next.
 */
#include "browser/model/detailindex.h"

#include "browser_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace browsertest;

namespace {

std::vector<int> detailsOf(const TMemTable &master, const TMemTable &detail, int masterRow)
{
    const TDetailIndex index(master.column(0), detail.column(0));
    // The rows are copied into a vector because the index is destroyed on return, and a result
    // tied to it could not outlive it.
    const auto span = index.rowsOf(masterRow);
    return std::vector<int>(span.begin(), span.end());
}

} // namespace

// Keys of every kind pair, dense and sparse; nulls match nothing; masters
// that share a key share its detail rows; details keep their physical order.
TEST(DetailIndex, KeysOfEveryKind)
{
    struct Case {
        const char *name;
        Column masterKey, detailKey;
        std::vector<std::vector<QVariant>> master, detail;
        std::vector<std::vector<int>> expected; // per master row
    };
    const QVariant null;
    // -0.0 matches the integer 0, but 1.5 does not match 1, so reals are not rounded. An empty
    // text is a key like other texts, while null is not. A text against an integer is compared by
    // its written form, so "012" does not match 12.
    const std::vector<Case> cases = {
        { "dense integers", { u"LID"_s, ftInteger }, { u"MID"_s, ftInteger }, { { 1 }, { 2 }, { 3 } },
            { { 2 }, { 1 }, { 2 }, { 4 }, { null } }, { { 1 }, { 0, 2 }, {} } },
        { "sparse integers through the hash", { u"LID"_s, ftLargeint }, { u"MID"_s, ftInteger },
            { { qint64(5000000000) }, { -7 }, { 1 << 30 } }, { { 1 << 30 }, { -7 }, { 1 << 30 } },
            { {}, { 1 }, { 0, 2 } } },
        { "null masters have no details", { u"LID"_s, ftInteger }, { u"MID"_s, ftInteger },
            { { null }, { 0 } }, { { 0 }, { null } }, { {}, { 0 } } },
        { "masters sharing a key share the rows", { u"LID"_s, ftInteger }, { u"MID"_s, ftInteger },
            { { 4 }, { 4 } }, { { 4 }, { 5 }, { 4 } }, { { 0, 2 }, { 0, 2 } } },
        { "texts, exact", { u"LID"_s, ftString, 10 }, { u"MID"_s, ftString, 10 },
            { { u"Α1"_s }, { u"α1"_s }, { u""_s } }, { { u"α1"_s }, { u"Α1"_s }, { u"Β"_s }, { u""_s } },
            { { 1 }, { 0 }, { 3 } } },
        { "an integer against a real", { u"LID"_s, ftInteger }, { u"MID"_s, ftFloat }, { { 1 }, { 0 } },
            { { 1.0 }, { 1.5 }, { -0.0 } }, { { 0 }, { 2 } } },
        { "dates", { u"LID"_s, ftDate }, { u"MID"_s, ftDate }, { { QDate(2024, 1, 2) } },
            { { QDate(2024, 1, 2) }, { QDate(2024, 1, 3) } }, { { 0 } } },
        { "a text against a number, by text", { u"LID"_s, ftInteger }, { u"MID"_s, ftString, 5 }, { { 12 } },
            { { u"12"_s }, { u"012"_s } }, { { 0 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto master = makeTable({ c.masterKey }, c.master);
        const auto detail = makeTable({ c.detailKey }, c.detail);
        for (size_t m = 0; m < c.expected.size(); ++m)
            EXPECT_EQ(detailsOf(*master, *detail, int(m)), c.expected[m]) << "master row " << m;
        // expected has one entry per master row, so -1 and its size are the nearest row numbers
        // outside the table, and both must give no rows.
        EXPECT_TRUE(detailsOf(*master, *detail, -1).empty());
        EXPECT_TRUE(detailsOf(*master, *detail, int(c.expected.size())).empty());
    }
}

TEST(DetailIndex, EmptyTables)
{
    const auto master = makeTable({ { u"LID"_s, ftInteger } }, {});
    const auto detail = makeTable({ { u"MID"_s, ftInteger } }, { { 1 } });
    // Row 0 does not exist in an empty master, even though the detail table has a row. An index
    // built without columns gives the same empty answer.
    EXPECT_TRUE(detailsOf(*master, *detail, 0).empty());
    const TDetailIndex none;
    EXPECT_TRUE(none.rowsOf(0).empty());
}
