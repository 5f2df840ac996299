/*
 * Decides which columns of a data source become a cube's dimensions and summaries, and sets the
 * cube up accordingly. A choice list comes either from the column types alone or from two optional
 * name lists, whose gaps the type rule fills. That list is then applied to the cube, replacing its
 * fields and setting its total captions. Text column sizing reads both the cube's dimensions and
 * its total caption, so it belongs after the choices are applied. Columns are matched by
 * fieldNameKey wherever a choice is looked up.
 */
#include "source/newcube.h"

#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/text/textcompare.h"
#include "source/rowsource.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

// A type missing from this list counts as not numeric, so inferredChoices makes its column a
// dimension.
bool isNumericColumn(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

QList<TColumnChoice> inferredChoices(const QList<TFieldDef> &columns)
{
    QList<TColumnChoice> choices;
    for (const TFieldDef &def : columns) {
        TColumnChoice choice;
        choice.column = def.name;
        choice.caption = def.name;
        choice.use = isNumericColumn(def.dataType) ? cuSummary : cuDimension;
        choices << choice;
    }
    return choices;
}

namespace {

// Ignores case; on an unknown word it returns false and leaves *type untouched.
bool summaryTypeOfWord(const QString &word, TSummaryType *type)
{
    static const QHash<QString, TSummaryType> words = {
        { QStringLiteral("sum"), stSummary },
        { QStringLiteral("avg"), stAverage },
        { QStringLiteral("max"), stMaximum },
        { QStringLiteral("min"), stMinimum },
        { QStringLiteral("avgsum"), stAverageSummary },
    };
    const auto found = words.constFind(word.toLower());
    if (found == words.constEnd())
        return false;
    *type = found.value();
    return true;
}

} // namespace

// A null list means "infer this kind", while an empty list means "none of this kind". With text
// City and numeric Price and Qty, no dimension list and the summaries "Price:avg", the result is
// City as a dimension and Price averaged; Qty is dropped because summaries were listed.
QList<TColumnChoice> listedChoices(
    const QList<TFieldDef> &columns, const QStringList *dimensions, const QStringList *summaries)
{
    // When two columns share a key, the later index replaces the earlier.
    QHash<QString, int> byName;
    for (int c = 0; c < columns.size(); ++c)
        byName.insert(fieldNameKey(columns[c].name), c);
    // Shared by both lists, so a column can be taken once in total, not once as a dimension and
    // again as a summary.
    QHash<int, QString> named; // column -> the option that named it
    QList<TColumnChoice> chosen;
    const auto take = [&](const QString &entry, const QString &option, TColumnUse use) {
        QString name = entry.trimmed();
        TSummaryType type = stSummary;
        // Only the last colon splits off the kind: "a:b:max" is column "a:b" with max. A summary
        // column with a colon in its name therefore needs its kind written out. For dimensions the
        // colon stays part of the name.
        if (use == cuSummary && name.contains(QLatin1Char(':'))) {
            const QString word = name.section(QLatin1Char(':'), -1).trimmed();
            if (!summaryTypeOfWord(word, &type))
                throw EUsageError(QStringLiteral("%1: \"%2\" is no summary kind (sum, avg, max, min, avgsum)")
                                      .arg(option, word));
            name = name.section(QLatin1Char(':'), 0, -2).trimmed();
        }
        const auto found = byName.constFind(fieldNameKey(name));
        if (name.isEmpty() || found == byName.constEnd())
            throw EUsageError(QStringLiteral("%1: \"%2\" names no column of the data").arg(option, name));
        if (named.contains(found.value()))
            throw EUsageError(QStringLiteral("%1: the column \"%2\" is named by %3 already")
                                  .arg(option, name, named.value(found.value())));
        named.insert(found.value(), option);
        // Takes the spelling from the data, not the one typed in the option.
        chosen << TColumnChoice { columns[found.value()].name, use, type, columns[found.value()].name };
    };
    if (dimensions)
        for (const QString &entry : *dimensions)
            take(entry, QStringLiteral("--dimensions"), cuDimension);
    if (summaries)
        for (const QString &entry : *summaries)
            take(entry, QStringLiteral("--summaries"), cuSummary);
    // A list left out: the inferred fields of its kind that are still free.
    QList<TColumnChoice> choices;
    for (const TColumnChoice &choice : inferredChoices(columns)) {
        const int c = byName.value(fieldNameKey(choice.column));
        if (named.contains(c))
            continue;
        if ((choice.use == cuDimension && !dimensions) || (choice.use == cuSummary && !summaries))
            choices << choice;
    }
    // Listed fields first in their lists' order, then the inferred ones.
    QList<TColumnChoice> result;
    for (const TColumnUse use : { cuDimension, cuSummary }) {
        for (const TColumnChoice &choice : std::as_const(chosen))
            if (choice.use == use)
                result << choice;
        for (const TColumnChoice &choice : std::as_const(choices))
            if (choice.use == use)
                result << choice;
    }
    return result;
}

void applyChoices(const QList<TColumnChoice> &choices, const QList<TFieldDef> &columns, TUniCube &cube)
{
    QHash<QString, TFieldType> types;
    for (const TFieldDef &def : columns)
        types.insert(fieldNameKey(def.name), def.dataType);
    cube.Dimensions()->Clear();
    cube.Summaries()->Clear();
    for (const TColumnChoice &choice : choices) {
        // Skipped before the name lookup, so an unused choice may name an unknown column without
        // an error.
        if (choice.use == cuUnused)
            continue;
        const auto type = types.constFind(fieldNameKey(choice.column));
        // The old fields are already cleared here, so a throw leaves the cube with just the fields
        // added so far.
        if (type == types.constEnd())
            throw EZyrError(QStringLiteral("\"%1\" names no column of the data").arg(choice.column));
        TCubeField *field = choice.use == cuDimension ? cube.Dimensions()->Add() : cube.Summaries()->Add();
        field->SetCubeFieldName(choice.column);
        field->SetCubeFieldDisplay(choice.caption.isEmpty() ? choice.column : choice.caption);
        field->SetDataType(type.value());
        if (auto *summary = dynamic_cast<TSummaryField *>(field)) {
            summary->SetSummaryType(choice.summaryType);
            // Fractions show with two decimals; whole numbers without.
            if (type.value() == ftFloat)
                summary->SetDecimals(2);
        }
    }
    // Checked after the loop to catch both an empty list and one where every choice is unused.
    if (cube.Dimensions()->Count() + cube.Summaries()->Count() == 0)
        throw EZyrError(
            QStringLiteral("no column is made a dimension or a summary; a cube needs at least one"));
    cube.SetShowSummaries(true);
    cube.SetTotalString(QCoreApplication::translate("TNewCube", "Σύνολο"));
    cube.SetFinalTotalString(QCoreApplication::translate("TNewCube", "Γενικό σύνολο"));
}

QList<TFieldDef> sizeTextColumns(const TUniCube &cube, TMemTable &table)
{
    const QList<int> longest = longestTexts(table);
    // Room for the total caption plus one character: "Σύνολο" has 6, so a longest text of 20 gives
    // size 27.
    const int extra = int(cube.TotalString().size()) + 1;
    for (int c = 0; c < table.fieldCount(); ++c) {
        if (table.column(c).kind() != TColumnKind::String)
            continue;
        int size = longest[c] + extra;
        // Dimension columns get at least 255, so 27 becomes 255, while 307 stays.
        if (cube.FindDimension(table.column(c).name()))
            size = std::max(size, 255);
        table.setFieldSize(c, size);
    }
    return table.fieldDefs();
}
