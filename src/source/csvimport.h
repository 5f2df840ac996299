#pragma once

#include "platform/table/memtable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>

// Loads CSV text (RFC 4180, UTF-8, a header row of column names) into table,
// which is recreated with the given columns and left open. The header must
// name the columns in order. An empty field is null; numbers use "." as
// decimal point; booleans are true/false (or 1/0); dates, times and
// date/times are ISO 8601 (YYYY-MM-DD, HH:MM[:SS[.zzz]], date "T" or " " time).
// Blank lines are skipped. Big files are read by several threads at once
// (ZYR_THREADS, see parallelParts); the table and any error come out the same. A value that does not fit its
// column throws EZyrError naming fileName, the line and the column; table is then left closed.
void importCsv(
    const QString &fileName, const QByteArray &bytes, const QList<TFieldDef> &columns, TMemTable &table);

// Big files are read by several threads, each a segment of whole records of
// at least this many bytes (0: the default, a megabyte). Tests make segments
// small so that small files take the paths of big ones.
void setMinimumCsvSegmentBytes(std::size_t bytes);

// The columns of CSV text without a definition: the header's names, each
// column an integer (ftInteger, or ftLargeint beyond 32 bits), float, date,
// date-time or boolean column when every non-empty value parses as one in
// the formats above (whole numbers before booleans, so 0/1 columns are
// numbers), else text of size 0. Throws EZyrError as importCsv for a file
// that does not tokenize or whose records differ in their field count.
QList<TFieldDef> inferCsvColumns(const QString &fileName, const QByteArray &bytes);
