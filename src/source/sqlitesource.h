#pragma once

#include "source/rowsource.h"

struct sqlite3;
struct sqlite3_stmt;

// A query on a SQLite database file, opened read-only. Column types follow
// a column's declared type (INTEGER, REAL, TEXT, DATE, ...); a column
// without one (an expression) takes the type of its values' storage class,
// found by running the statement once before the read.
class TSqliteSource : public TRowSource
{
public:
    TSqliteSource(const QString &path, const QString &query);
    ~TSqliteSource() override;

    QString description() const override;
    TProblem descriptionPhrase() const override;
    QList<TFieldDef> columns(const TReadControl &control) override;
    void read(const QList<TFieldDef> &columns, TMemTable &table, const TReadControl &control) override;

private:
    void open();
    [[noreturn]] void fail(const QString &step) const;
    // A refusal of this source: message and text take its name as %1, then
    // the values given.
    [[noreturn]] void refuse(
        const QString &message, const char *text, const QString &value = QString()) const;

    QString m_path;
    QString m_query;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QList<TFieldDef> m_columns;
    bool m_described = false;
};
