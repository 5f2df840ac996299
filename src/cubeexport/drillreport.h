#pragma once

#include "cube/cubedrill.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class QByteArray;
class TBrowserReport;
class TMemTable;
class TUniCube;

// The source rows behind a result row, as the drill-down shows and writes
// them.
class TDrillReport
{
    Q_DECLARE_TR_FUNCTIONS(TDrillReport)
public:
    // An open table of the rows, with the source's columns: only the rows
    // gathered are copied, never the whole source.
    static std::unique_ptr<TMemTable> table(const TCubeDrillRows &rows);
    // A browser report of one level over that table: a column for every
    // source column, titled with its field's caption in the cube (its name
    // for a column the cube does not use) and as wide as the field; a
    // summary's column sums in the footer with the summary's decimals.
    static void makeReport(
        TBrowserReport &report, const TUniCube &cube, const TCubeDrillRows &rows, const QString &title);
    // CSV in the form make-cube reads (RFC 4180, UTF-8, a header of the
    // source's column names, "." in numbers, ISO 8601 dates, null empty).
    static QByteArray csv(const TCubeDrillRows &rows);
    // "Πηγή" and the row's values: the drill window's title.
    static QString windowTitle(const TUniCube &cube, int resultRow);
};
