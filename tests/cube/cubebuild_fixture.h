#pragma once

#include "platform/table/memtable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TUniCube;

namespace cubetest {

struct SourceColumn {
    QString name;
    TFieldType type = ftString;
    int size = 0;
};

// An open table with these columns and rows (a null QVariant is a null cell).
std::unique_ptr<TMemTable> makeTable(
    const std::vector<SourceColumn> &columns, const std::vector<std::vector<QVariant>> &rows);

// A cell as text: null as "<null>", numbers with "." and the shortest text
// that reads back the same double, everything else as the column's text.
QString cellText(const TMemTable &table, int column, int row);
// The rows of some columns ("" names: all), cells joined by " | ".
QStringList rowTexts(const TMemTable &table, const QStringList &columns = {});

// Empty when the two tables hold the same columns (name, type, size,
// display format) and the same cells in the same order; otherwise the
// first difference.
QString compareTables(const TMemTable &expected, const TMemTable &actual);

// The build written straight from the description of the build pass, row
// by row with the table's cursor and a real working table; deliberately
// plain and slow. Reads the definitions, ShowSummaries, the labels and the
// BuildMode of `cube`, which must have no DecisionDataset; fills `result`;
// changes the cube's saved lists and BuildMode and calls its events as a
// build does. *firstDimension receives the name of the first shown
// dimension's result column (empty when none).
void referenceBuild(TUniCube &cube, TMemTable *source, TMemTable &result, QString *firstDimension);

} // namespace cubetest
