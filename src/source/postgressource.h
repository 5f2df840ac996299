#pragma once

#include "source/rowsource.h"

#include <QByteArray>

#include <functional>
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
    // Asked while the server is awaited; true stops the wait.
    using TStopCheck = std::function<bool()>;

    // context: the source as messages name it. password: held in memory
    // only; empty lets libpq find one. Throws EPasswordNeeded when the server
    // wants a password libpq does not have. The connection is made without
    // blocking: stop is asked every tenth of a second (a host that never
    // answers can be given up at once, ESourceCancelled), and the URL's
    // connect_timeout (else 10 s) for each host it names bounds the wait.
    TPostgresConnection(
        const QString &url, const QString &password, const QString &context, const TStopCheck &stop = {});
    ~TPostgresConnection();
    TPostgresConnection(const TPostgresConnection &) = delete;
    TPostgresConnection &operator=(const TPostgresConnection &) = delete;

    // Prepares query as the unnamed statement, which the server refuses
    // unless it is one statement, and gives its columns and their types'
    // object ids.
    QList<TFieldDef> describe(
        const QString &query, std::vector<unsigned> *typeIds, const TStopCheck &stop = {});
    // Runs query (described before) through a cursor, fetching its rows in
    // binary batches into filler; the columns' type ids as describe gave.
    void readRows(const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler);
    // Runs query (described before) as a COPY in binary form, its rows
    // streamed into filler: the whole result, the quickest the server sends.
    void copyRows(const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler);
    // Before a connection left inside a command is closed: the server is
    // asked to stop the command, which would otherwise run on until it
    // next writes to the closed connection.
    void cancelRunning();
    // Runs query as one command and puts its whole result into filler: for
    // a small result (a grouping) that the server may work on in parallel.
    void readResult(const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler);
    // Runs query with its parameters ($1…, in text form) through a cursor,
    // forward only: each batch of rows goes into a fresh table of columns
    // and to take, which returns false when it wants no more. While the
    // server works, control's onProgress is asked with the rows read so far
    // (false cancels: ESourceCancelled).
    void readBatches(const QString &query, const QList<QByteArray> &parameters,
        const std::vector<unsigned> &typeIds, const QList<TFieldDef> &columns, const TReadControl &control,
        const std::function<bool(TMemTable &batch)> &take);

private:
    [[noreturn]] void fail(const QString &step, pg_result *result = nullptr) const;
    void connect(const QString &url, const QString &password, const TStopCheck &stop);
    // Writes a batch of binary rows into filler; false when the filler's
    // row limit was reached.
    bool fillRows(
        pg_result *batch, const std::vector<unsigned> &typeIds, TTableFiller &filler, const QString &step);
    // Sends a command (extended protocol: one statement) and waits for its
    // result, asking stop whether to go on meanwhile.
    pg_result *run(
        const QByteArray &command, const QString &step, const TStopCheck &stop, bool binary = false);
    // The two halves of run: sending a command, and waiting for its result.
    // A stop sends the server a cancel request; the wait goes on until the
    // server answers, then throws ESourceCancelled.
    void send(const QByteArray &command, const QString &step, bool binary);
    pg_result *wait(const QString &step, const TStopCheck &stop);
    // Up to a tenth of a second for the server's next bytes; a stop asked
    // for meanwhile sends the cancel request once.
    void awaitInput(const QString &step, const TStopCheck &stop, bool &cancelRequested);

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
