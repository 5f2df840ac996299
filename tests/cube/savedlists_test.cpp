/*
 * Checks that filling the missing saved lists of a cube gives the same lists as building the cube
 * would. A repeatable random table serves as the source. Each case defines the same dimensions on
 * two cubes: one is filled by a slow reference that runs a full build per dimension, the other by
 * fillMissingSavedValues, and the two are then compared dimension by dimension. A last test
 * requires both ways to throw when two dimensions name one column.
 */
#include "cube/savedlists.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "platform/text/textcompare.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QRandomGenerator>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The lists as a full build with each dimension shown alone collects them
// (its sort partner hidden beside it): what fillMissingSavedValues must
// give without building.
void filledByFullBuild(TUniCube &cube, TMemTable &source)
{
    // A reference to the cube's own collection, not a copy: the texts set at the end of each pass
    // land in the caller's cube.
    const TCubeFields &dimensions = *cube.Dimensions();
    for (int i = 0; i < dimensions.Count(); ++i) {
        TDimensionField *wanted = dimensions.Dimension(i);
        // A list already given is left alone, and a dimension without a name or without a column
        // in the source has nothing to collect from.
        if (!wanted->SavedValues().IsEmpty() || wanted->CubeFieldName().isEmpty()
            || !source.findField(wanted->CubeFieldName()))
            continue;
        // A fresh cube for each wanted dimension, so switching dimensions on and off below does
        // not touch the caller's. Index i must mean the same dimension in both.
        TUniCube work;
        work.Dimensions()->Assign(dimensions);
        const QString partner = wanted->SortBy();
        for (int k = 0; k < work.Dimensions()->Count(); ++k) {
            TDimensionField *d = work.Dimensions()->Dimension(k);
            const bool isWanted = k == i;
            // The empty name is ruled out first, or a dimension without a name could pass for the
            // partner. A partner that is no column of the source stays inactive, and the wanted
            // dimension is then built alone.
            const bool isPartner = !partner.isEmpty() && sameCubeFieldName(d->CubeFieldName(), partner)
                && source.findField(d->CubeFieldName());
            d->SetActive(isWanted || isPartner);
            d->SetOpenActive(isWanted || isPartner);
            d->SetShow(isWanted);
        }
        // The mode has to be set before the source, since attaching an open source builds at once.
        // The lists are read from the work cube after the source is detached again.
        work.SetBuildMode(bmFull);
        work.SetDecisionDataset(&source);
        work.SetDecisionDataset(nullptr);
        wanted->SavedValues().SetTexts(work.Dimensions()->Dimension(i)->SavedValues().Texts());
    }
}

// Texts that differ by case and accents only, Greek and Latin, empty and
// null, and the same Greek texts decomposed (an accent as a character of its
// own), which collate equal to the composed ones yet are other texts; numbers with nulls, negatives and a
// spread too wide for a range of ids; dates; a partner column of ranks.
void fillSource(TMemTable &source)
{
    // The order of these calls gives the column numbers used by setCell below: Name is 0, City is
    // 6.
    source.addField(u"Name"_s, ftString, 12);
    source.addField(u"Rank"_s, ftInteger);
    source.addField(u"Amount"_s, ftFloat);
    source.addField(u"Day"_s, ftDate);
    source.addField(u"Flag"_s, ftBoolean);
    source.addField(u"Big"_s, ftLargeint);
    source.addField(u"City"_s, ftWideString, 30);
    source.createDataSet();
    const QList<QVariant> names = { u"Αθήνα"_s, u"ΑΘΗΝΑ"_s, u"αθήνα"_s, u"Αθηνα"_s, u"Βόλος"_s, u"βόλος"_s,
        u"Ωρωπός"_s, QString(), QVariant(), u"athens"_s, u"Athens"_s, u"Zeta"_s, u"Ζήτα"_s, u"Αθη\u0301να"_s,
        u"Βο\u0301λος"_s };
    const QList<QVariant> cities
        = { u"Πάτρα"_s, u"ΠΑΤΡΑ"_s, u"Λάρισα"_s, u"Χανιά"_s, u"Πα\u0301τρα"_s, QVariant() };
    // The fixed seed gives the same table on each run, so a failing case can be repeated.
    QRandomGenerator random(25);
    constexpr int rows = 600;
    const int first = source.beginBulk(rows);
    for (int r = first; r < first + rows; ++r) {
        // Gives 0 to n - 1. A cell drawn as null takes no second draw, so changing one column's
        // odds shifts the values of the cells after it.
        const auto pick = [&](int n) { return int(random.bounded(n)); };
        source.setCell(0, r, names[pick(int(names.size()))]);
        // About one cell in nine is null; the others run from -3 to 3.
        source.setCell(1, r, pick(9) == 0 ? QVariant() : QVariant(pick(7) - 3));
        // Quarters from -5.0 to 4.75, which a double holds exactly, so equal amounts are equal
        // without rounding.
        source.setCell(2, r, pick(11) == 0 ? QVariant() : QVariant((pick(40) - 20) / 4.0));
        // 28 December 2019 plus 0 to 29 days, so up to 26 January 2020: the days cross a year's
        // end, where the order of dates and the order of their texts part.
        source.setCell(3, r, pick(13) == 0 ? QVariant() : QVariant(QDate(2019, 12, 28).addDays(pick(30))));
        source.setCell(4, r, pick(5) == 0 ? QVariant() : QVariant(pick(2) == 1));
        // Multiples from -25 to 24 of a number above a thousand million; the outer ones do not fit
        // in 32 bits.
        source.setCell(5, r, pick(17) == 0 ? QVariant() : QVariant(qint64(pick(50) - 25) * 1000000007LL));
        source.setCell(6, r, cities[pick(int(cities.size()))]);
    }
    source.endBulk();
}

// Dimensions are appended, so the order of the calls in a case is their order in the cube. The
// pointer returned lets a case set lists on the new dimension.
TDimensionField *addDimension(
    TUniCube &cube, const QString &name, const QString &sortBy = {}, TOrderOption order = ooAscending)
{
    auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    d->SetCubeFieldName(name);
    d->SetSortBy(sortBy);
    d->SetOrderOption(order);
    return d;
}

const QStringList allColumns
    = { u"Name"_s, u"Rank"_s, u"Amount"_s, u"Day"_s, u"Flag"_s, u"Big"_s, u"City"_s };

// The function runs twice per case, on the expected and on the actual cube, so it must define the
// same dimensions each time.
struct FillCase {
    const char *name;
    std::function<void(TUniCube &)> define;
};

} // namespace

TEST(SavedLists, FilledListsEqualTheFullBuildsLists)
{
    TMemTable source;
    fillSource(source);
    const std::vector<FillCase> cases = {
        { "every column, ascending",
            [](TUniCube &cube) {
                for (const QString &name : allColumns)
                    addDimension(cube, name);
            } },
        { "every column, descending",
            [](TUniCube &cube) {
                for (const QString &name : allColumns)
                    addDimension(cube, name, {}, ooDescending);
            } },
        { "texts by a partner after them",
            [](TUniCube &cube) {
                addDimension(cube, u"Name"_s, u"Rank"_s);
                addDimension(cube, u"Rank"_s);
            } },
        { "texts by a descending partner in front, texts descending",
            [](TUniCube &cube) {
                addDimension(cube, u"Rank"_s, {}, ooDescending);
                // The partner is written in another case than the dimension Rank, and both fills
                // must treat that alike.
                addDimension(cube, u"Name"_s, u"rank"_s, ooDescending);
            } },
        { "numbers, dates and flags by a text partner",
            [](TUniCube &cube) {
                addDimension(cube, u"City"_s);
                addDimension(cube, u"Amount"_s, u"City"_s);
                addDimension(cube, u"Day"_s, u"City"_s, ooDescending);
                addDimension(cube, u"Flag"_s, u"City"_s);
                addDimension(cube, u"Big"_s, u"City"_s);
            } },
        { "texts by texts that share ranks",
            [](TUniCube &cube) {
                // Each is the other's partner, so a fill that followed partners from one to the
                // next would never end. The reference takes just the direct partner into each
                // build.
                addDimension(cube, u"City"_s, u"Name"_s);
                addDimension(cube, u"Name"_s, u"City"_s);
            } },
        { "a partner that is no column, or no dimension, or itself",
            [](TUniCube &cube) {
                addDimension(cube, u"Missing"_s);
                addDimension(cube, u"Name"_s, u"Missing"_s);
                addDimension(cube, u"City"_s, u"Nowhere"_s);
                addDimension(cube, u"Amount"_s, u"Amount"_s);
            } },
        { "filters, and a list partly filled already",
            [](TUniCube &cube) {
                TDimensionField *name = addDimension(cube, u"Name"_s);
                name->SavedFilters().SetTexts({ u"Βόλος"_s, u"Athens"_s });
                TDimensionField *day = addDimension(cube, u"Day"_s);
                // One text where the column holds many: the fill must neither complete nor replace
                // it. City below is sorted by this same dimension.
                day->SavedValues().SetTexts({ u"1/1/2020"_s });
                TDimensionField *rank = addDimension(cube, u"Rank"_s, u"Name"_s);
                rank->SavedFilters().SetTexts({ u"2"_s });
                addDimension(cube, u"City"_s, u"Day"_s);
            } },
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.name);
        TUniCube expected, actual;
        c.define(expected);
        c.define(actual);
        // Taken before either fill, since afterwards a list that was given can no longer be told
        // from one that was filled.
        std::vector<QStringList> given;
        for (int i = 0; i < actual.Dimensions()->Count(); ++i)
            given.push_back(actual.Dimensions()->Dimension(i)->SavedValues().Texts());
        filledByFullBuild(expected, source);
        fillMissingSavedValues(actual, source);
        for (int i = 0; i < expected.Dimensions()->Count(); ++i) {
            const TDimensionField *e = expected.Dimensions()->Dimension(i);
            const TDimensionField *a = actual.Dimensions()->Dimension(i);
            SCOPED_TRACE(e->CubeFieldName().toStdString());
            EXPECT_EQ(a->SavedValues().Texts(), e->SavedValues().Texts());
            EXPECT_EQ(a->SavedValues().Sorted(), e->SavedValues().Sorted());
            EXPECT_EQ(a->SavedFilters().Texts(), e->SavedFilters().Texts());
            // Equality alone would also hold if both fills left everything empty, so each list is
            // checked on its own as well: given ones unchanged, those of real columns with more
            // than one text, that of Missing empty.
            if (!given[size_t(i)].isEmpty())
                EXPECT_EQ(a->SavedValues().Texts(), given[size_t(i)]); // a list given stays
            else if (source.findField(e->CubeFieldName()))
                EXPECT_GT(a->SavedValues().Count(), 1); // every column holds several values
            else
                EXPECT_TRUE(a->SavedValues().IsEmpty());
        }
    }
}

TEST(SavedLists, TwoDimensionsOfOneColumnFailAsTheBuildDoes)
{
    TMemTable source;
    fillSource(source);
    // Each way gets its own cube, so whatever a throw leaves behind in one cannot affect the
    // other. The two names differ in case only and still count as one column.
    for (const bool viaBuild : { true, false }) {
        TUniCube cube;
        addDimension(cube, u"Name"_s);
        addDimension(cube, u"name"_s);
        EXPECT_THROW(
            viaBuild ? filledByFullBuild(cube, source) : fillMissingSavedValues(cube, source), EZyrError);
    }
}
