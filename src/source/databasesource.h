#pragma once

// Database sources: a SQLite file or a PostgreSQL server, and the user's
// query. Both are read through the databases' own C interfaces (libsqlite3
// and libpq): rows are streamed straight from the database's buffers into
// the table, a PostgreSQL read is fetched from a server-side cursor in
// binary batches (a bounded amount of memory whatever the result's size)
// and can be stopped with a cancel request.
//
// Every read is safe for the database: the query must be one statement,
// runs in a read-only transaction (a PostgreSQL connection has
// default_transaction_read_only on; a SQLite file is opened read-only and
// its statement must not write), and passwords come from libpq's own places
// (~/.pgpass, PGPASSWORD) or from memory, never from a URL or a file of ours.

#include "source/rowsource.h"

#include <QStringList>

// A database as the user names it: "sqlite:PATH", or a libpq URL
// "postgresql://user@host:port/dbname?sslmode=..." ("postgres://" too).
struct TSourceUrl {
    enum TKind { skSqlite, skPostgres };
    TKind kind = skSqlite;
    QString path; // skSqlite: the file
    QString url; // skPostgres: the URL as given (it holds no password)

    // "sqlite:PATH" or the URL: the text to show and to remember.
    QString text() const;
};

// Parses a source URL. A URL that is neither, that libpq cannot parse, or
// that holds a password throws EUsageError saying where a password goes.
TSourceUrl parseSourceUrl(const QString &text);
// A PostgreSQL URL from its parts, each percent-encoded; empty parts are
// left out (libpq's defaults).
QString postgresUrl(const QString &host, int port, const QString &database, const QString &user,
    const QString &sslMode = QString());

// The server asks for a password that libpq did not find (no ~/.pgpass
// entry, no PGPASSWORD). The viewer asks the user and tries again.
class EPasswordNeeded : public EZyrError
{
public:
    using EZyrError::EZyrError;
};

// A source that runs query on the database. password: held in memory only
// (the viewer's prompt); empty lets libpq find one.
std::unique_ptr<TRowSource> openDatabaseSource(
    const TSourceUrl &url, const QString &query, const QString &password = QString());

// The tables and views of a database, to help the user start a query.
QStringList databaseTables(
    const TSourceUrl &url, const QString &password = QString(), const TReadControl &control = {});
