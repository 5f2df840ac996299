// The build's contract with its callers: events, the result table's shape
// and state, and the orderings that take the builder's less common paths.

#include "cubebuild_fixture.h"

#include "cube/cubebuilderorder.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using namespace cubetest;

namespace {

TDimensionField *addDimension(TUniCube &cube, const QString &name)
{
    auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    d->SetCubeFieldName(name);
    return d;
}

TSummaryField *addSummary(TUniCube &cube, const QString &name)
{
    auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
    s->SetCubeFieldName(name);
    return s;
}

std::unique_ptr<TMemTable> salesTable()
{
    return makeTable({ { u"Year"_s, ftInteger }, { u"Region"_s, ftString, 12 }, { u"Sales"_s, ftFloat },
                         { u"Qty"_s, ftSmallint } },
        { { 2001, u"N"_s, 1.0, 1 }, { 2001, u"S"_s, 2.0, 2 }, { 2002, u"N"_s, 4.0, 3 },
            { 2002, u"S"_s, 8.0, 4 } });
}

// Builds `cube` on `source` and the reference on a copy of the definition;
// empty when both agree.
QString compareWithReference(TUniCube &cube, TMemTable &source)
{
    TUniCube reference;
    reference.Dimensions()->Assign(*cube.Dimensions());
    reference.Summaries()->Assign(*cube.Summaries());
    reference.SetShowSummaries(cube.ShowSummaries());
    reference.SetTotalString(cube.TotalString());
    reference.SetFinalTotalString(cube.FinalTotalString());
    reference.SetBuildMode(cube.BuildMode());
    TMemTable expected;
    QString first;
    referenceBuild(reference, &source, expected, &first);
    cube.BuildCube();
    const QString firstName
        = cube.FirstDimensionField() ? cube.FirstDimensionField()->fieldName() : QString();
    if (firstName != first)
        return u"first dimension %1, reference %2"_s.arg(firstName, first);
    return compareTables(expected, *cube.DataSet());
}

} // namespace

TEST(CubeBuilder, EventsComeInOrderWithTheirSenders)
{
    auto source = salesTable();
    TUniCube cube;
    addDimension(cube, u"Region"_s)->SavedFilters().SetTexts({ u"S"_s });
    addSummary(cube, u"Sales"_s);
    cube.SetBuildMode(bmNormal);
    QStringList events;
    cube.OnBeforeBuilding = [&](QObject *sender) {
        EXPECT_EQ(sender, &cube);
        events << u"before"_s;
    };
    cube.OnBuilding = [&](QObject *sender, int position) {
        EXPECT_EQ(sender, &cube);
        // Views stay quiet while the result is built.
        EXPECT_TRUE(cube.DataSet()->controlsDisabled());
        events << u"row %1"_s.arg(position);
    };
    cube.OnGridLayout = [&](QObject *sender) {
        EXPECT_EQ(sender, nullptr);
        events << u"layout"_s;
    };
    cube.OnAfterBuilding = [&](QObject *sender) {
        EXPECT_EQ(sender, &cube);
        EXPECT_FALSE(cube.DataSet()->controlsDisabled());
        events << u"after"_s;
    };
    cube.SetDecisionDataset(source.get());
    // Rows in index order N, N, S, S: the excluded S rows are never visited.
    EXPECT_EQ(events.join(u", "_s).toStdString(), "before, row 1, row 2, layout, after");
}

TEST(CubeBuilder, AFailingEventStopsTheBuild)
{
    auto source = salesTable();
    TUniCube cube;
    addDimension(cube, u"Region"_s);
    addSummary(cube, u"Sales"_s);
    int after = 0;
    cube.OnAfterBuilding = [&](QObject *) { ++after; };
    cube.OnBeforeBuilding = [](QObject *) { throw EZyrError(u"not now"_s); };
    EXPECT_THROW(cube.SetDecisionDataset(source.get()), EZyrError);
    // It failed before the build began: nothing was touched.
    EXPECT_FALSE(cube.DataSet()->active());
    EXPECT_EQ(cube.BuildMode(), bmFull);
    EXPECT_EQ(after, 0);

    cube.OnBeforeBuilding = nullptr;
    cube.OnBuilding = [](QObject *, int position) {
        if (position == 3)
            throw EZyrError(u"stop"_s);
    };
    EXPECT_THROW(cube.BuildCube(), EZyrError);
    EXPECT_EQ(cube.BuildMode(), bmNormal);
    EXPECT_EQ(after, 0);
    ASSERT_TRUE(cube.DataSet()->active());
    EXPECT_FALSE(cube.DataSet()->controlsDisabled());
    EXPECT_EQ(rowTexts(*cube.DataSet(), { u"Region"_s, u"Sales"_s }), QStringList { u"N | 5"_s });
}

TEST(CubeBuilder, ResultColumnsHaveTheirSourceShape)
{
    auto source = makeTable({ { u"Year"_s, ftInteger }, { u"Day"_s, ftDate }, { u"Region"_s, ftString, 12 },
                                { u"Note"_s, ftMemo }, { u"Sales"_s, ftFloat }, { u"Qty"_s, ftSmallint },
                                { u"Spare"_s, ftInteger } },
        { { 2001, QDate(2001, 2, 3), u"N"_s, u"x"_s, 1.0, 1, 5 } });
    TUniCube cube;
    addDimension(cube, u"year"_s);
    addDimension(cube, u"Day"_s)->SetActive(false);
    addDimension(cube, u"Region"_s)->SetShow(false);
    addDimension(cube, u"Note"_s);
    addDimension(cube, u"Missing"_s)->SetOpenActive(false);
    addSummary(cube, u"Sales"_s)->SetDecimals(2);
    addSummary(cube, u"Qty"_s);
    addSummary(cube, u"Spare"_s)->SetActive(false);
    cube.SetDecisionDataset(source.get());

    const TMemTable &result = *cube.DataSet();
    struct Column {
        QString name;
        TFieldType type;
        int size;
        QString format;
    };
    const std::vector<Column> expected = {
        { u"Year"_s, ftString, 255, {} },
        { u"Day"_s, ftString, 255, {} },
        { u"Region"_s, ftString, 12, {} },
        { u"Note"_s, ftMemo, 0, {} },
        { u"Sales"_s, ftFloat, 0, u"#,##0.00"_s },
        { u"Qty"_s, ftSmallint, 0, u"#,##0"_s },
        { u"Spare"_s, ftInteger, 0, u"#,##0"_s },
        { u"UniInternalSummaryType"_s, ftSmallint, 0, {} },
    };
    ASSERT_EQ(size_t(result.fieldCount()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        const TMemColumn &c = result.column(int(i));
        EXPECT_EQ(c.name(), expected[i].name);
        EXPECT_EQ(c.dataType(), expected[i].type);
        EXPECT_EQ(c.size(), expected[i].size);
        EXPECT_EQ(c.displayFormat(), expected[i].format);
    }
    // Only shown dimensions and active summaries get values.
    EXPECT_EQ(rowTexts(result).join(u'\n').toStdString(), "2001 | <null> | <null> | x | 1 | 1 | <null> | 0");
    ASSERT_NE(cube.FirstDimensionField(), nullptr);
    EXPECT_EQ(cube.FirstDimensionField()->fieldName(), u"Year"_s);
    EXPECT_EQ(result.recNo(), 1);
}

TEST(CubeBuilder, WithoutAnOpenSourceTheResultIsClosed)
{
    auto source = salesTable();
    TUniCube cube;
    addDimension(cube, u"Region"_s);
    addSummary(cube, u"Sales"_s);
    cube.SetDecisionDataset(source.get());
    ASSERT_TRUE(cube.DataSet()->active());
    int events = 0;
    cube.OnBeforeBuilding = [&](QObject *) { ++events; };
    cube.SetBuildMode(bmFull);
    source->close();
    EXPECT_FALSE(cube.DataSet()->active());
    cube.BuildCube();
    EXPECT_FALSE(cube.DataSet()->active());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(cube.BuildMode(), bmFull);
}

TEST(CubeBuilder, RebuildsFollowTheDefinition)
{
    auto source = salesTable();
    TUniCube cube;
    TDimensionField *year = addDimension(cube, u"Year"_s);
    TDimensionField *region = addDimension(cube, u"Region"_s);
    addSummary(cube, u"Sales"_s);
    addSummary(cube, u"Qty"_s)->SetSummaryType(stAverage);
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σ"_s);
    cube.SetFinalTotalString(u"T"_s);
    cube.SetDecisionDataset(source.get());

    // A pivot click and its undo, a filter, a reorder, a direction.
    const std::vector<std::function<void()>> changes = {
        [&] { year->SetActive(false); },
        [&] { year->SetActive(true); },
        [&] { region->SavedFilters().SetTexts({ u"N"_s }); },
        [&] { cube.Dimensions()->Move(1, 0); },
        [&] { region->SetOrderOption(ooDescending); },
        [&] { cube.SetBuildMode(bmFull); },
        [&] { year->SetSubTotal(false); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        EXPECT_EQ(compareWithReference(cube, *source).toStdString(), "");
    }
}

TEST(CubeBuilder, TextsThatCollateEqualKeepRowOrderAndStayApart)
{
    // A precomposed and a decomposed é collate equal but are different texts.
    const QString precomposed = u"\u00e9"_s, decomposed = u"e\u0301"_s;
    auto source = makeTable({ { u"Name"_s, ftString, 5 }, { u"Sales"_s, ftFloat } },
        { { precomposed, 1.0 }, { decomposed, 2.0 }, { precomposed, 4.0 }, { u"a"_s, 8.0 } });
    TUniCube cube;
    addDimension(cube, u"Name"_s);
    addSummary(cube, u"Sales"_s);
    cube.SetDecisionDataset(source.get());
    EXPECT_EQ(rowTexts(*cube.DataSet(), { u"Name"_s, u"Sales"_s }),
        (QStringList {
            u"a | 8"_s, precomposed + u" | 1"_s, decomposed + u" | 2"_s, precomposed + u" | 4"_s }));
    EXPECT_EQ(compareWithReference(cube, *source).toStdString(), "");
}

TEST(CubeBuilder, KeysWiderThanOneWordOrderLikeTheIndex)
{
    // Five dimensions whose values span about 2^20 each need more than 64
    // key bits; two of them between 32 and 64 bits.
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 300; ++i) {
        std::vector<QVariant> row;
        for (int d = 0; d < 5; ++d)
            row.push_back(qlonglong((i * 7919 + d * 104729) % 1000003 % (d + 2 == 3 ? 3 : 1000000)));
        row.push_back(double(i % 7));
        rows.push_back(row);
    }
    auto source = makeTable({ { u"A"_s, ftInteger }, { u"B"_s, ftInteger }, { u"C"_s, ftInteger },
                                { u"D"_s, ftInteger }, { u"E"_s, ftInteger }, { u"V"_s, ftFloat } },
        rows);
    TUniCube cube;
    for (const QString &name : { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s })
        addDimension(cube, name);
    cube.FindDimension(u"B"_s)->SetOrderOption(ooDescending);
    addSummary(cube, u"V"_s);
    cube.SetShowSummaries(true);
    cube.SetDecisionDataset(source.get());
    EXPECT_EQ(compareWithReference(cube, *source).toStdString(), "");
    // Then 42 bits of keys, few of them in use; then 22 bits.
    for (const QStringList &off : { QStringList { u"D"_s, u"E"_s }, QStringList { u"A"_s } }) {
        for (const QString &name : off)
            cube.FindDimension(name)->SetActive(false);
        EXPECT_EQ(compareWithReference(cube, *source).toStdString(), "");
    }
}

// A saved filter drops its value whatever the case, also under the C locale
// (where a collator alone would tell "B" from "b"), and a full build lists
// "B" and "b" once.
TEST(CubeBuilder, SavedFiltersIgnoreCaseUnderTheCLocaleToo)
{
    const QLocale saved;
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() }) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        auto source = makeTable({ { u"Name"_s, ftString, 5 }, { u"Sales"_s, ftFloat } },
            { { u"B"_s, 1.0 }, { u"b"_s, 2.0 }, { u"a"_s, 4.0 } });
        TUniCube cube;
        addDimension(cube, u"Name"_s);
        addSummary(cube, u"Sales"_s);
        cube.SetBuildMode(bmFull);
        cube.SetDecisionDataset(source.get());
        // "B" and "b" are one value: whichever the working order meets first.
        const QStringList values = cube.FindDimension(u"Name"_s)->SavedValues().Texts();
        ASSERT_EQ(values.size(), 2);
        EXPECT_EQ(values[0], u"a"_s);
        EXPECT_EQ(values[1].toLower(), u"b"_s);
        cube.FindDimension(u"Name"_s)->SavedFilters().Add(u"B"_s);
        EXPECT_EQ(compareWithReference(cube, *source), QString());
        EXPECT_EQ(rowTexts(*cube.DataSet(), { u"Name"_s }), QStringList { u"a"_s });
        cube.SetDecisionDataset(nullptr);
    }
    QLocale::setDefault(saved);
}

// A long build reports how far it got, now and then and in order; while it
// runs (a listener may run the event loop) the cube refuses a second build,
// and builds again once it is over.
TEST(CubeBuilder, LongBuildsReportProgressAndRefuseASecondBuild)
{
    constexpr int rows = 600000;
    auto source = std::make_unique<TMemTable>();
    source->addField(u"Code"_s, ftInteger);
    source->addField(u"Sales"_s, ftFloat);
    source->createDataSet();
    const int first = source->beginBulk(rows);
    for (int r = 0; r < rows; ++r) {
        source->setInteger(0, first + r, r % 1000);
        source->setReal(1, first + r, 1.0);
    }
    source->endBulk();
    TUniCube cube;
    addDimension(cube, u"Code"_s);
    addSummary(cube, u"Sales"_s);
    std::vector<qint64> seen;
    int refused = 0;
    QObject::connect(&cube, &TUniCube::buildProgress, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, rows);
        EXPECT_LT(done, total);
        seen.push_back(done);
        try {
            cube.BuildCube();
        } catch (const EZyrError &) {
            ++refused;
        }
    });
    cube.SetDecisionDataset(source.get());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(refused, int(seen.size()));
    EXPECT_EQ(cube.DataSet()->recordCount(), 1000);
    // Over: the next build runs.
    EXPECT_NO_THROW(cube.BuildCube());
    cube.SetDecisionDataset(nullptr);
}

// Large integers over many rows, by every way the builder takes through
// them: runs merged at once (no OnBuilding), rows one by one (OnBuilding
// assigned), and rows ordered in small slabs. The sums are exact; one that
// does not fit fails the build as any failure does, keeping the rows built.
TEST(CubeBuilder, LargeIntegerSumsAreExactOrFailTheBuild)
{
    constexpr qint64 unit = 9007199254740993; // 2^53 + 1: no double holds it
    constexpr int rows = 3000; // in three groups; the last row is in group 2
    const QString message = u"The sum of the summary \"Big\" exceeds the integer range "
                            "(-9223372036854775808 to 9223372036854775807)"_s;
    struct Path {
        const char *name;
        bool watchRows;
        size_t slabRows;
    };
    const Path paths[]
        = { { "runs at once", false, 0 }, { "row by row", true, 0 }, { "small slabs", false, 7 } };
    struct Case {
        const char *name;
        bool totals;
        qint64 last; // the value of the last row
        QStringList rows;
        bool fails;
    };
    const std::vector<Case> cases = {
        { "exact sums", false, unit,
            { u"0 | 9007199254740993000"_s, u"1 | 9007199254740993000"_s, u"2 | 9007199254740993000"_s },
            false },
        { "a grand total past the range", true, unit,
            { u"0 | 9007199254740993000"_s, u"1 | 9007199254740993000"_s, u"2 | 9007199254740993000"_s },
            true },
        { "a merge past the range at the last row", false, std::numeric_limits<qint64>::max(),
            { u"0 | 9007199254740993000"_s, u"1 | 9007199254740993000"_s, u"2 | 8998192055486252007"_s },
            true },
    };
    for (const Path &path : paths) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(path.name) + ", " + c.name);
            auto source = std::make_unique<TMemTable>();
            source->addField(u"Group"_s, ftInteger);
            source->addField(u"Big"_s, ftLargeint);
            source->createDataSet();
            const int first = source->beginBulk(rows);
            for (int r = 0; r < rows; ++r) {
                source->setInteger(0, first + r, r % 3);
                source->setInteger(1, first + r, r + 1 == rows ? c.last : unit);
            }
            source->endBulk();

            TUniCube cube;
            addDimension(cube, u"Group"_s);
            addSummary(cube, u"Big"_s);
            cube.SetShowSummaries(c.totals);
            if (path.watchRows)
                cube.OnBuilding = [](QObject *, int) {};
            int built = 0, failed = 0;
            QObject::connect(&cube, &TUniCube::built, [&] { ++built; });
            QObject::connect(&cube, &TUniCube::buildFailed, [&] { ++failed; });
            setMinimumSlabRows(path.slabRows);
            QString error;
            try {
                cube.SetDecisionDataset(source.get());
            } catch (const EZyrError &e) {
                error = e.message();
                // The viewer's words for it.
                EXPECT_EQ(interfaceMessage(e),
                    u"Το άθροισμα της σύνοψης «Big» ξεπερνά το εύρος των ακεραίων "
                    "(-9223372036854775808 έως 9223372036854775807)"_s);
            }
            setMinimumSlabRows(0);
            EXPECT_EQ(error.toStdString(), (c.fails ? message : QString()).toStdString());
            EXPECT_EQ(built, c.fails ? 0 : 1);
            EXPECT_EQ(failed, c.fails ? 1 : 0);
            EXPECT_EQ(rowTexts(*cube.DataSet(), { u"Group"_s, u"Big"_s }).join(u'\n').toStdString(),
                c.rows.join(u'\n').toStdString());
            cube.SetDecisionDataset(nullptr);
        }
    }
}

// A dimension's texts go into the result's column as the source's distinct
// texts, without a look-up each; a text that equals a total's caption ("α"
// has the caption "Σύνολο α"), and the empty text, still take the one entry
// the column has for them.
TEST(CubeBuilder, ResultTextsStayDistinctWhenAValueReadsLikeACaption)
{
    auto source
        = makeTable({ { u"Area"_s, ftString, 12 }, { u"Shop"_s, ftString, 12 }, { u"Sales"_s, ftFloat } },
            { { u"α"_s, u""_s, 1.0 }, { u"Σύνολο α"_s, u"β"_s, 2.0 }, { u""_s, u"γ"_s, 4.0 },
                { u"α"_s, u"β"_s, 8.0 } });
    TUniCube cube;
    addDimension(cube, u"Area"_s);
    addDimension(cube, u"Shop"_s);
    addSummary(cube, u"Sales"_s);
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σύνολο"_s);
    cube.SetDecisionDataset(source.get());
    EXPECT_EQ(compareWithReference(cube, *source).toStdString(), "");
    for (const QString &name : { u"Area"_s, u"Shop"_s }) {
        const TMemColumn &column = cube.DataSet()->column(cube.DataSet()->fieldIndex(name));
        EXPECT_EQ(column.dictionary().firstRepeat(column.dictionary().size()), -1) << qPrintable(name);
    }
}
