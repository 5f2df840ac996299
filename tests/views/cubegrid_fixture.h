#pragma once

#include "cube/unicube.h"
#include "platform/table/memtable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

#include <memory>
#include <vector>

namespace cubegridtest {

// A small sales cube: source columns Region, City, Month, MonthNo, Amount,
// Qty; dimensions Region, City, Month (SortBy MonthNo) and MonthNo (Show
// false); summaries Amount and Qty. The cube counts its builds.
struct SalesCube {
    SalesCube();
    ~SalesCube();

    // Gives the source to the cube, which builds.
    void attach();

    std::unique_ptr<TMemTable> source;
    std::unique_ptr<TUniCube> cube;
    int builds = 0;
};

TDimensionField *addDimension(TUniCube &cube, const QString &name, const QString &display, bool show = true,
    const QString &sortBy = QString());
TSummaryField *addSummary(TUniCube &cube, const QString &name, const QString &display);

// CubeFieldName of every dimension in collection order.
QStringList dimensionOrder(const TUniCube &cube);
// Field names of the result table's columns.
QStringList resultColumns(const TUniCube &cube);

} // namespace cubegridtest

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
