/*
 * Checks the field type tables and then the column storage of TMemTable, from raw writes to
 * displayed text. Bulk writing is the main path: beginBulk adds rows and returns the first new
 * physical row, the setters address cells by column and row, and endBulk finishes, after which the
 * index order is read. String columns keep each text once in a dictionary and store codes in the
 * cells. Expected texts such as "1.234,5" need a locale that groups with dots and has a decimal
 * comma.
 */
#include "table_fixture.h"

#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace tabletest;
using namespace Qt::StringLiterals;

namespace {

TEST(FieldTypes, NamesAndGroups)
{
    // Stream numbers of a few types, fixed by the files that carry them.
    EXPECT_EQ(int(ftString), 1);
    EXPECT_EQ(int(ftFloat), 6);
    EXPECT_EQ(int(ftMemo), 16);
    EXPECT_EQ(int(ftWideString), 24);
    EXPECT_EQ(int(ftFMTBcd), 37);
    // Each name must lead back to its own type even in capitals, so the lookup ignores case.
    for (int i = 0; i < fieldTypeCount; ++i) {
        const QString name = fieldTypeName(TFieldType(i));
        bool ok = false;
        EXPECT_EQ(fieldTypeFromName(name.toUpper(), &ok), TFieldType(i)) << name.toStdString();
        EXPECT_TRUE(ok);
        EXPECT_TRUE(name.startsWith(u"ft"_s));
    }
    // Starts as true so that the check below proves the lookup cleared it.
    bool ok = true;
    EXPECT_EQ(fieldTypeFromName(u"ftNothing"_s, &ok), ftUnknown);
    EXPECT_FALSE(ok);
    // Numbers outside the known range become ftUnknown: 38 lies just past ftFMTBcd, which is 37,
    // and the cast of 99 below is named the same way.
    EXPECT_EQ(fieldTypeFromInt(38, &ok), ftUnknown);
    EXPECT_FALSE(ok);
    EXPECT_EQ(fieldTypeName(TFieldType(99)), u"ftUnknown"_s);

    struct Group {
        TFieldType type;
        TColumnKind kind;
    };
    // This list must be complete. The loop below expects addField to refuse a type that is missing
    // here, so a newly supported type has to be added with its kind.
    const std::vector<Group> supported = {
        { ftString, TColumnKind::String },
        { ftFixedChar, TColumnKind::String },
        { ftWideString, TColumnKind::String },
        { ftMemo, TColumnKind::String },
        { ftSmallint, TColumnKind::Integer },
        { ftInteger, TColumnKind::Integer },
        { ftWord, TColumnKind::Integer },
        { ftLargeint, TColumnKind::Integer },
        { ftAutoInc, TColumnKind::Integer },
        { ftBoolean, TColumnKind::Boolean },
        { ftFloat, TColumnKind::Real },
        { ftCurrency, TColumnKind::Real },
        { ftBCD, TColumnKind::Real },
        { ftFMTBcd, TColumnKind::Real },
        { ftDate, TColumnKind::DateTime },
        { ftTime, TColumnKind::DateTime },
        { ftDateTime, TColumnKind::DateTime },
        { ftTimeStamp, TColumnKind::DateTime },
    };
    for (int i = 0; i < fieldTypeCount; ++i) {
        const TFieldType type = TFieldType(i);
        const auto it = std::find_if(
            supported.begin(), supported.end(), [&](const Group &g) { return g.type == type; });
        // A fresh table for each type, so the field name "f" can't clash with the one before.
        TMemTable t;
        if (it == supported.end()) {
            EXPECT_FALSE(isSupportedFieldType(type)) << i;
            EXPECT_THROW(t.addField(u"f"_s, type), EZyrError) << i;
            continue;
        }
        EXPECT_TRUE(isSupportedFieldType(type)) << i;
        t.addField(u"f"_s, type, 10);
        t.createDataSet();
        EXPECT_EQ(t.column(0).kind(), it->kind) << i;
        EXPECT_EQ(t.column(0).dataType(), type) << i;
    }
}

TEST(Columns, BulkWritingThenIndexOrder)
{
    auto t = makeTable(
        { { u"name"_s, ftString, 4 }, { u"n"_s, ftInteger }, { u"x"_s, ftFloat }, { u"d"_s, ftDate } },
        { { u"Ζήτα"_s, 1, 1.0, QDate(2020, 1, 1) } });
    // The third argument names the fields sorted downwards: names go up and, among equal names, n
    // goes down.
    t->setIndex(u"ix"_s, u"name;n"_s, u"n"_s);
    // One row exists already, so the new ones are physical rows 1 to 4.
    const int first = t->beginBulk(4);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(t->inBulk());
    const QStringList names = sl({ u"Άλφα", u"Βήτα", u"Άλφα", u"Βήτα-Γάμμα" });
    for (int i = 0; i < 4; ++i) {
        t->setString(0, first + i, names[i]);
        t->setInteger(1, first + i, i);
        t->setReal(2, first + i, i * 0.5);
    }
    t->setDateTime(3, first, dateToStamp(QDate(2024, 5, 6)) + 3600000); // a date column keeps the day
    // Comes after the loop has written 0.5 to this cell, so it shows that a null replaces a stored
    // value.
    t->setCellNull(2, first + 1);
    t->endBulk();

    EXPECT_EQ(t->recordCount(), 5);
    EXPECT_EQ(orderedTexts(*t, u"name"_s), sl({ u"Άλφα", u"Άλφα", u"Βήτα", u"Βήτα", u"Ζήτα" }));
    // The rows with Άλφα have n 0 and 2 and come out as 2, 0; those with Βήτα have 1 and 3 and
    // come out as 3, 1. Ζήτα follows with its 1.
    EXPECT_EQ(orderedTexts(*t, u"n"_s), strs({ "2", "0", "3", "1", "1" }));

    const TMemColumn &name = t->column(0);
    // Equal texts share one code; texts are cut to the column size; code 0 is "".
    EXPECT_EQ(name.stringCode(first), name.stringCode(first + 2));
    EXPECT_EQ(name.string(first + 3), u"Βήτα"_s);
    EXPECT_EQ(name.stringCode(first + 1), name.stringCode(first + 3));
    EXPECT_EQ(name.dictionary()[0], QString());
    EXPECT_EQ(name.dictionary().size(), 4); // "", Ζήτα, Άλφα, Βήτα
    // The search text is cut to the column size as well, so the ten-letter text finds the code of
    // Βήτα. A text not in the dictionary gives -1.
    EXPECT_EQ(name.findCode(u"Βήτα-Γάμμα"_s), qint64(name.stringCode(first + 1)));
    EXPECT_EQ(name.findCode(u"Ωμέγα"_s), -1);
    // Collation ranks order the dictionary as the locale does.
    EXPECT_LT(name.collationRank(name.stringCode(first)), name.collationRank(name.stringCode(first + 1)));
    // The argument 0 is a row here, not a code: row 0 holds Ζήτα. It was stored first but ranks
    // last, so codes can't be used for sorting.
    EXPECT_LT(name.collationRank(name.stringCode(first + 1)), name.collationRank(name.stringCode(0)));

    EXPECT_TRUE(t->column(2).isNull(first + 1));
    EXPECT_TRUE(t->column(2).hasNulls());
    EXPECT_FALSE(t->column(1).hasNulls());
    EXPECT_DOUBLE_EQ(t->column(2).real(first + 3), 1.5);
    EXPECT_EQ(stampToDate(t->column(3).dateTime(first)), QDate(2024, 5, 6));
    EXPECT_EQ(stampToTime(t->column(3).dateTime(first)), QTime(0, 0));
    // Just the first of the new rows got a date; a cell never written in bulk reads as null.
    EXPECT_TRUE(t->column(3).isNull(first + 1));

    // Positions and physical rows are inverse.
    for (int pos = 0; pos < t->recordCount(); ++pos)
        EXPECT_EQ(t->positionOfRow(t->physicalRow(pos)), pos);
}

TEST(Columns, CodesAndCellsAreChecked)
{
    auto t = makeTable({ { u"s"_s, ftString, 3 }, { u"n"_s, ftInteger } });
    const int row = t->beginBulk(2);
    // The text is cut to 3 characters before it gets a code, so "abcdef" is stored as "abc".
    const quint32 code = t->stringCode(0, u"abcdef"_s);
    EXPECT_EQ(t->column(0).dictionary()[qsizetype(code)], u"abc"_s);
    t->setStringCode(0, row, code);
    // A code must already be in the column's dictionary. The next checks refuse, in turn, a text
    // code for a number column, a row past the two new ones, a column past the last, and a
    // negative row.
    EXPECT_THROW(t->setStringCode(0, row, 99), EZyrError);
    EXPECT_THROW(t->stringCode(1, u"x"_s), EZyrError);
    EXPECT_THROW(t->setInteger(1, row + 2, 1), EZyrError);
    EXPECT_THROW(t->setInteger(2, row, 1), EZyrError);
    EXPECT_THROW(t->setInteger(1, -1, 1), EZyrError);
    // A text written to a number column goes through the usual conversion.
    t->setString(1, row, u"1.234"_s);
    // The dot is read as a thousands separator, so "1.234" is 1234 and not a fraction.
    EXPECT_EQ(t->column(1).integer(row), 1234);
    EXPECT_THROW(t->setString(1, row + 1, u"x"_s), EZyrError);
    t->endBulk();
    // Both rows remain after the refused writes: a failed cell doesn't undo the bulk.
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(t->displayText(0, row), u"abc"_s);
    EXPECT_EQ(t->displayText(0, row + 1), QString());
}

TEST(Columns, DisplayTextPerCellAndPerValue)
{
    auto t = makeTable({ { u"v"_s, ftFloat }, { u"d"_s, ftDate }, { u"b"_s, ftBoolean } },
        { { 1234.5, QDate(2024, 3, 1), true }, { null(), null(), null() } });
    t->field(0)->setDisplayFormat(u"#,##0.0"_s);
    EXPECT_EQ(t->displayText(0, 0), u"1.234,5"_s);
    EXPECT_EQ(t->displayText(0, 1), QString());
    // The column's format also applies to a value that is in no cell; one decimal turns -2000.04
    // into -2.000,0.
    EXPECT_EQ(t->column(0).displayTextOf(-2000.04), u"-2.000,0"_s);
    EXPECT_EQ(t->column(1).displayTextOf(QDate(2024, 3, 1)), t->displayText(1, 0));
    EXPECT_EQ(t->displayText(2, 0), u"True"_s);
    // As a number a date is its count of days from 30 December 1899: 1 January 2024 is 45292, and
    // 31 + 29 days more make 45352.
    EXPECT_DOUBLE_EQ(t->column(1).number(0), 45352.0);
    EXPECT_EQ(t->value(0, 0), QVariant(1234.5));
    EXPECT_TRUE(t->value(0, 1).isNull());
}

} // namespace
