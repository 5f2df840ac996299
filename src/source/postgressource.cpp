#include "source/postgressource.h"

#include "platform/table/tabledates.h"
#include "platform/text/textcompare.h"
#include "source/databasesource.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSet>
#include <QTimeZone>

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <poll.h>
#include <string>

namespace {

// Type object ids of the built-in types a cube can hold.
enum : unsigned {
    oidBool = 16,
    oidChar = 18,
    oidName = 19,
    oidInt8 = 20,
    oidInt2 = 21,
    oidInt4 = 23,
    oidText = 25,
    oidFloat4 = 700,
    oidFloat8 = 701,
    oidBpchar = 1042,
    oidVarchar = 1043,
    oidDate = 1082,
    oidTime = 1083,
    oidTimestamp = 1114,
    oidTimestamptz = 1184,
    oidNumeric = 1700,
};

TFieldType postgresType(unsigned oid)
{
    switch (oid) {
    case oidBool:
        return ftBoolean;
    case oidInt2:
        return ftSmallint;
    case oidInt4:
        return ftInteger;
    case oidInt8:
        return ftLargeint;
    case oidFloat4:
    case oidFloat8:
    case oidNumeric:
        return ftFloat;
    case oidChar:
    case oidName:
    case oidText:
    case oidBpchar:
    case oidVarchar:
        return ftString;
    case oidDate:
        return ftDate;
    case oidTime:
        return ftTime;
    case oidTimestamp:
    case oidTimestamptz:
        return ftDateTime;
    default:
        return ftUnknown;
    }
}

// Rows fetched from the cursor at a time: few round trips (each waits for
// the server), a few megabytes a batch.
constexpr int fetchRows = 50000;
// The server's dates count from 2000-01-01; ours from 1970-01-01.
constexpr qint64 epochDays = 10957;
constexpr qint64 msPerDay = 86400000;

quint16 be16(const char *p)
{
    return quint16((quint16(quint8(p[0])) << 8) | quint8(p[1]));
}
quint32 be32(const char *p)
{
    return (quint32(be16(p)) << 16) | be16(p + 2);
}
quint64 be64(const char *p)
{
    return (quint64(be32(p)) << 32) | be32(p + 4);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// A numeric in its binary form (digits of base 10000) as a double, through
// its decimal text so that it rounds as reading the text would.
bool numericValue(const char *p, int length, double *out, QString *problem)
{
    if (length < 8)
        return false;
    const int digits = qint16(be16(p));
    const int weight = qint16(be16(p + 2));
    const quint16 sign = be16(p + 4);
    if (sign == 0xC000 || sign == 0xD000 || sign == 0xF000) {
        *problem = sign == 0xC000 ? QStringLiteral("NaN is not a number a cube can hold")
                                  : QStringLiteral("infinity is not a number a cube can hold");
        return false;
    }
    if (digits < 0 || length < 8 + 2 * digits)
        return false;
    std::string text = sign == 0x4000 ? "-0" : "0";
    for (int i = 0; i < digits; ++i) {
        char four[8];
        const int d = be16(p + 8 + 2 * i);
        if (d > 9999)
            return false;
        std::snprintf(four, sizeof four, "%04d", d);
        text += four;
    }
    text += 'e' + std::to_string(4 * (weight - digits + 1));
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *out);
    return result.ec == std::errc();
}

} // namespace

// ---- The connection

TPostgresConnection::TPostgresConnection(const QString &url, const QString &password, const QString &context)
    : m_context(context)
{
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    // Later keywords win over the URL's, earlier ones give way to it.
    std::vector<const char *> keys
        = { "connect_timeout", "dbname", "options", "client_encoding", "application_name" };
    std::vector<const char *> values
        = { "10", urlBytes.constData(), "-c default_transaction_read_only=on", "UTF8", "zyr" };
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(passwordBytes.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_connection = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!m_connection)
        throw EZyrError(QStringLiteral("%1: connecting: out of memory").arg(m_context));
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        const bool needsPassword = PQconnectionNeedsPassword(m_connection) && password.isEmpty();
        PQfinish(m_connection);
        m_connection = nullptr;
        if (needsPassword)
            throw EPasswordNeeded(QStringLiteral("%1: connecting: %2").arg(m_context, message));
        throw EZyrError(QStringLiteral("%1: connecting: %2").arg(m_context, message));
    }
    PQclear(run("BEGIN READ ONLY", QStringLiteral("starting a read-only transaction"), nullptr));
}

TPostgresConnection::~TPostgresConnection()
{
    PQfinish(m_connection);
}

void TPostgresConnection::fail(const QString &step, pg_result *result) const
{
    QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection));
    message = message.trimmed();
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const bool cancelled = state && qstrcmp(state, "57014") == 0;
    PQclear(result);
    if (cancelled)
        throw ESourceCancelled(QStringLiteral("%1: the read was cancelled").arg(m_context));
    if (message.isEmpty())
        message = QStringLiteral("the connection was lost");
    throw EZyrError(QStringLiteral("%1: %2: %3").arg(m_context, step, message));
}

pg_result *TPostgresConnection::run(
    const QByteArray &command, const QString &step, TTableFiller *filler, bool binary)
{
    send(command, step, binary);
    return wait(step, filler);
}

void TPostgresConnection::send(const QByteArray &command, const QString &step, bool binary)
{
    if (!PQsendQueryParams(
            m_connection, command.constData(), 0, nullptr, nullptr, nullptr, nullptr, binary ? 1 : 0))
        fail(step);
}

pg_result *TPostgresConnection::wait(const QString &step, TTableFiller *filler)
{
    bool cancelRequested = false;
    while (PQisBusy(m_connection)) {
        pollfd socket = { PQsocket(m_connection), POLLIN, 0 };
        poll(&socket, 1, 100);
        if (!PQconsumeInput(m_connection))
            fail(step);
        if (filler && !cancelRequested) {
            filler->idle(&cancelRequested);
            if (cancelRequested) {
                // The server stops the command and answers with an error.
                if (PGcancel *cancel = PQgetCancel(m_connection)) {
                    char error[256];
                    PQcancel(cancel, error, int(sizeof error));
                    PQfreeCancel(cancel);
                }
            }
        }
    }
    PGresult *result = PQgetResult(m_connection);
    // Take every result of the command, so that the connection is free.
    while (PGresult *more = PQgetResult(m_connection))
        PQclear(more);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(step, result);
    if (cancelRequested) {
        // The command ended before the cancel reached the server.
        PQclear(result);
        throw ESourceCancelled(QStringLiteral("%1: the read was cancelled").arg(m_context));
    }
    return result;
}

QList<TFieldDef> TPostgresConnection::describe(const QString &query, std::vector<unsigned> *typeIds)
{
    const QByteArray sql = query.toUtf8();
    const QString step = QStringLiteral("preparing the query");
    PGresult *prepared = PQprepare(m_connection, "", sql.constData(), 0, nullptr);
    if (!prepared || PQresultStatus(prepared) != PGRES_COMMAND_OK)
        fail(step, prepared);
    PQclear(prepared);
    PGresult *description = PQdescribePrepared(m_connection, "");
    if (!description || PQresultStatus(description) != PGRES_COMMAND_OK)
        fail(step, description);
    QList<TFieldDef> columns;
    QSet<QString> names;
    typeIds->clear();
    const int count = PQnfields(description);
    QString problem;
    for (int c = 0; c < count && problem.isEmpty(); ++c) {
        TFieldDef def;
        def.name = QString::fromUtf8(PQfname(description, c)).trimmed();
        const unsigned oid = PQftype(description, c);
        def.dataType = postgresType(oid);
        if (def.name.isEmpty() || names.contains(fieldNameKey(def.name))) {
            problem = QStringLiteral("column %1 of the query: %2; name it in the query (... AS name)")
                          .arg(c + 1)
                          .arg(def.name.isEmpty()
                                  ? QStringLiteral("it has no name")
                                  : QStringLiteral("\"%1\" names another column too").arg(def.name));
        } else if (def.dataType == ftUnknown) {
            // The type's own name, from the server.
            const QByteArray id = QByteArray::number(oid);
            const char *parameters[] = { id.constData() };
            PGresult *named = PQexecParams(m_connection, "SELECT format_type($1::oid, NULL)", 1, nullptr,
                parameters, nullptr, nullptr, 0);
            const QString type = named && PQresultStatus(named) == PGRES_TUPLES_OK && PQntuples(named) == 1
                ? QString::fromUtf8(PQgetvalue(named, 0, 0))
                : QStringLiteral("type %1").arg(oid);
            PQclear(named);
            problem = QStringLiteral("column \"%1\" is of type %2, which a cube cannot hold; cast it in the "
                                     "query, e.g. %1::text")
                          .arg(def.name, type);
        }
        names.insert(fieldNameKey(def.name));
        typeIds->push_back(oid);
        columns << def;
    }
    PQclear(description);
    if (!problem.isEmpty())
        throw EZyrError(QStringLiteral("%1: %2").arg(m_context, problem));
    if (columns.isEmpty())
        throw EZyrError(QStringLiteral("%1: %2: the statement gives no columns").arg(m_context, step));
    return columns;
}

void TPostgresConnection::readRows(
    const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler)
{
    const QString step = QStringLiteral("reading the rows");
    // The query was prepared alone before, so it is one statement; the
    // cursor hands its rows over a batch at a time.
    PQclear(run("DECLARE zyr_rows NO SCROLL CURSOR FOR " + query.toUtf8(), step, &filler));
    // A preview fetches no more than it shows.
    const qint64 limit = filler.rowLimit();
    const int batchRows = limit > 0 && limit < fetchRows ? int(limit) : fetchRows;
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(batchRows) + " FROM zyr_rows";
    // The next batch is asked for before this one is written into the
    // table, so that the server works on it meanwhile.
    send(fetch, step, true);
    bool asked = true;
    for (bool more = true; more;) {
        PGresult *batch = wait(step, &filler);
        asked = false;
        const auto clear = qScopeGuard([batch] { PQclear(batch); });
        if (PQntuples(batch) == batchRows && (limit < 0 || filler.rows() + batchRows < limit)) {
            send(fetch, step, true);
            asked = true;
        }
        more = fillRows(batch, typeIds, filler, step);
        if (!asked)
            break;
    }
    if (asked)
        PQclear(wait(step, nullptr));
    PQclear(run("CLOSE zyr_rows", step, nullptr));
}

bool TPostgresConnection::fillRows(
    pg_result *batch, const std::vector<unsigned> &typeIds, TTableFiller &filler, const QString &step)
{
    const int count = int(typeIds.size());
    const auto failValue = [&](int c, const QString &problem) {
        throw EZyrError(QStringLiteral("%1: row %2, column \"%3\": %4")
                            .arg(m_context)
                            .arg(filler.rows() + 1)
                            .arg(filler.column(c).name, problem));
    };
    bool more = true;
    if (PQnfields(batch) != count)
        throw EZyrError(QStringLiteral("%1: %2: the result gives %3 columns, not %4")
                            .arg(m_context, step)
                            .arg(PQnfields(batch))
                            .arg(count));
    const int rows = PQntuples(batch);
    for (int r = 0; r < rows && more; ++r) {
        for (int c = 0; c < count; ++c) {
            if (PQgetisnull(batch, r, c)) {
                filler.setNull(c);
                continue;
            }
            const char *p = PQgetvalue(batch, r, c);
            const int length = PQgetlength(batch, r, c);
            const unsigned oid = typeIds[size_t(c)];
            QString problem;
            const auto need = [&](int bytes) {
                if (length == bytes)
                    return true;
                problem = QStringLiteral("a value of %1 bytes where %2 are expected").arg(length).arg(bytes);
                return false;
            };
            switch (oid) {
            case oidBool:
                if (need(1))
                    problem = filler.setInteger(c, p[0] != 0);
                break;
            case oidInt2:
                if (need(2))
                    problem = filler.setInteger(c, qint16(be16(p)));
                break;
            case oidInt4:
                if (need(4))
                    problem = filler.setInteger(c, qint32(be32(p)));
                break;
            case oidInt8:
                if (need(8))
                    problem = filler.setInteger(c, qint64(be64(p)));
                break;
            case oidFloat4:
                if (need(4)) {
                    const quint32 bits = be32(p);
                    float value;
                    std::memcpy(&value, &bits, 4);
                    // As the server shows it: 0.1 rather than 0.100000001490116.
                    char text[32];
                    const auto written = std::to_chars(text, text + sizeof text, value);
                    double widened = 0;
                    std::from_chars(text, written.ptr, widened);
                    filler.setReal(c, widened);
                }
                break;
            case oidFloat8:
                if (need(8)) {
                    const quint64 bits = be64(p);
                    double value;
                    std::memcpy(&value, &bits, 8);
                    filler.setReal(c, value);
                }
                break;
            case oidNumeric: {
                double value = 0;
                if (numericValue(p, length, &value, &problem))
                    filler.setReal(c, value);
                else if (problem.isEmpty())
                    problem = QStringLiteral("a numeric value that cannot be read");
                break;
            }
            case oidDate:
                if (need(4)) {
                    const qint32 days = qint32(be32(p));
                    const qint64 stamp = (days + epochDays) * msPerDay;
                    if (!isDateStampInRange(stamp))
                        problem = QStringLiteral("the date is outside the years 1 to 9999");
                    else
                        filler.setStamp(c, stamp);
                }
                break;
            case oidTime:
                if (need(8))
                    filler.setStamp(c, qint64(be64(p)) / 1000);
                break;
            case oidTimestamp:
            case oidTimestamptz:
                if (need(8)) {
                    const qint64 micro = qint64(be64(p));
                    if (micro == std::numeric_limits<qint64>::max()
                        || micro == std::numeric_limits<qint64>::min()) {
                        problem = QStringLiteral("an infinite date and time");
                        break;
                    }
                    qint64 stamp = floorDiv(micro, 1000) + epochDays * msPerDay;
                    // The server sends a timestamptz in UTC; the cube shows local time.
                    if (oid == oidTimestamptz)
                        stamp = dateTimeToStamp(
                            QDateTime::fromMSecsSinceEpoch(stamp, QTimeZone::utc()).toLocalTime());
                    if (!isDateStampInRange(stamp))
                        problem = QStringLiteral("the date is outside the years 1 to 9999");
                    else
                        filler.setStamp(c, stamp);
                }
                break;
            case oidBpchar: {
                // char(n) pads with blanks that do not count.
                int n = length;
                while (n > 0 && p[n - 1] == ' ')
                    --n;
                problem = filler.setText(c, std::string_view(p, size_t(n)));
                break;
            }
            default:
                problem = filler.setText(c, std::string_view(p, size_t(length)));
                break;
            }
            if (!problem.isEmpty())
                failValue(c, problem);
        }
        more = filler.endRow();
    }
    return more;
}

void TPostgresConnection::readResult(
    const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler)
{
    const QString step = QStringLiteral("reading the rows");
    // One command, so that the server may plan it in parallel (a cursor's
    // plan never is); its result comes whole.
    PGresult *result = run(query.toUtf8(), step, &filler, true);
    const auto clear = qScopeGuard([result] { PQclear(result); });
    fillRows(result, typeIds, filler, step);
}

// ---- The source

TPostgresSource::TPostgresSource(const QString &url, const QString &query, const QString &password)
    : m_url(url)
    , m_query(query)
    , m_password(password)
{
}

TPostgresSource::~TPostgresSource() = default;

QString TPostgresSource::description() const
{
    return QStringLiteral("PostgreSQL %1").arg(m_url);
}

QList<TFieldDef> TPostgresSource::columns(const TReadControl &)
{
    if (m_described)
        return m_columns;
    if (!m_connection)
        m_connection = std::make_unique<TPostgresConnection>(m_url, m_password, description());
    m_columns = m_connection->describe(m_query, &m_typeIds);
    m_described = true;
    return m_columns;
}

void TPostgresSource::read(const QList<TFieldDef> &columns, TMemTable &table, const TReadControl &control)
{
    checkColumnsMatch(description(), this->columns(control), columns);
    TTableFiller filler(table, columns, control);
    try {
        if (control.rowLimit != 0)
            m_connection->readRows(m_query, m_typeIds, filler);
    } catch (...) {
        // A connection left inside a failed or cancelled command is not used again.
        m_connection.reset();
        m_described = false;
        throw;
    }
    filler.finish();
}
