#pragma once

#include "cube/unicube.h"
#include "platform/table/memtable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

namespace cubedoc {

// A small sales cube: dimensions Region, City, Year, Month (SortBy MonthNo),
// Product and MonthNo (Show false); summaries Amount and Qty; a dozen rows.
void fillSalesCube(TUniCube &cube, TMemTable &source);

// Writes it as a cube file, after tweak had its say on the definition.
QString writeSalesCube(const QString &path, const std::function<void(TUniCube &)> &tweak = {});

// CubeFieldName of every dimension in collection order.
QStringList dimensionOrder(const TUniCube &cube);

} // namespace cubedoc

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
