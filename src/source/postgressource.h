#pragma once

#include "source/rowsource.h"

#include <QByteArray>

#include <vector>

struct pg_conn;
struct pg_result;

// A connection to a PostgreSQL server through libpq, in a read-only
// transaction from the start: default_transaction_read_only is on for the
// session and the transaction begins READ ONLY. TLS follows the URL's
// sslmode (libpq's default "prefer").
class TPostgresConnection
{
public:
    // context: the source as messages name it. password: held in memory
    // only; empty lets libpq find one. Throws EPasswordNeeded when the server
    // wants a password libpq does not have.
    TPostgresConnection(const QString &url, const QString &password, const QString &context);
    ~TPostgresConnection();
    TPostgresConnection(const TPostgresConnection &) = delete;
    TPostgresConnection &operator=(const TPostgresConnection &) = delete;

    // Prepares query as the unnamed statement, which the server refuses
    // unless it is one statement, and gives its columns and their types'
    // object ids.
    QList<TFieldDef> describe(const QString &query, std::vector<unsigned> *typeIds);
    // Runs query (described before) through a cursor, fetching its rows in
    // binary batches into filler; the columns' type ids as describe gave.
    void readRows(const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler);
    // Runs query as one command and puts its whole result into filler: for
    // a small result (a grouping) that the server may work on in parallel.
    void readResult(const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler);

private:
    [[noreturn]] void fail(const QString &step, pg_result *result = nullptr) const;
    // Writes a batch of binary rows into filler; false when the filler's
    // row limit was reached.
    bool fillRows(
        pg_result *batch, const std::vector<unsigned> &typeIds, TTableFiller &filler, const QString &step);
    // Sends a command (extended protocol: one statement) and waits for its
    // result, asking the filler whether to go on meanwhile.
    pg_result *run(const QByteArray &command, const QString &step, TTableFiller *filler, bool binary = false);
    // The two halves of run: sending a command, and waiting for its result.
    void send(const QByteArray &command, const QString &step, bool binary);
    pg_result *wait(const QString &step, TTableFiller *filler);

    pg_conn *m_connection = nullptr;
    QString m_context;
};

// The user's query on a PostgreSQL server.
class TPostgresSource : public TRowSource
{
public:
    TPostgresSource(const QString &url, const QString &query, const QString &password);
    ~TPostgresSource() override;

    QString description() const override;
    QList<TFieldDef> columns(const TReadControl &control) override;
    void read(const QList<TFieldDef> &columns, TMemTable &table, const TReadControl &control) override;

private:
    QString m_url;
    QString m_query;
    QString m_password;
    std::unique_ptr<TPostgresConnection> m_connection;
    QList<TFieldDef> m_columns;
    std::vector<unsigned> m_typeIds;
    bool m_described = false;
};
