/*
 * Turns a source table into the rows of a cube's grid: detail rows, subtotals for the levels that
 * ask for them, and a grand total. referenceBuild picks the dimensions and summaries that take
 * part, defines the columns of both tables, fills the parallel lists of Pass and starts its walk.
 * The walk depends on the sort order, because it finds groups, repeated values and rows to merge
 * only by comparing a row with the one before it. Each kept row feeds the accumulators of every
 * level, and a change in the next kept row, or the end, turns them into total rows. Formulas are
 * evaluated only on merged rows and total rows.
 */
#include "cubebuild_fixture.h"

#include "cube/calcexpress.h"
#include "cube/largeintsum.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/tablevalues.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// A literal build: a working table that copies the source and sorts it by
// its index, one cursor walk, and the result table edited row by row. No
// ids, no keys, no buffering: each step does what the description says.

namespace cubetest {

namespace {

bool isNumericOrDate(TFieldType type)
{
    return isNumericType(type) || isDateTimeType(type);
}

// True before the first kept row and after a row whose value was null or an empty text. The walk
// then takes the next value as new, so such values are neither blanked as repeats nor merged.
bool isEmptyPrevious(const QVariant &previous)
{
    return previous.isNull() || (previous.typeId() == QMetaType::QString && previous.toString().isEmpty());
}

// Values of one working column: texts case-sensitively, the rest by value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // One text is enough to compare both sides as text; a double on either side compares both as
    // doubles, so an integer 2 equals 2.0.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return a == b;
}

// Adds one row's value to a running total. For the average, maximum and minimum an accumulator of
// 0 counts as still empty and the value replaces it; otherwise a minimum over 5 and 7 would stay 0
// instead of becoming 5. The average is a running halving that depends on row order: 10, 20, 30
// gives 10, then 15, then 22.5.
double combine(TSummaryType type, double accumulator, double value)
{
    switch (type) {
    case stSummary:
    case stAverageSummary:
        return accumulator + value;
    case stAverage:
        return accumulator == 0 ? value : (accumulator + value) / 2;
    case stMaximum:
        return accumulator == 0 ? value : std::max(accumulator, value);
    case stMinimum:
        return accumulator == 0 ? value : std::min(accumulator, value);
    }
    return 0;
}

// Summaries of 64-bit integer columns add up exactly, in 128 bits, and
// must fit in 64 bits where they go into a cell; their average stays the
// double halving above.
using Wide = __int128;

// Both kinds of average land in the plain addition here. For stAverage that sum goes unused, since
// wideTotal takes the double accumulator instead.
Wide combineWide(TSummaryType type, Wide accumulator, qint64 value)
{
    if (type == stMaximum)
        return accumulator == 0 ? value : std::max<Wide>(accumulator, value);
    if (type == stMinimum)
        return accumulator == 0 ? value : std::min<Wide>(accumulator, value);
    return accumulator + value;
}

// The first value above the range of qint64. Range checks are half-open against it: -2^63 still
// fits, 2^63 does not.
constexpr long double twoTo63 = 9223372036854775808.0L;

// Never returns, so callers can narrow to 64 bits right after their check. The exception leaves
// through the catch in referenceBuild, which restores the controls before passing it on.
[[noreturn]] void overflow(const TSummaryField *s)
{
    throwProblem(largeSumOverflow(s->CubeFieldName()));
}

// The state of one walk. Lists about dimensions share the index j, outermost level first, and
// lists about summaries share the index r, so they must be filled in the same order. The cube and
// both tables are only referenced and must outlive the walk.
struct Pass {
    Pass(TUniCube &c, TMemTable &r, TMemTable &w)
        : cube(c)
        , result(r)
        , working(w)
    {
    }
    TUniCube &cube;
    TMemTable &result;
    TMemTable &working;
    TCalcExpress calc;
    QList<TMemField *> resultDims, workDims, resultSums, workSums;
    std::vector<TDimensionField *> levelFields;
    std::vector<TSummaryField *> summaryFields;
    TMemField *typeField = nullptr;
    // One value per summary, in the order of the names given to calc. They are set by a merge or a
    // total row and by nothing else, so they stay as they are while plain detail rows pass.
    std::vector<long double> variables;
    std::vector<std::vector<double>> levelAcc;
    std::vector<double> totals;
    std::vector<bool> flags;
    std::vector<QVariant> previous;
    std::vector<double> current;
    // Per summary: whether it sums 64-bit integers, and their exact values.
    std::vector<bool> wide;
    std::vector<qint64> currentWide;
    std::vector<std::vector<Wide>> levelWide;
    std::vector<Wide> totalsWide;
    // True while no kept row has been accumulated since the last subtotals. It stops a second set
    // of subtotals when several levels change at once, or when the first row was dropped by a
    // filter.
    bool latch = true;

    // Both counts come from the result field lists, so those lists must be filled before any
    // per-level or per-summary vector is sized.
    size_t n() const { return resultDims.size(); }
    // A formula counts only for a summary that also takes part in totals; without that flag its
    // merged cells are treated as ordinary sums.
    bool calculated(size_t r) const { return flags[r] && !summaryFields[r]->Expression().isEmpty(); }
    size_t m() const { return resultSums.size(); }

    // Formats through the result column, so a value still in the working table gives the text that
    // the grid would show, which is what the saved filters and values hold.
    QString levelText(size_t j, const QVariant &value) const
    {
        return resultDims[qsizetype(j)]->column().displayTextOf(value);
    }

    // Dimensions that only filter: the dimension, its result column (for
    // the text of a value) and its working column.
    struct FilterOnly {
        TDimensionField *field;
        TMemField *result;
        TMemField *work;
    };
    std::vector<FilterOnly> filterOnly;

    bool filteredOut() const
    {
        for (const FilterOnly &f : filterOnly)
            if (f.field->SavedFilters().Contains(f.result->column().displayTextOf(f.work->asVariant())))
                return true;
        return false;
    }

    bool workingRowExcluded() const
    {
        for (size_t j = 0; j < n(); ++j)
            if (levelFields[j]->SavedFilters().Contains(levelText(j, workDims[qsizetype(j)]->asVariant())))
                return true;
        return filteredOut();
    }

    // Tells whether the working table's current row, already the next one to be shown, leaves the
    // group of the last kept row at level p. A null always does, so two null rows in succession
    // each close their own group. After an empty value a number or date of 0, or an empty text,
    // does not count as a change.
    bool differs(size_t p) const
    {
        const QVariant value = workDims[qsizetype(p)]->asVariant();
        if (value.isNull())
            return true;
        if (isEmptyPrevious(previous[p])) {
            const TFieldType type = workDims[qsizetype(p)]->dataType();
            if (isNumericOrDate(type))
                return workDims[qsizetype(p)]->asFloat() != 0;
            if (isStringType(type))
                return !value.toString().isEmpty();
            return true;
        }
        return !sameValue(value, previous[p]);
    }

    // Feeds the current row into every level and the grand total at once. Without dimensions or
    // summaries it returns early and the latch stays set, so no subtotals are written.
    void accumulate()
    {
        if (n() == 0 || m() == 0)
            return;
        for (size_t j = 0; j < n(); ++j)
            for (size_t r = 0; r < m(); ++r) {
                // The double accumulators run for 64-bit columns too, because stAverage reads them
                // there.
                levelAcc[j][r] = combine(summaryFields[r]->SummaryType(), levelAcc[j][r], current[r]);
                levelWide[j][r]
                    = combineWide(summaryFields[r]->SummaryType(), levelWide[j][r], currentWide[r]);
            }
        for (size_t r = 0; r < m(); ++r) {
            totals[r] = combine(summaryFields[r]->SummaryType(), totals[r], current[r]);
            totalsWide[r] = combineWide(summaryFields[r]->SummaryType(), totalsWide[r], currentWide[r]);
        }
        latch = false;
    }

    // The cell of a 64-bit integer summary in a total row.
    qint64 wideTotal(size_t r, double accumulator, Wide exact) const
    {
        // An average is clamped instead of failing: the largest qint64 becomes 2^63 as a double,
        // so even an average of values in range can land just outside it.
        if (summaryFields[r]->SummaryType() == stAverage) {
            const long double rounded = std::nearbyint(static_cast<long double>(accumulator));
            if (rounded >= twoTo63)
                return std::numeric_limits<qint64>::max();
            if (rounded < -twoTo63)
                return std::numeric_limits<qint64>::min();
            return qint64(rounded);
        }
        // Only the final value has to fit. A sum may leave the 64-bit range on the way and come
        // back, as with 9223372036854775807 + 1 - 1.
        if (exact > std::numeric_limits<qint64>::max() || exact < std::numeric_limits<qint64>::min())
            overflow(summaryFields[r]);
        return qint64(exact);
    }

    // Writes a total row's summary cells and variables; the cells of 64-bit
    // integers are all worked out before the row is made.
    void writeTotals(const std::vector<double> &acc, const std::vector<Wide> &exact, const QString &label,
        TMemField *labelField, int type)
    {
        // An overflow must throw before the append below, or a half-filled total row would be left
        // in the result.
        std::vector<qint64> wideCells(m());
        for (size_t r = 0; r < m(); ++r)
            if (flags[r] && wide[r])
                wideCells[r] = wideTotal(r, acc[r], exact[r]);
        result.last();
        result.append();
        labelField->setAsString(label);
        for (size_t r = 0; r < m(); ++r) {
            if (!flags[r])
                continue;
            if (wide[r]) {
                resultSums[qsizetype(r)]->setAsInteger(wideCells[r]);
                // A formula gets the average before rounding: an accumulator of 22.5 reaches it as
                // 22.5, while the cell holds 22 under the default rounding to even.
                variables[r] = summaryFields[r]->SummaryType() == stAverage
                    ? static_cast<long double>(acc[r])
                    : static_cast<long double>(wideCells[r]);
            } else {
                resultSums[qsizetype(r)]->setAsFloat(acc[r]);
                variables[r] = acc[r];
            }
        }
        typeField->setAsInteger(type);
        result.post();
        evaluateRow();
    }

    // Overwrites the cells of calculated summaries in the current row. Formulas read the sums in
    // variables, and results are not written back there, so one formula does not see the outcome
    // of another. An EZyrError from Evaluate makes the cell 0; one from SetFormula is outside the
    // try blocks and ends the build.
    void evaluateRow()
    {
        for (size_t r = 0; r < m(); ++r) {
            if (!flags[r] || summaryFields[r]->Expression().isEmpty())
                continue;
            result.edit();
            calc.SetFormula(summaryFields[r]->Expression());
            TMemField *cell = resultSums[qsizetype(r)];
            if (wide[r]) {
                long double rounded = 0;
                try {
                    rounded = std::nearbyint(calc.Evaluate(variables));
                } catch (const EZyrError &) {
                }
                // A NaN fails both comparisons and so gives 0, like a value out of range or an
                // evaluation that threw.
                cell->setAsInteger(rounded >= -twoTo63 && rounded < twoTo63 ? qint64(rounded) : 0);
                result.post();
                continue;
            }
            try {
                // Evaluation runs in long double, so a finite result such as 1e309 can still turn
                // infinite here; throwing sends it to the same 0 as a failed formula.
                const double value = double(calc.Evaluate(variables));
                if (!std::isfinite(value))
                    throw EZyrError(u"not a double"_s);
                cell->setAsFloat(value);
            } catch (const EZyrError &) {
                cell->setAsFloat(0);
            }
            result.post();
        }
    }

    // Closes level b and all levels inside it. The recursion comes first, so the innermost
    // subtotal is written first and outer ones follow. The innermost dimension has none: with
    // three dimensions b goes no further than 1.
    void emitSubtotals(size_t b)
    {
        if (latch)
            return;
        if (b + 2 < n())
            emitSubtotals(b + 1);
        if (levelFields[b]->SubTotal()) {
            // The group's value is still in previous, because that is replaced only when the next
            // row is processed.
            const QString previousText = previous[b].isNull()
                ? QString()
                : tablevalues::convertForColumn(
                    resultDims[qsizetype(b)]->column().definition(), TColumnKind::String, previous[b])
                      .toString();
            writeTotals(levelAcc[b], levelWide[b], u"%1 %2"_s.arg(cube.TotalString(), previousText),
                resultDims[qsizetype(b)], 1);
            // A stAverageSummary accumulator carries on into the next group, so groups that sum to
            // 10 and 5 show 10 and 15. The others start again from 0.
            for (size_t r = 0; r < m(); ++r)
                if (summaryFields[r]->SummaryType() != stAverageSummary) {
                    levelAcc[b][r] = 0;
                    levelWide[b][r] = 0;
                }
        }
        latch = true;
    }

    void emitGrandTotal() { writeTotals(totals, totalsWide, cube.FinalTotalString(), resultDims[0], 2); }

    void run()
    {
        const bool full = cube.BuildMode() == bmFull;
        working.first();
        while (!working.eof()) {
            // Called only for rows that reach the top of the loop; rows skipped by the inner loop
            // below are not reported, so the record numbers can jump.
            if (cube.OnBuilding)
                cube.OnBuilding(&cube, working.recNo());
            result.last();
            result.append();
            typeField->setAsInteger(0);
            // Every level's text is listed by a full build, also of a row a
            // filter drops; then the filters drop it.
            bool cancelled = false;
            for (size_t j = 0; j < n() && (full || !cancelled); ++j) {
                resultDims[qsizetype(j)]->setAsVariant(workDims[qsizetype(j)]->asVariant());
                const QString text = resultDims[qsizetype(j)]->displayText();
                TDimensionField *d = levelFields[j];
                if (full && !d->SavedValues().Contains(text))
                    d->SavedValues().Add(text);
                if (d->SavedFilters().Contains(text))
                    cancelled = true;
            }
            cancelled |= filteredOut();
            if (cancelled)
                result.cancel();
            if (!cancelled) {
                for (size_t r = 0; r < m(); ++r)
                    resultSums[qsizetype(r)]->setAsVariant(workSums[qsizetype(r)]->asVariant());
                result.post();

                // Counts the levels whose value repeats the row before. A repeat is blanked only
                // while all levels outside it repeat too, which is what equal == j tests. After
                // (2001, A), the row (2001, B) shows a blank year, but (2002, A) keeps its A since
                // the year changed.
                size_t equal = 0;
                for (size_t j = 0; j < n(); ++j) {
                    const QVariant value = workDims[qsizetype(j)]->asVariant();
                    const QVariant stored = value.isNull() ? QVariant(QString(u""_s)) : value;
                    if (isEmptyPrevious(previous[j])) {
                        previous[j] = stored;
                    } else if (value.isNull() || !sameValue(value, previous[j])) {
                        previous[j] = stored;
                    } else {
                        if (result.state() != dsEdit)
                            result.edit();
                        if (equal == j)
                            resultDims[qsizetype(j)]->setNull();
                        ++equal;
                    }
                }
                // Read now, because the row may be deleted just below and its cells go with it.
                for (size_t r = 0; r < m(); ++r) {
                    current[r] = resultSums[qsizetype(r)]->asFloat();
                    currentWide[r] = wide[r] ? resultSums[qsizetype(r)]->asLargeInt() : 0;
                }
                if (cube.ShowSummaries())
                    accumulate();
                // Every dimension repeats, so the row is folded into the one before. That one is a
                // detail row: had any outer level changed, subtotals would stand between, but then
                // not all levels would repeat. Merging adds whatever the summary type is; the type
                // matters only in total rows.
                if (equal == n()) {
                    result.deleteRecord();
                    result.edit();
                    // A sum of 64-bit integers that does not fit fails
                    // before the row changes; but a calculated summary's
                    // sum goes only to its formula, which overwrites the
                    // cell, and may be any size.
                    for (size_t r = 0; r < m(); ++r) {
                        if (!wide[r] || calculated(r))
                            continue;
                        // Added in 128 bits, since a 64-bit addition of 9223372036854775807 and 1
                        // would overflow before it could be tested.
                        const Wide sum = Wide(currentWide[r]) + resultSums[qsizetype(r)]->asLargeInt();
                        if (sum > std::numeric_limits<qint64>::max()
                            || sum < std::numeric_limits<qint64>::min())
                            overflow(summaryFields[r]);
                    }
                    for (size_t r = 0; r < m(); ++r) {
                        TMemField *cell = resultSums[qsizetype(r)];
                        if (wide[r] && calculated(r)) {
                            // The formula gets the true sum as a long double. The cell is added in
                            // unsigned arithmetic, which wraps, where signed overflow would be
                            // undefined; evaluateRow then replaces it.
                            const qint64 before = cell->asLargeInt();
                            variables[r] = static_cast<long double>(currentWide[r]) + before;
                            cell->setAsInteger(qint64(quint64(currentWide[r]) + quint64(before)));
                            continue;
                        }
                        if (wide[r]) {
                            // The loop above has already shown that this sum fits in 64 bits.
                            cell->setAsInteger(currentWide[r] + cell->asLargeInt());
                            variables[r] = cell->asLargeInt();
                            continue;
                        }
                        cell->setAsFloat(current[r] + cell->asFloat());
                        variables[r] = cell->asFloat();
                    }
                    result.post();
                    evaluateRow();
                }
                // Posts a row that was opened only to blank its repeated values.
                if (result.state() == dsEdit || result.state() == dsInsert)
                    result.post();
            }

            working.next();
            // Excluded rows are passed before the group test, so that the test sees the next row
            // to be shown. When only excluded rows remain, the end is reached here and the last
            // kept row still closes its groups.
            while (!working.eof() && workingRowExcluded()) {
                // A full build lists the texts of the rows it drops too.
                if (full)
                    for (size_t j = 0; j < n(); ++j) {
                        const QString text = levelText(j, workDims[qsizetype(j)]->asVariant());
                        if (!levelFields[j]->SavedValues().Contains(text))
                            levelFields[j]->SavedValues().Add(text);
                    }
                working.next();
            }

            if (cube.ShowSummaries() && n() > 0) {
                // Starts at the outermost level: the first one that changed also closes every
                // level inside it, and the latch then turns the later calls into no-ops.
                for (size_t p = 0; p + 1 < n(); ++p)
                    if (working.eof() || differs(p))
                        emitSubtotals(p);
                // No rows in the result means that the filters dropped everything, and then there
                // is no grand total either.
                if (working.eof() && result.recordCount() > 0)
                    emitGrandTotal();
            }
        }
    }
};

} // namespace

// Rebuilds result from source and reports the name of the first shown dimension. A null or
// inactive source only closes the result: no callback runs and the build mode stays as it was.
void referenceBuild(TUniCube &cube, TMemTable *source, TMemTable &result, QString *firstDimension)
{
    if (!source || !source->active()) {
        result.close();
        return;
    }
    if (cube.OnBeforeBuilding)
        cube.OnBeforeBuilding(&cube);
    result.disableControls();
    TMemTable working;
    // Runs after success and failure alike. It also sets the mode back to normal, so a full build
    // has to be requested each time.
    auto cleanUp = [&] {
        cube.SetBuildMode(bmNormal);
        if (result.active())
            result.first();
        result.enableControls();
    };
    try {
        const TCubeFields &dims = *cube.Dimensions();
        const TCubeFields &sums = *cube.Summaries();
        result.close();
        firstDimension->clear();

        QString indexFields, descFields;
        for (int i = 0; i < dims.Count(); ++i) {
            const TDimensionField *d = dims.Dimension(i);
            if (!d->Active() || !d->OpenActive() || d->filterOnly())
                continue;
            // A hidden sort key takes part only while a dimension that sorts
            // by it does.
            if (!d->Show()) {
                bool named = false, namedByActive = false;
                for (int k = 0; k < dims.Count(); ++k) {
                    const TDimensionField *other = dims.Dimension(k);
                    if (other != d && other->SortBy().compare(d->CubeFieldName(), Qt::CaseInsensitive) == 0
                        && !other->SortBy().isEmpty()) {
                        named = true;
                        namedByActive |= other->Active() && other->OpenActive();
                    }
                }
                if (named && !namedByActive)
                    continue;
            }
            if (d->CubeFieldName().isEmpty())
                throw EZyrError(u"Field '' not found"_s);
            indexFields += d->CubeFieldName() + u';';
            if (d->OrderOption() == ooDescending)
                descFields += d->CubeFieldName() + u';';
        }
        // This order puts rows with equal dimensions next to each other, without which the walk
        // would neither merge them nor keep a group together.
        working.setIndex(u"First_index"_s, indexFields, descFields);
        working.clearFields();
        for (int i = 0; i < dims.Count(); ++i) {
            const QString &name = dims.GetCubeField(i)->CubeFieldName();
            if (const TMemField *f = name.isEmpty() ? nullptr : source->findField(name)) {
                if (f->dataType() == ftMemo)
                    working.addField(f->fieldName(), ftString, 255);
                else
                    working.addField(f->fieldName(), f->dataType(), f->size());
            }
        }
        for (int i = 0; i < sums.Count(); ++i) {
            const QString &name = sums.GetCubeField(i)->CubeFieldName();
            if (const TMemField *f = name.isEmpty() ? nullptr : source->findField(name))
                working.addField(f->fieldName(), f->dataType(), f->size());
        }
        working.createDataSet();
        result.clearFields();
        for (int i = 0; i < dims.Count(); ++i) {
            const QString &name = dims.GetCubeField(i)->CubeFieldName();
            if (const TMemField *f = name.isEmpty() ? nullptr : source->findField(name)) {
                // Dimensions that are not text become text columns, because total rows write their
                // label, such as "Total 2001", into the dimension's own column.
                if (isStringType(f->dataType()))
                    result.addField(f->fieldName(), f->dataType(), f->size());
                else
                    result.addField(f->fieldName(), ftString, 255);
            }
        }
        for (int i = 0; i < sums.Count(); ++i) {
            const QString &name = sums.GetCubeField(i)->CubeFieldName();
            if (const TMemField *f = name.isEmpty() ? nullptr : source->findField(name))
                result.addField(f->fieldName(), f->dataType(), f->size());
        }
        // Marks the kind of row: 0 for detail, 1 for a subtotal, 2 for the grand total.
        result.addField(u"UniInternalSummaryType"_s, ftSmallint);
        result.createDataSet();

        // The source is a table of plain columns: the working table takes its packet.
        working.setData(source->data());

        Pass pass(cube, result, working);
        QString shown, summaryNames;
        QStringList variableNames;
        for (int i = 0; i < dims.Count(); ++i) {
            TDimensionField *d = dims.Dimension(i);
            // The name list and levelFields grow in the same loop, which keeps levelFields[j]
            // matched to resultDims[j] and workDims[j].
            if (d->Active() && d->Show() && d->OpenActive() && !d->filterOnly()) {
                shown += d->CubeFieldName() + u';';
                pass.levelFields.push_back(d);
            }
        }
        for (int i = 0; i < dims.Count(); ++i) {
            TDimensionField *d = dims.Dimension(i);
            if (d->filterOnly() && d->Active() && d->OpenActive())
                pass.filterOnly.push_back(
                    { d, result.fieldByName(d->CubeFieldName()), working.fieldByName(d->CubeFieldName()) });
        }
        for (int i = 0; i < sums.Count(); ++i) {
            TSummaryField *s = sums.Summary(i);
            if (s->Active()) {
                summaryNames += (summaryNames.isEmpty() ? u""_s : u";"_s) + s->CubeFieldName();
                variableNames << s->CubeFieldName();
                pass.summaryFields.push_back(s);
            }
        }
        pass.resultDims = result.fieldList(shown);
        pass.workDims = working.fieldList(shown);
        if (!pass.resultDims.isEmpty())
            *firstDimension = pass.resultDims.front()->fieldName();
        for (TSummaryField *s : pass.summaryFields)
            if (s->CubeFieldName().isEmpty())
                throw EZyrError(u"Field '' not found"_s);
        pass.resultSums = result.fieldList(summaryNames);
        pass.workSums = working.fieldList(summaryNames);
        // Goes over all summaries, active or not, so it looks the columns up by name instead of
        // using resultSums.
        for (int i = 0; i < sums.Count(); ++i) {
            const QString &name = sums.GetCubeField(i)->CubeFieldName();
            TMemField *f = name.isEmpty() ? nullptr : result.findField(name);
            if (f && (f->columnKind() == TColumnKind::Integer || f->columnKind() == TColumnKind::Real))
                f->setDisplayFormat(sums.Summary(i)->DisplayFormat());
        }
        pass.typeField = result.fieldByName(u"UniInternalSummaryType"_s);
        pass.variables.assign(pass.m(), 0);
        pass.calc.SetVariables(variableNames);
        pass.levelAcc.assign(pass.n(), std::vector<double>(pass.m(), 0.0));
        pass.totals.assign(pass.m(), 0.0);
        for (TSummaryField *s : pass.summaryFields)
            pass.flags.push_back(s->Summary());
        for (TMemField *f : pass.resultSums)
            pass.wide.push_back(f->dataType() == ftLargeint);
        pass.currentWide.assign(pass.m(), 0);
        pass.levelWide.assign(pass.n(), std::vector<Wide>(pass.m(), 0));
        pass.totalsWide.assign(pass.m(), 0);
        // Null at every level, so the first kept row counts as new throughout.
        pass.previous.assign(pass.n(), QVariant());
        pass.current.assign(pass.m(), 0.0);

        // A full build lists the shown dimensions' values anew; filters stay.
        if (cube.BuildMode() == bmFull) {
            for (TDimensionField *d : pass.levelFields)
                d->SavedValues().Clear();
        }
        pass.run();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    // Reached only on success: after a failure the exception has already left, and neither
    // callback runs.
    if (cube.OnGridLayout)
        cube.OnGridLayout(nullptr);
    if (cube.OnAfterBuilding)
        cube.OnAfterBuilding(&cube);
}

} // namespace cubetest
