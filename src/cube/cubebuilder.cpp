#include "cube/cubebuilder.h"

#include "cube/cubebuildshape.h"
#include "cube/cubedrill.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/parallel.h"
#include "platform/table/tablevalues.h"
#include "platform/text/textcompare.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace Qt::StringLiterals;

void TUniCube::BuildCube()
{
    // A listener of buildProgress may run the event loop; nothing it does
    // may start a second build of the same cube in the middle of this one.
    if (m_building)
        throw EZyrError(u"The cube is being built; try again when the build is over"_s);
    TCubeBuilder(*this).run();
}

void TCubeBuilder::Rows::append(qint8 rowType, qint32 source, quint32 drillAt)
{
    drillBegin.push_back(drillAt);
    drillEnd.push_back(drillAt);
    cells.resize(cells.size() + size_t(levels), nullCell);
    values.resize(values.size() + size_t(summaries), 0.0);
    largeValues.resize(largeValues.size() + size_t(large), 0);
    sourceRow.push_back(source);
    type.push_back(rowType);
}

TCubeBuilder::TCubeBuilder(TUniCube &cube)
    : m_cube(cube)
    , m_mode(cube.m_buildMode)
{
}

TCubeBuilder::~TCubeBuilder() = default;

void TCubeBuilder::run()
{
    m_source = m_cube.m_source;
    m_result = m_cube.m_result.get();
    m_cube.m_drillIndex.reset();
    m_cube.m_lastBuildShape.reset();
    if (!m_source || !m_source->active()) {
        m_result->close();
        return;
    }
    // A feed's rows are groups, not source rows: there is nothing to drill into.
    m_keepDrill = m_cube.m_keepsDrillIndex && !m_cube.m_feed;
    emit m_cube.aboutToBuild();
    m_cube.m_building = true;
    try {
        if (m_cube.OnBeforeBuilding)
            m_cube.OnBeforeBuilding(&m_cube);
    } catch (...) {
        m_cube.m_building = false;
        emit m_cube.buildFailed();
        throw;
    }
    if (TCubeFeed *feed = m_cube.m_feed) {
        // The feed's query runs before anything changes: when it fails the
        // cube keeps its last result.
        try {
            m_source = feed->groupedRows(m_cube);
            if (!m_source || !m_source->active())
                throw EZyrError(u"The cube's rows could not be read"_s);
            m_weightColumn = feed->weightColumn();
        } catch (...) {
            m_cube.m_building = false;
            emit m_cube.buildFailed();
            throw;
        }
    }
    // The definition as this build reads it, kept with a result it completes.
    auto shape = std::make_unique<TCubeBuildShape>(buildShapeOf(m_cube));
    m_showSummaries = m_cube.m_showSummaries;
    m_result->disableControls();
    try {
        defineTables();
        prepare();
        if (m_mode == bmFull) {
            // A full build collects the value lists of the shown dimensions
            // anew. The filters, and the lists of the dimensions not shown,
            // are the user's choices and stay.
            for (Level &level : m_levels)
                level.field->SavedValues().Clear();
            m_collecting = true;
        }
        orderRows();
        pass();
    } catch (...) {
        cleanUp();
        emit m_cube.buildFailed();
        throw;
    }
    cleanUp();
    shape->resultRows = m_result->active() ? m_result->rowCount() : -1;
    shape->watchSource();
    m_cube.m_lastBuildShape = std::move(shape);
    if (m_cube.OnGridLayout)
        m_cube.OnGridLayout(nullptr);
    emit m_cube.built();
    // Called through a copy: a handler may replace itself.
    if (const TUniCube::TNotifyEvent afterBuilding = m_cube.OnAfterBuilding)
        afterBuilding(&m_cube);
}

void TCubeBuilder::cleanUp()
{
    // The work is over: the notifications that follow may build again.
    m_cube.m_building = false;
    // Rows built so far stay in the result, also after a failure.
    finishPending();
    writeRows();
    if (m_keepDrill && m_result->active()) {
        // The ranges of the rows written, also after a failure.
        auto index = std::make_unique<TCubeDrillIndex>();
        index->m_rows = std::move(m_drillRows);
        index->m_rowCount = m_drillCount;
        index->m_begin = std::move(m_out.drillBegin);
        index->m_end = std::move(m_out.drillEnd);
        m_cube.m_drillIndex = std::move(index);
    }
    storeSavedValues();
    m_cube.m_buildMode = bmNormal;
    m_order.release();
    if (m_result->active())
        m_result->first();
    m_result->enableControls();
}

// ---- Tables

namespace {

bool isTextDimensionType(TFieldType type)
{
    return isStringType(type);
}

} // namespace

void TCubeBuilder::defineTables()
{
    m_result->close();
    m_cube.m_firstDimensionField = nullptr;

    // The working table's columns: the cube's columns of the source. It is
    // never made, but it fails where making it would.
    // Name keys in a set: one look-up per field, not a scan.
    QSet<QString> working;
    auto addWorking = [&](const QString &name) {
        const int column = name.isEmpty() ? -1 : m_source->fieldIndex(name);
        if (column < 0)
            return;
        const QString &sourceName = m_source->column(column).name();
        const QString folded = fieldNameKey(sourceName);
        if (working.contains(folded))
            throw EZyrError(u"Duplicate field name '%1'"_s.arg(sourceName));
        working.insert(folded);
    };
    const TCubeFields &dimensions = *m_cube.Dimensions();
    const TCubeFields &summaries = *m_cube.Summaries();
    for (int i = 0; i < dimensions.Count(); ++i)
        addWorking(dimensions.GetCubeField(i)->CubeFieldName());
    for (int i = 0; i < summaries.Count(); ++i)
        addWorking(summaries.GetCubeField(i)->CubeFieldName());
    if (working.isEmpty())
        throw EZyrError(u"No fields defined.  Cannot create dataset"_s);
    for (int i = 0; i < dimensions.Count(); ++i) {
        const TDimensionField *d = dimensions.Dimension(i);
        if (m_cube.takesPart(d)
            && (d->CubeFieldName().isEmpty() || m_source->fieldIndex(d->CubeFieldName()) < 0))
            throw EZyrError(u"Field '%1' not found"_s.arg(d->CubeFieldName()));
    }

    // The result table. Every dimension that is not text becomes text, so
    // that subtotal labels fit in its column.
    m_result->clearFields();
    for (int i = 0; i < dimensions.Count(); ++i) {
        const QString &name = dimensions.GetCubeField(i)->CubeFieldName();
        const int column = name.isEmpty() ? -1 : m_source->fieldIndex(name);
        if (column < 0)
            continue;
        const TFieldDef &def = m_source->column(column).definition();
        if (isTextDimensionType(def.dataType))
            m_result->addField(def.name, def.dataType, def.size);
        else
            m_result->addField(def.name, ftString, 255);
    }
    for (int i = 0; i < summaries.Count(); ++i) {
        const QString &name = summaries.GetCubeField(i)->CubeFieldName();
        const int column = name.isEmpty() ? -1 : m_source->fieldIndex(name);
        if (column < 0)
            continue;
        const TFieldDef &def = m_source->column(column).definition();
        m_result->addField(def.name, def.dataType, def.size);
    }
    m_result->addField(u"UniInternalSummaryType"_s, ftSmallint);
    m_result->createDataSet();
}

void TCubeBuilder::prepare()
{
    const TCubeFields &dimensions = *m_cube.Dimensions();
    const TCubeFields &summaries = *m_cube.Summaries();

    // The index: the dimensions that take part, in order.
    for (int i = 0; i < dimensions.Count(); ++i) {
        TDimensionField *d = dimensions.Dimension(i);
        if (!m_cube.takesPart(d))
            continue;
        const int sourceColumn = m_source->fieldIndex(d->CubeFieldName());
        const int resultColumn = m_result->fieldIndex(d->CubeFieldName());
        m_indexIds.push_back(std::make_unique<TDimensionIds>(m_source->column(sourceColumn),
            m_result->column(resultColumn).definition(), d->OrderOption() == ooDescending));
        if (!d->Show())
            continue;
        Level level;
        level.field = d;
        level.ids = m_indexIds.back().get();
        level.resultColumn = resultColumn;
        level.subTotal = d->SubTotal();
        m_levels.push_back(std::move(level));
    }
    if (!m_levels.empty())
        m_cube.m_firstDimensionField = m_result->field(m_levels.front().resultColumn);

    // Dimensions that only filter: rows their SavedFilters hold go, whatever
    // the grouping.
    for (int i = 0; i < dimensions.Count(); ++i) {
        TDimensionField *d = dimensions.Dimension(i);
        if (!d->filterOnly() || !d->Active() || !d->OpenActive() || d->SavedFilters().IsEmpty())
            continue;
        const int sourceColumn = m_source->fieldIndex(d->CubeFieldName());
        const int resultColumn = m_result->fieldIndex(d->CubeFieldName());
        if (sourceColumn < 0 || resultColumn < 0)
            throw EZyrError(u"Field '%1' not found"_s.arg(d->CubeFieldName()));
        m_filterIds.push_back(std::make_unique<TDimensionIds>(m_source->column(sourceColumn),
            m_result->column(resultColumn).definition(), d->OrderOption() == ooDescending));
        Level filter;
        filter.field = d;
        filter.ids = m_filterIds.back().get();
        filter.resultColumn = resultColumn;
        m_filters.push_back(std::move(filter));
    }

    QStringList names;
    for (int i = 0; i < summaries.Count(); ++i) {
        TSummaryField *f = summaries.Summary(i);
        if (!f->Active())
            continue;
        Summary s;
        s.field = f;
        s.resultColumn = f->CubeFieldName().isEmpty() ? -1 : m_result->fieldIndex(f->CubeFieldName());
        if (s.resultColumn < 0)
            throw EZyrError(u"Field '%1' not found"_s.arg(f->CubeFieldName()));
        s.sourceColumn = m_source->fieldIndex(f->CubeFieldName());
        s.type = f->SummaryType();
        s.flag = f->Summary();
        s.calculated = s.flag && !f->Expression().isEmpty();
        s.def = m_result->column(s.resultColumn).definition();
        s.kind = m_result->column(s.resultColumn).kind();
        qint64 lo = 0, hi = 0;
        tablevalues::integerRange(s.def.dataType, &lo, &hi);
        // As doubles, only as far as the table takes a double as a whole number.
        s.low = std::max(double(lo), -tablevalues::wholeNumberLimit);
        s.high = std::min(double(hi), tablevalues::wholeNumberLimit);
        if (m_cube.m_feed && m_weightColumn >= 0) {
            s.maxColumn = m_cube.m_feed->maximumColumn(s.sourceColumn);
            s.minColumn = m_cube.m_feed->minimumColumn(s.sourceColumn);
        }
        if (holdsLargeInts(m_source->column(s.sourceColumn))) {
            s.large = int(m_large.size());
            m_large.push_back(m_summaries.size());
        }
        names << f->CubeFieldName();
        m_summaries.push_back(std::move(s));
    }
    for (int i = 0; i < summaries.Count(); ++i) {
        const TSummaryField *f = summaries.Summary(i);
        const int column = f->CubeFieldName().isEmpty() ? -1 : m_result->fieldIndex(f->CubeFieldName());
        if (column < 0)
            continue;
        const TColumnKind kind = m_result->column(column).kind();
        if (kind == TColumnKind::Integer || kind == TColumnKind::Real)
            m_result->field(column)->setDisplayFormat(f->DisplayFormat());
    }

    // Each formula is parsed once; one that does not parse fails the build
    // when a row first needs it.
    for (Summary &s : m_summaries) {
        if (!s.calculated)
            continue;
        s.calc = std::make_unique<TCalcExpress>();
        try {
            s.calc->SetVariables(names);
            s.calc->SetFormula(s.field->Expression());
            s.formulaValid = true;
        } catch (const ECalcSyntaxError &) {
            s.formulaValid = false;
        }
    }
    // A merged row is evaluated after every merge into it. When no formula
    // reads the value of a calculated summary, only the last evaluation of
    // a row can be seen, so it is the only one made.
    m_lazyEvaluation = true;
    for (const Summary &s : m_summaries) {
        if (!s.calculated)
            continue;
        if (!s.formulaValid)
            m_lazyEvaluation = false;
        for (size_t r = 0; r < m_summaries.size(); ++r)
            if (m_summaries[r].calculated && s.formulaValid && s.calc->ReferencesVariable(int(r)))
                m_lazyEvaluation = false;
    }

    const size_t n = m_levels.size(), m = m_summaries.size();
    m_out.levels = int(n);
    m_out.summaries = int(m);
    m_rowIds.assign(n, 0);
    m_cleared.assign(n, 0);
    m_current.assign(m, 0.0);
    m_variables.assign(m, 0.0L);
    m_levelTotals.assign(n > 1 ? (n - 1) * m : 0, 0.0);
    m_totals.assign(m, 0.0);
    const size_t large = m_large.size();
    m_out.large = int(large);
    m_currentLarge.assign(large, 0);
    m_largeLevelTotals.assign(n > 1 ? (n - 1) * large : 0, 0);
    m_largeTotals.assign(large, 0);
    m_levelWeights.assign(n > 1 ? n - 1 : 0, 0);
    m_totalWeight = 0;
    m_latch = true;
    m_groupBegin.assign(n > 1 ? n - 1 : 0, 0);

    const auto findExclusions = [](Level &level) {
        const quint32 count = level.ids->equalityCount();
        level.excluded.assign(count, 0);
        // Texts only of values some row holds: a wide range of numbers
        // has far more ids than values.
        const std::vector<quint8> used = count > 4096 ? level.ids->usedIds() : std::vector<quint8>(count, 1);
        for (quint32 id = 0; id < count; ++id) {
            if (used[id] && level.field->SavedFilters().Contains(level.ids->text(id))) {
                level.excluded[id] = 1;
                level.hasExclusions = true;
            }
        }
    };
    for (Level &level : m_levels) {
        if (m_mode == bmFull)
            level.seen.assign(level.ids->equalityCount(), 0);
        if (!level.field->SavedFilters().IsEmpty())
            findExclusions(level);
    }
    for (Level &filter : m_filters)
        findExclusions(filter);
}

bool TCubeBuilder::excludedRow(int row) const
{
    for (const std::vector<Level> *levels : { &m_levels, &m_filters })
        for (const Level &level : *levels)
            if (level.hasExclusions && level.excluded[level.ids->equalityId(row)])
                return true;
    return false;
}

// ---- Order

void TCubeBuilder::orderRows()
{
    const int total = m_source->rowCount();

    // Rows the saved filters exclude can go before sorting when nobody
    // counts positions in the working table.
    std::vector<quint32> rows;
    bool anyExclusions = false;
    for (const std::vector<Level> *levels : { &m_levels, &m_filters })
        for (const Level &level : *levels)
            anyExclusions |= level.hasExclusions;
    // A full build collects the texts of excluded rows too, so they stay in
    // the working order.
    m_prefiltered = anyExclusions && !m_cube.OnBuilding && m_mode != bmFull;
    m_checkExclusions = anyExclusions && !m_prefiltered;
    if (m_prefiltered) {
        rows.reserve(size_t(total));
        for (int row = 0; row < total; ++row)
            if (!excludedRow(row))
                rows.push_back(quint32(row));
    }

    std::vector<const TDimensionIds *> dims;
    for (const auto &ids : m_indexIds)
        dims.push_back(ids.get());
    std::vector<const TMemColumn *> numbers;
    for (Summary &s : m_summaries) {
        const TMemColumn &column = m_source->column(s.sourceColumn);
        // Only where its merged sums cannot fail: a real number's cell takes
        // any sum, while other kinds are checked or converted.
        s.unread = s.calculated && m_lazyEvaluation && s.kind == TColumnKind::Real && s.large < 0;
        numbers.push_back(column.kind() == TColumnKind::String || s.unread ? nullptr : &column);
        m_hasTextSummaries |= column.kind() == TColumnKind::String;
    }
    // Every row of the order is processed but the ones a filter skips in
    // the pass; when none can be skipped, the order puts the rows there.
    if (m_keepDrill)
        m_drillRows.allocate(m_prefiltered ? rows.size() : size_t(total));
    m_drillCount = 0;
    quint32 *placed = m_keepDrill && !m_checkExclusions ? m_drillRows.data() : nullptr;
    m_order.build(dims, numbers, std::move(rows), m_prefiltered, total, placed);
    m_drillPlaced = placed && m_order.placesRows();

    // Where each level's id sits in the keys.
    m_fastRuns = m_order.sameKeyMeansSameDimensions();
    // Grouped rows accumulate their extremes and counts, which the bulk
    // merge does not read.
    m_bulkRuns = !m_cube.OnBuilding && m_lazyEvaluation && !m_hasTextSummaries && m_weightColumn < 0;
    for (const Summary &s : m_summaries)
        m_bulkRuns &= s.kind == TColumnKind::Real || s.kind == TColumnKind::Integer;
    for (Level &level : m_levels) {
        const size_t d = size_t(std::find(dims.begin(), dims.end(), level.ids) - dims.begin());
        level.inKey = d < m_order.keyDims() && level.ids->sortIdsAreExact();
        m_fastRuns &= level.inKey;
        if (!level.inKey)
            continue;
        level.shift = m_order.shift(d);
        level.mask = level.ids->bits() == 64 ? ~quint64(0) : (quint64(1) << level.ids->bits()) - 1;
    }
    m_bulkRuns &= m_fastRuns;
}

// ---- Numbers of summary cells

double TCubeBuilder::sourceNumber(const Summary &s, int row) const
{
    const TMemColumn &column = m_source->column(s.sourceColumn);
    if (column.kind() != TColumnKind::String || column.isNull(row))
        return columnNumber(column, row);
    // As a text cell reads as a number: blank is 0, anything else must parse.
    const QString &text = column.string(row);
    double d = 0;
    if (text.trimmed().isEmpty())
        return 0.0;
    if (!tablevalues::parseReal(text, &d))
        throw EZyrError(u"'%1' is not a valid floating point value"_s.arg(text));
    return d;
}

double TCubeBuilder::writeNumber(const Summary &s, double w) const
{
    switch (s.kind) {
    case TColumnKind::Real:
        return w;
    case TColumnKind::Integer: {
        const double d = std::nearbyint(w);
        if (d >= s.low && d <= s.high)
            return d;
        // Let the table word its own error.
        tablevalues::convertForColumn(s.def, s.kind, w);
        return d;
    }
    case TColumnKind::Boolean:
        return w != 0 ? 1.0 : 0.0;
    case TColumnKind::DateTime:
        return tablevalues::stampToSerial(tablevalues::convertForColumn(s.def, s.kind, w).toLongLong());
    case TColumnKind::String: {
        const QString text = tablevalues::convertForColumn(s.def, s.kind, w).toString();
        double d = 0;
        if (text.trimmed().isEmpty())
            return 0.0;
        if (!tablevalues::parseReal(text, &d))
            throw EZyrError(u"'%1' is not a valid floating point value"_s.arg(text));
        return d;
    }
    }
    return w;
}

// ---- Writing the result

void TCubeBuilder::writeRows()
{
    const int count = m_out.count();
    if (!m_result->active() || count == 0)
        return;
    const int first = m_result->beginBulk(count);
    const size_t n = size_t(m_out.levels), m = size_t(m_out.summaries);
    // Each column is written on its own: a big result's columns go to the
    // threads, the level columns (texts: the most work) first. Each thread
    // takes the next column left.
    const size_t columns = n + m + 1;
    const int parts
        = size_t(count) >= minimumPartRows() ? int(std::min<size_t>(size_t(parallelParts()), columns)) : 1;
    std::atomic<size_t> next = 0;
    runParallel(parts, [&](int) {
        for (size_t c = next++; c < columns; c = next++) {
            if (c < n)
                writeLevelColumn(c, first, count);
            else if (c < n + m)
                writeSummaryColumn(c - n, first, count);
            else
                writeTypeColumn(first, count);
        }
    });
    m_result->endBulk();
}

void TCubeBuilder::writeLevelColumn(size_t j, int first, int count)
{
    const size_t n = size_t(m_out.levels);
    Level &level = m_levels[j];
    const int column = level.resultColumn;
    std::vector<qint64> codes(level.ids->equalityCount(), -1);
    std::vector<qint64> labelCodes(size_t(m_out.labels.size()), -1);
    const bool distinct = level.ids->textsAreDistinctViews();
    if (!distinct)
        m_result->reserveStrings(column, int(std::min<size_t>(codes.size(), size_t(count))));
    // The labels (totals' captions, a few or one per group) first.
    QHash<QStringView, quint32> labelsUsed;
    std::vector<bool> labelLengths; // true for the length of some label
    for (int r = 0; r < count; ++r) {
        const qint32 cell = m_out.cells[size_t(r) * n + j];
        if (cell >= -1)
            continue;
        qint64 &code = labelCodes[size_t(-2 - cell)];
        if (code < 0) {
            code = m_result->stringCode(column, m_out.labels[-2 - cell]);
            const QString &label = m_out.labels[-2 - cell];
            labelsUsed.insert(label, quint32(code));
            if (size_t(label.size()) >= labelLengths.size())
                labelLengths.resize(size_t(label.size()) + 1, false);
            labelLengths[size_t(label.size())] = true;
        }
    }
    if (distinct) {
        // The values' texts are the source's distinct texts: the ones met,
        // in the order of their first rows, are added at once without
        // looking each up, but for the empty text and texts equal to a label.
        std::vector<quint32> met;
        for (int r = 0; r < count; ++r) {
            const qint32 cell = m_out.cells[size_t(r) * n + j];
            if (cell < 0 || level.ids->isNull(quint32(cell)) || codes[size_t(cell)] != -1)
                continue;
            codes[size_t(cell)] = -2;
            met.push_back(quint32(cell));
        }
        if (!met.empty()) {
            const TStringDictionary &texts = level.ids->column().dictionary();
            const int parts = met.size() >= minimumPartRows() ? parallelParts() : 1;
            std::vector<quint32> sourceCodes(met.size());
            for (size_t k = 0; k < met.size(); ++k)
                sourceCodes[k] = level.ids->textCode(met[k]);
            // Texts met in collation order lie anywhere in the source's
            // block: each is asked for from memory some texts ahead. Only a
            // text as long as some label is read and looked up.
            std::vector<qint64> known(met.size(), -1);
            runParallel(parts, [&](int p) {
                const auto [begin, end] = partRange(met.size(), p, parts);
                for (size_t k = begin; k < end; ++k) {
                    if (k + 16 < end)
                        texts.prefetch(sourceCodes[k + 16]);
                    const QStringView text = texts.view(sourceCodes[k]);
                    if (text.isEmpty()) {
                        known[k] = 0; // the dictionary's own empty text
                        continue;
                    }
                    if (size_t(text.size()) >= labelLengths.size() || !labelLengths[size_t(text.size())])
                        continue;
                    if (const auto label = labelsUsed.constFind(text); label != labelsUsed.cend())
                        known[k] = label.value();
                }
            });
            std::vector<quint32> fresh, freshCodes;
            fresh.reserve(met.size());
            freshCodes.reserve(met.size());
            for (size_t k = 0; k < met.size(); ++k) {
                if (known[k] >= 0) {
                    codes[met[k]] = known[k];
                } else {
                    fresh.push_back(met[k]);
                    freshCodes.push_back(sourceCodes[k]);
                }
            }
            const quint32 firstCode
                = m_result->appendStringsFrom(column, texts, freshCodes.data(), qsizetype(fresh.size()));
            for (size_t i = 0; i < fresh.size(); ++i)
                codes[fresh[i]] = firstCode + quint32(i);
        }
    }
    for (int r = 0; r < count; ++r) {
        const qint32 cell = m_out.cells[size_t(r) * n + j];
        if (cell == Rows::nullCell)
            continue;
        if (cell < -1) {
            m_result->setStringCode(column, first + r, quint32(labelCodes[size_t(-2 - cell)]));
            continue;
        }
        if (level.ids->isNull(quint32(cell)))
            continue;
        qint64 &code = codes[size_t(cell)];
        if (code < 0)
            code = m_result->stringCode(column, level.ids->text(quint32(cell)));
        m_result->setStringCode(column, first + r, quint32(code));
    }
}

void TCubeBuilder::writeSummaryColumn(size_t k, int first, int count)
{
    const size_t m = size_t(m_out.summaries);
    const Summary &s = m_summaries[k];
    const int column = s.resultColumn;
    const TMemColumn &source = m_source->column(s.sourceColumn);
    QHash<quint32, quint32> codes;
    for (int r = 0; r < count; ++r) {
        const int row = first + r;
        const qint32 sourceRow = m_out.sourceRow[size_t(r)];
        if (sourceRow >= 0) {
            // A detail row keeps the source's cell as it is.
            if (source.isNull(sourceRow))
                continue;
            switch (source.kind()) {
            case TColumnKind::Real:
                m_result->setReal(column, row, source.real(sourceRow));
                break;
            case TColumnKind::Integer:
                m_result->setInteger(column, row, source.integer(sourceRow));
                break;
            case TColumnKind::Boolean:
                m_result->setBoolean(column, row, source.integer(sourceRow) != 0);
                break;
            case TColumnKind::DateTime:
                m_result->setDateTime(column, row, source.dateTime(sourceRow));
                break;
            case TColumnKind::String: {
                const quint32 code = source.stringCode(sourceRow);
                auto it = codes.find(code);
                if (it == codes.end())
                    it = codes.insert(code, m_result->stringCode(column, source.string(sourceRow)));
                m_result->setStringCode(column, row, it.value());
                break;
            }
            }
            continue;
        }
        const qint8 type = m_out.type[size_t(r)];
        if ((type == 1 || type == 2) && !s.flag)
            continue; // an unflagged summary stays empty in total rows
        if (s.large >= 0) {
            m_result->setInteger(column, row, largeCells(r)[s.large]);
            continue;
        }
        const double w = m_out.values[size_t(r) * m + k];
        switch (s.kind) {
        case TColumnKind::Real:
            m_result->setReal(column, row, w);
            break;
        case TColumnKind::Integer:
            m_result->setInteger(column, row, qint64(std::nearbyint(w)));
            break;
        case TColumnKind::Boolean:
            m_result->setBoolean(column, row, w != 0);
            break;
        default:
            m_result->setCell(column, row, w);
            break;
        }
    }
}

void TCubeBuilder::writeTypeColumn(int first, int count)
{
    const int typeColumn = m_result->fieldCount() - 1;
    for (int r = 0; r < count; ++r) {
        const qint8 type = m_out.type[size_t(r)];
        if (type >= 0)
            m_result->setInteger(typeColumn, first + r, type);
    }
}

// ---- Saved values

void TCubeBuilder::storeSavedValues()
{
    if (!m_collecting)
        return;
    for (Level &level : m_levels) {
        TCubeStringList &list = level.field->SavedValues();
        QStringList texts;
        texts.reserve(qsizetype(level.seenOrder.size()) + list.Count());
        texts << list.Texts();
        for (quint32 id : level.seenOrder)
            texts << level.ids->text(id);
        // A text the list holds already (without regard to case) is not
        // added again; the first one met stays. A sorted list does that
        // itself; an unsorted one keeps the order met.
        if (!list.Sorted())
            texts = list.WithoutDuplicates(texts);
        list.SetTexts(texts);
    }
}
