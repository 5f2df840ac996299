/*
 * Runs SQL directly through the SQLite and libpq client libraries, so tests can prepare and
 * inspect data without the source code they are testing, and turns a TMemTable into lists that are
 * easy to compare. Each SQL helper opens a connection of its own for the one call. Errors become
 * test failures rather than exceptions.
 */
#include "database_fixture.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

void sqliteExec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // Copied before sqlite3_free releases the text. The result is asserted only after the database
    // is closed, because a failed ASSERT returns at once.
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << qPrintable(message);
}

void postgresExec(const QString &url, const QString &sql)
{
    ASSERT_FALSE(url.isEmpty()) << "no test server: run the tests through ctest (fixture \"postgres\")";
    PGconn *connection = PQconnectdb(url.toUtf8().constData());
    ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
    PGresult *result = PQexec(connection, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // The message belongs to the result, so it is copied before PQclear.
    const QString message = QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    PQfinish(connection);
    // A statement without rows ends as PGRES_COMMAND_OK, one with rows as PGRES_TUPLES_OK.
    ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << qPrintable(message);
}

QString postgresValue(const QString &url, const QString &sql)
{
    PGconn *connection = PQconnectdb(url.toUtf8().constData());
    PGresult *result = PQexec(connection, sql.toUtf8().constData());
    QString value;
    // An answer without rows counts as a failure too; the caller then gets a null string.
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
        value = QString::fromUtf8(PQgetvalue(result, 0, 0));
    else
        ADD_FAILURE() << PQresultErrorMessage(result) << PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    return value;
}

QList<QVariantList> tableRows(const TMemTable &table)
{
    QList<QVariantList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QVariantList cells;
        for (int c = 0; c < table.fieldCount(); ++c)
            cells << (table.column(c).isNull(row) ? QVariant() : table.value(c, row));
        rows << cells;
    }
    return rows;
}

QList<TFieldType> columnTypes(const TMemTable &table)
{
    QList<TFieldType> types;
    for (int c = 0; c < table.fieldCount(); ++c)
        types << table.column(c).dataType();
    return types;
}
