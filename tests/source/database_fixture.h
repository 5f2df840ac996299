#pragma once

#include "platform/table/memtable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Runs SQL on a SQLite file (created when missing); fails the test on an error.
void sqliteExec(const QString &path, const QString &sql);
// Runs SQL on the test server; fails the test on an error.
void postgresExec(const QString &url, const QString &sql);
// One value of the server's answer to a query, as text.
QString postgresValue(const QString &url, const QString &sql);

// A table's rows as lists of cell values (null cells as invalid variants).
QList<QVariantList> tableRows(const TMemTable &table);
// The column types of a table.
QList<TFieldType> columnTypes(const TMemTable &table);
