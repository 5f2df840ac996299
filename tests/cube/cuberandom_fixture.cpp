/*
 * Draws random source tables and cube definitions from seeded generators, so that a case can be
 * replayed from two numbers. A cube's seed gives its columns and rows, then a second seed for the
 * definition; the table is built from the finished scenario, and the definition seed can be played
 * into several cubes alike. The limits for live cubes act as edits after the last draw, on the
 * scenario and on the definition apart. The order and number of draws belong to the result: a draw
 * added or moved changes what a known seed yields from there on.
 */
#include "cuberandom_fixture.h"

#include "cube/unicube.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace cubetest {

namespace {

// Replaces what a comparable live cube leaves out, after the numbers were
// drawn, so that the rest of the scenario stays as the seed gives it.
void makeComparableLive(Scenario &s)
{
    s.abortAt = 0;
    s.watchRows = false;
    for (size_t c = 0; c < s.columns.size(); ++c) {
        Column &column = s.columns[c];
        const bool dimension = int(c) < s.dimensionColumns;
        // The type changes before the rows are visited, so the switch below sees ftDate and turns
        // the stored date-times into dates.
        if (column.column.type == ftDateTime)
            column.column.type = ftDate;
        if (column.column.type == ftString)
            column.column.size = 255;
        for (std::vector<QVariant> &row : s.rows) {
            QVariant &v = row[c];
            switch (column.column.type) {
            case ftString:
                // The pool holds neither "e" nor "q", so each replacement forms a group of its
                // own. The precomposed letter stays, and without its decomposed twin nothing
                // collates equal to it.
                if (v.isNull() || v.toString().isEmpty())
                    v = u"e"_s;
                else if (v.toString() == u"e\u0301"_s)
                    v = u"q"_s;
                break;
            case ftInteger:
            // Multiples drawn for a wide spread reach 4 times 3000000000000001 and pass the strict
            // comparison unchanged. Beyond it 4611686018427387904 becomes 904 and the largest
            // qint64 becomes 807. A null reads as 0 here and is left to the next test.
            case ftLargeint:
                // The extremes, whose sums overflow, become small numbers.
                if (!dimension
                    && (v.toLongLong() > 3000000000000001LL * 4 || v.toLongLong() < -3000000000000001LL * 4))
                    v = qlonglong(v.toLongLong() % 1000);
                // Comes after the reduction, so a remainder of zero would be replaced too.
                // Dimensions keep their zeros and lose just the nulls, which become 5.
                if (v.isNull() || (!dimension && v.toLongLong() == 0))
                    v = qlonglong(column.column.type == ftLargeint && !dimension ? 3000000000000001LL : 5);
                break;
            case ftFloat:
                // The comparison also holds for -0.0, so in a dimension null and both zeros end as
                // the one key 0.0.
                if (v.isNull() || v.toDouble() == 0.0)
                    v = dimension ? 0.0 : 7.0;
                break;
            case ftDate:
            case ftDateTime:
                // A null joins the group of 2020-01-01, a date that is drawn as well. Converting a
                // date-time drops its time, so midnight and noon of one day fall together.
                if (v.isNull() || v.typeId() != QMetaType::QDate)
                    v = v.isNull() ? QDate(2020, 1, 1) : v.toDate();
                break;
            case ftBoolean:
                if (v.isNull())
                    v = true;
                break;
            default:
                break;
            }
        }
    }
}

// The steps build on each other: renaming can create duplicates, and deleting fields can leave
// formulas without their operands, so the formulas are checked last.
void makeComparableLive(TUniCube &cube)
{
    for (int i = 0; i < cube.Dimensions()->Count(); ++i) {
        TCubeField *d = cube.Dimensions()->GetCubeField(i);
        if (d->CubeFieldName() == u"Nope")
            d->SetCubeFieldName(u"D0"_s);
    }
    // Fields named twice would be refused: the later ones go.
    QStringList names;
    // Runs from the end, so that a deletion shifts no field still to be visited.
    for (TCubeFields *fields : { cube.Dimensions(), cube.Summaries() })
        for (int i = fields->Count() - 1; i >= 0; --i)
            if (fields->GetCubeField(i)->CubeFieldName() == u"Gone")
                fields->Delete(i);
    for (TCubeFields *fields : { cube.Dimensions(), cube.Summaries() })
        for (int i = 0; i < fields->Count();) {
            // The list of names spans dimensions and summaries. The index moves on only when the
            // field stays, since a deletion brings the next field to the same place: of D1, D0, D0
            // the third goes.
            const QString name = fields->GetCubeField(i)->CubeFieldName();
            if (names.contains(name)) {
                fields->Delete(i);
                continue;
            }
            names << name;
            ++i;
        }
    // Compared as whole texts: a formula added to the pool is cleared for live cubes unless it is
    // listed here too.
    static const QStringList safeFormulas
        = { u"S0+S1"_s, u"S0/S1"_s, u"S1*2"_s, u"S0^2"_s, u"-S2/(S0-S1)"_s };
    QStringList calculated;
    for (int i = 0; i < cube.Summaries()->Count(); ++i) {
        TSummaryField *f = cube.Summaries()->Summary(i);
        if (f->SummaryType() == stAverage)
            f->SetSummaryType(stAverageSummary);
        if (!f->Expression().isEmpty() && !safeFormulas.contains(f->Expression()))
            f->SetExpression(QString());
        if (!f->Expression().isEmpty() && f->Summary())
            calculated << f->CubeFieldName();
    }
    // A formula that reads another formula's result sees it merged row by
    // row in a cube file, group by group in a live one.
    for (int i = 0; i < cube.Summaries()->Count(); ++i) {
        // The list of names is not updated while formulas are cleared. With S0 as S1*2 and S1 as
        // S0/S1 both lose their formula, although S0 has none left when S1 is tested. A flagged
        // field that names itself, such as S0 with S0+S1, loses its own as well.
        TSummaryField *f = cube.Summaries()->Summary(i);
        for (const QString &name : std::as_const(calculated))
            if (!f->Expression().isEmpty() && f->Expression().contains(name))
                f->SetExpression(QString());
    }
    // Every formula may name a summary that is not there.
    for (int i = 0; i < cube.Summaries()->Count(); ++i) {
        // S0 to S2 are enough, because the formulas that got this far name no other field.
        TSummaryField *f = cube.Summaries()->Summary(i);
        for (const QString &name : { u"S0"_s, u"S1"_s, u"S2"_s })
            if (f->Expression().contains(name) && !cube.FindSummary(name))
                f->SetExpression(QString());
    }
}

// Texts that collate in interesting ways: case pairs, an empty text, a
// precomposed and a decomposed letter that collate equal.
const QStringList textPool = { u"a"_s, u"A"_s, u"b"_s, u"B"_s, u""_s, u"ab"_s, u"Άλφα"_s, u"άλφα"_s,
    u"\u00e9"_s, u"e\u0301"_s, u"z"_s };
// Besides valid formulas there are an unclosed bracket, a name no source column has, a number with
// a decimal comma, and S3, which exists only when four summaries are drawn.
const QStringList formulaPool = { u"S0+S1"_s, u"S0/S1"_s, u"S1*2"_s, u"sqrt(S0)"_s, u"ln(S1)"_s, u"S0^2"_s,
    u"(S0"_s, u"Nope+1"_s, u"S0*S0-S2"_s, u"-S2/(S0-S1)"_s, u"S3+1"_s, u"abs(S2)^0,5"_s };

QVariant randomValue(Random &rnd, const Column &c)
{
    if (rnd.chance(8))
        return {};
    switch (c.column.type) {
    case ftString:
        return rnd.pick(textPool);
    case ftInteger:
        // The ranges are 0 to 999999 for Wide, -1000000000 to 999999999 for Huge and -1 to 3
        // otherwise, where few distinct values make rows share groups.
        if (c.spread == Spread::Wide)
            return qlonglong(rnd.below(1000000));
        if (c.spread == Spread::Huge)
            return qlonglong(rnd.below(2000000000)) - 1000000000;
        return qlonglong(rnd.below(5) - 1);
    case ftLargeint: {
        if (c.spread == Spread::Few)
            return qlonglong(rnd.below(3)) * 10000000000LL;
        // Summaries: sums past 2^53, where doubles lose units, and values
        // next to the limits, whose sums overflow.
        if (c.spread == Spread::Wide)
            return qlonglong(rnd.below(7) - 2) * 3000000000000001LL;
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, and twice 4611686018427387904
        // is one more than the largest qint64. The count must match the bound of the draw below.
        static const qlonglong extremes[] = { 0, 1, -1, 9007199254740993LL, -9007199254740993LL,
            4611686018427387904LL, -4611686018427387904LL, std::numeric_limits<qint64>::max(),
            std::numeric_limits<qint64>::max() - 1, std::numeric_limits<qint64>::min() };
        return extremes[rnd.below(10)];
    }
    case ftBoolean:
        return rnd.chance(50);
    case ftDate:
        return QDate(2020, 1, 1).addDays(rnd.below(4) - 1);
    case ftDateTime:
        return QDateTime(QDate(1899, 12, 30).addDays(rnd.below(3)), QTime(rnd.below(2) * 12, 0), Qt::UTC);
    case ftFloat: {
        // Sevenths have no exact binary form, so sums of these depend on the order of addition. A
        // Wide float column falls through to the short list.
        if (c.spread == Spread::Huge)
            return double(rnd.below(1000000)) / 7.0 - 50000;
        static const double values[] = { 0.0, -0.0, 1.5, -2.25, 3.0, 0.1, 1e6, 7.0 };
        return values[rnd.below(8)];
    }
    default:
        return {};
    }
}

} // namespace

Scenario randomScenario(Random &rnd, const Limits &limits)
{
    Scenario s;
    // Repeated entries are weights: three in ten columns are strings, two in ten integers.
    static const QList<TFieldType> dimTypes = { ftString, ftString, ftString, ftInteger, ftInteger, ftFloat,
        ftDate, ftBoolean, ftLargeint, ftDateTime };
    s.dimensionColumns = 1 + rnd.below(5);
    // Some cubes have numbers spread so wide that their keys need more than
    // 32 or 64 bits.
    const bool wide = rnd.chance(12);
    for (int i = 0; i < s.dimensionColumns; ++i) {
        Column c;
        c.column = { u"D%1"_s.arg(i), wide && rnd.chance(80) ? ftInteger : rnd.pick(dimTypes), 0 };
        if (c.column.type == ftString)
            c.column.size = rnd.chance(20) ? 3 : 20;
        // A span of 2000000000 takes 31 bits, so three such dimensions together pass 64. Large
        // integers keep Few here; their wider spreads are for summaries.
        if (c.column.type == ftInteger || c.column.type == ftFloat)
            c.spread = wide || rnd.chance(20) ? (rnd.chance(60) ? Spread::Wide : Spread::Huge) : Spread::Few;
        s.columns.push_back(c);
    }
    const int summaries = 1 + rnd.below(4);
    for (int i = 0; i < summaries; ++i) {
        Column c;
        const int kind = rnd.below(100);
        c.column = { u"S%1"_s.arg(i), kind < 25 ? ftInteger : (kind < 40 ? ftLargeint : ftFloat), 0 };
        c.spread = Spread::Huge;
        if (c.column.type == ftInteger)
            c.spread = Spread::Few;
        if (c.column.type == ftLargeint)
            c.spread = rnd.chance(60) ? Spread::Wide : Spread::Huge;
        s.columns.push_back(c);
    }
    // One table in twenty is empty; the others have up to 40 rows, or up to 200 in three cases out
    // of ten.
    const int rows = rnd.chance(5) ? 0 : 1 + rnd.below(rnd.chance(30) ? 200 : 40);
    for (int r = 0; r < rows; ++r) {
        std::vector<QVariant> row;
        for (const Column &c : s.columns)
            row.push_back(randomValue(rnd, c));
        s.rows.push_back(std::move(row));
    }
    // The draw comes before the test of rows, so an empty table uses it up too; the test keeps
    // below() from dividing by zero.
    if (rnd.chance(5) && rows > 0)
        s.abortAt = 1 + rnd.below(rows);
    // The abort is thrown from the row event, so a scenario with an abort must watch its rows.
    s.watchRows = s.abortAt > 0 || rnd.chance(50);
    if (limits.comparableLive)
        makeComparableLive(s);
    return s;
}

void defineCube(TUniCube &cube, const Scenario &s, std::uint32_t seed, const Limits &limits)
{
    // A generator of its own leaves the caller's untouched. The cube must come without dimensions,
    // because k below serves as the index of the field just added.
    Random rnd { std::mt19937(seed) };
    std::vector<int> order;
    for (int i = 0; i < s.dimensionColumns; ++i)
        order.push_back(i);
    // Taking columns from a shuffled list lets a dimension use any column, but no column twice.
    std::shuffle(order.begin(), order.end(), rnd.engine);
    const int dims = rnd.chance(10) ? 0 : 1 + rnd.below(s.dimensionColumns);
    for (int k = 0; k < dims; ++k) {
        auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
        // Now and then a dimension that names no column.
        d->SetCubeFieldName(rnd.chance(3) ? u"Nope"_s : u"D%1"_s.arg(order[size_t(k)]));
        d->SetActive(rnd.chance(85));
        d->SetShow(rnd.chance(80));
        d->SetOpenActive(rnd.chance(90));
        d->SetSubTotal(rnd.chance(70));
        d->SetOrderOption(rnd.chance(30) ? ooDescending : ooAscending);
        if (k > 0 && rnd.chance(25))
            d->SetSortBy(cube.Dimensions()->GetCubeField(k - 1)->CubeFieldName());
        QStringList filters;
        static const QStringList filterTexts
            = { u"a"_s, u"b"_s, u"1"_s, u"0"_s, u"1,5"_s, u"True"_s, u""_s, u"A"_s, u"\u00e9"_s, u"ab"_s };
        // Gives one to three filters, since the loop also runs at zero. They may repeat, or match
        // no value of the column.
        if (rnd.chance(40))
            for (int f = rnd.below(3); f >= 0; --f)
                filters << rnd.pick(filterTexts);
        d->SavedFilters().SetTexts(filters);
        // Saved values that no drawn value equals, two of them differing only in case.
        if (rnd.chance(30))
            d->SavedValues().SetTexts({ u"old"_s, u"Old"_s, u"x"_s });
    }
    const int summaryColumns = int(s.columns.size()) - s.dimensionColumns;
    for (int i = 0; i < summaryColumns; ++i) {
        // A column left out here can still be named by a formula.
        if (rnd.chance(10))
            continue;
        auto *f = static_cast<TSummaryField *>(cube.Summaries()->Add());
        f->SetCubeFieldName(rnd.chance(2) ? u"Gone"_s : u"S%1"_s.arg(i));
        f->SetActive(rnd.chance(85));
        f->SetSummary(rnd.chance(80));
        // The cast relies on the enumerators running from 0 without gaps up to summaryTypeCount.
        f->SetSummaryType(TSummaryType(rnd.below(summaryTypeCount)));
        f->SetDecimals(qint16(rnd.below(3)));
        if (rnd.chance(35))
            f->SetExpression(rnd.pick(formulaPool));
    }
    cube.SetShowSummaries(rnd.chance(70));
    static const QStringList labels
        = { u""_s, u"Σύνολο"_s, u"Total of"_s, u"a very long label for a column"_s };
    cube.SetTotalString(rnd.pick(labels));
    cube.SetFinalTotalString(rnd.pick(labels));
    cube.SetBuildMode(rnd.chance(40) ? bmFull : bmNormal);
    if (limits.comparableLive)
        makeComparableLive(cube);
}

std::vector<SourceColumn> scenarioColumns(const Scenario &s)
{
    std::vector<SourceColumn> columns;
    for (const Column &c : s.columns)
        columns.push_back(c.column);
    return columns;
}

std::unique_ptr<TMemTable> scenarioTable(const Scenario &s)
{
    return makeTable(scenarioColumns(s), s.rows);
}

RandomCube nextRandomCube(Random &rnd, bool abortable)
{
    RandomCube cube;
    // Each cube takes one number from the run's generator, however many it draws itself, so one
    // cube's size does not disturb the next.
    cube.seed = rnd.engine();
    Random local { std::mt19937(cube.seed) };
    cube.scenario = randomScenario(local);
    // Cleared after the drawing, so the rest is the same with or without aborts. The rows stay
    // watched if the abort had asked for it.
    if (!abortable)
        cube.scenario.abortAt = 0;
    // Drawn after the scenario, so it depends on how many numbers the scenario used.
    cube.definitionSeed = local.engine();
    cube.source = scenarioTable(cube.scenario);
    return cube;
}

} // namespace cubetest
