#pragma once

#include "browser/model/browserwriter.h"

#include <QVariant>

#include <memory>
#include <vector>

namespace browsertest {

struct Column {
    QString name;
    TFieldType type;
    int size = 0;
};

// An open table with the given columns and rows (bulk-written; null QVariants are nulls).
std::unique_ptr<TMemTable> makeTable(
    const std::vector<Column> &columns, const std::vector<std::vector<QVariant>> &rows);

TBrowserColumnRecord record(
    const QString &caption, int field, quint8 summary = 0, quint8 decimals = 0, qint16 width = 100);

// A small three-level report: 3 regions (LID 1..3; region 3 has no
// customers), 4 customers (MID region, LID customer), 6 invoices (MID customer).
struct ThreeLevels {
    std::unique_ptr<TMemTable> regions, customers, invoices;
    QList<TBrowserLevelSource> levels() const;
    QByteArray bytes() const;
};
ThreeLevels threeLevels();

// Offsets of each pair's pieces in the bytes of a file: the data length, the
// data block, the column length and the column block, per level.
struct PairOffsets {
    qint64 dataLength, data, columnLength, columns, end;
};
std::vector<PairOffsets> pairOffsets(const QByteArray &file);

void setInt32(QByteArray &bytes, qint64 at, qint32 value);

} // namespace browsertest
