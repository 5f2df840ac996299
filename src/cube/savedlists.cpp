#include "cube/savedlists.h"

#include "cube/cubebuilderkeys.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "platform/table/tableformat.h"
#include "platform/text/textcompare.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

void normalize(TCubeStringList &list, TFieldType type)
{
    QStringList texts = list.Texts();
    bool changed = false;
    for (QString &text : texts) {
        const QString normal = tablevalues::normalizedStampText(type, text);
        changed |= normal != text;
        text = normal;
    }
    // Through SetTexts: a sorted list orders the new texts and keeps the
    // first of any that became equal.
    if (changed)
        list.SetTexts(texts);
}

} // namespace

void normalizeSavedDateTexts(TUniCube &cube, const TMemTable &source)
{
    const TCubeFields &dimensions = *cube.Dimensions();
    for (int i = 0; i < dimensions.Count(); ++i) {
        TDimensionField *d = dimensions.Dimension(i);
        const TMemField *field
            = d->CubeFieldName().isEmpty() ? nullptr : source.findField(d->CubeFieldName());
        if (!field)
            continue;
        const TFieldType type = field->dataType();
        if (type != ftDate && type != ftDateTime && type != ftTimeStamp)
            continue;
        normalize(d->SavedValues(), type);
        normalize(d->SavedFilters(), type);
    }
}

namespace {

// The result column the build makes of a dimension's source column: texts
// stay as they are, anything else becomes text.
TFieldDef resultDefinition(const TFieldDef &source)
{
    TMemTable result;
    if (isStringType(source.dataType))
        result.addField(source.name, source.dataType, source.size);
    else
        result.addField(source.name, ftString, 255);
    result.createDataSet();
    return result.column(0).definition();
}

// The texts a full build with only `wanted` shown meets, in the order it
// meets them. Its working order is by the sort ids of the dimensions that
// take part (wanted and its partner, in the cube's order), then by row; a
// value is met first at the smallest (key, row) of its rows. So one scan
// finds that place for each value, and no row order is made.
QStringList valuesInBuildOrder(const TMemTable &source, int wantedColumn, bool wantedDescending,
    int partnerColumn, bool partnerDescending, bool partnerFirst)
{
    TDimensionIds wanted(source.column(wantedColumn),
        resultDefinition(source.column(wantedColumn).definition()), wantedDescending);
    std::unique_ptr<TDimensionIds> partner;
    if (partnerColumn >= 0)
        partner = std::make_unique<TDimensionIds>(source.column(partnerColumn),
            resultDefinition(source.column(partnerColumn).definition()), partnerDescending);
    const quint32 count = wanted.equalityCount();
    std::vector<quint32> order;
    if (!partner && wanted.sortIdsAreExact()) {
        // Keys are the values' own ids: they are met in id order.
        const std::vector<quint8> used = wanted.usedIds();
        for (quint32 id = 0; id < count; ++id)
            if (used[id])
                order.push_back(id);
    } else {
        constexpr quint64 unseen = ~quint64(0);
        std::vector<quint64> firstKey(count, unseen);
        std::vector<quint32> firstRow(count, 0);
        constexpr int chunk = 4096;
        std::vector<quint32> rows(chunk);
        std::vector<quint64> keys(chunk);
        const int rowCount = source.rowCount();
        const TDimensionIds *first = partner && partnerFirst ? partner.get() : &wanted;
        const TDimensionIds *second = !partner ? nullptr : partnerFirst ? &wanted : partner.get();
        for (int start = 0; start < rowCount; start += chunk) {
            const int n = std::min(chunk, rowCount - start);
            for (int i = 0; i < n; ++i)
                rows[size_t(i)] = quint32(start + i);
            std::fill(keys.begin(), keys.begin() + n, 0);
            first->appendKeys(keys.data(), n, rows.data());
            if (second)
                second->appendKeys(keys.data(), n, rows.data());
            for (int i = 0; i < n; ++i) {
                const quint32 id = wanted.equalityId(start + i);
                // Rows come in order: the first row of the smallest key stays.
                if (firstKey[id] == unseen || keys[size_t(i)] < firstKey[id]) {
                    firstKey[id] = keys[size_t(i)];
                    firstRow[id] = quint32(start + i);
                }
            }
        }
        for (quint32 id = 0; id < count; ++id)
            if (firstKey[id] != unseen)
                order.push_back(id);
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            return firstKey[a] != firstKey[b] ? firstKey[a] < firstKey[b] : firstRow[a] < firstRow[b];
        });
    }
    QStringList result;
    result.reserve(qsizetype(order.size()));
    for (quint32 id : order)
        result << wanted.text(id);
    return result;
}

} // namespace

void fillMissingSavedValues(TUniCube &cube, TMemTable &source)
{
    const TCubeFields &dimensions = *cube.Dimensions();
    bool missing = false;
    for (int i = 0; i < dimensions.Count(); ++i) {
        const TDimensionField *d = dimensions.Dimension(i);
        missing |= d->SavedValues().IsEmpty() && !d->CubeFieldName().isEmpty()
            && source.fieldIndex(d->CubeFieldName()) >= 0;
    }
    // A build of a closed table collects nothing.
    if (!missing || !source.active())
        return;
    // A build fails on two dimensions of one column, whichever is shown.
    QSet<QString> columns;
    for (int i = 0; i < dimensions.Count(); ++i) {
        const QString &name = dimensions.Dimension(i)->CubeFieldName();
        const int column = name.isEmpty() ? -1 : source.fieldIndex(name);
        if (column < 0)
            continue;
        const QString &sourceName = source.column(column).name();
        const QString key = fieldNameKey(sourceName);
        if (columns.contains(key))
            throw EZyrError(QStringLiteral("Duplicate field name '%1'").arg(sourceName));
        columns.insert(key);
    }
    for (int i = 0; i < dimensions.Count(); ++i) {
        TDimensionField *wanted = dimensions.Dimension(i);
        if (!wanted->SavedValues().IsEmpty() || wanted->CubeFieldName().isEmpty())
            continue;
        const int wantedColumn = source.fieldIndex(wanted->CubeFieldName());
        if (wantedColumn < 0)
            continue;
        // The sort partner, hidden, orders the values when it is a dimension
        // of the source; where it stands among the dimensions decides which
        // of the two orders first.
        int partnerColumn = -1;
        bool partnerDescending = false, partnerFirst = false;
        const QString &partner = wanted->SortBy();
        for (int k = 0; k < dimensions.Count() && !partner.isEmpty(); ++k) {
            const TDimensionField *d = dimensions.Dimension(k);
            if (k == i || !sameCubeFieldName(d->CubeFieldName(), partner))
                continue;
            const int column = source.fieldIndex(d->CubeFieldName());
            if (column < 0)
                continue;
            partnerColumn = column;
            partnerDescending = d->OrderOption() == ooDescending;
            partnerFirst = k < i;
        }
        // The build's own steps: the list starts empty; an unsorted one
        // (a dimension with a partner) keeps the first of equal texts.
        TCubeStringList list;
        list.SetSorted(partner.isEmpty());
        QStringList texts = valuesInBuildOrder(source, wantedColumn, wanted->OrderOption() == ooDescending,
            partnerColumn, partnerDescending, partnerFirst);
        if (!list.Sorted())
            texts = list.WithoutDuplicates(texts);
        list.SetTexts(texts);
        wanted->SavedValues().SetTexts(list.Texts());
    }
}
