/*
 * Reads the rows of a PostgreSQL query into the cube's tables through libpq, inside a read-only
 * transaction. The source connects and describes the query when its columns are first needed; the
 * type ids found then decide how each binary value is decoded, whether the rows come as a COPY
 * stream, in a cursor's batches or as one whole result. While the server works, short waits
 * alternate with a stop check that can send a cancel. A connection runs one command at a time, so
 * a command's results are taken to the end before the next is sent. A failed read drops the
 * connection, and the next read starts over.
 */
#include "source/postgressource.h"

#include "platform/base/errortext.h"
#include "platform/table/tabledates.h"
#include "platform/text/textcompare.h"
#include "source/databasesource.h"
#include "source/pgbinarycopy.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QTimeZone>

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <poll.h>
#include <string>

namespace {

// A read stops when the filler's reader asks it to, between batches or
// while the server works.
TPostgresConnection::TStopCheck fillerStop(TTableFiller &filler)
{
    // The check holds the filler by reference, so it must not outlive it; the read methods that
    // use one make it for the length of their own call.
    return [&filler] {
        bool cancelRequested = false;
        filler.idle(&cancelRequested);
        return cancelRequested;
    };
}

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

// ftUnknown is what makes describe refuse a column. float4, float8 and numeric share one field
// type although their binary layouts differ, which is why setCell goes by the oid and not by the
// field type. A type added here needs a case in setCell too, unless its binary form is simply its
// text.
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
// the server, and the next is asked for while one is written), yet a batch
// of about two megabytes, as two batches are held at once.
constexpr int fetchRows = 10000;
// The server's dates count from 2000-01-01; ours from 1970-01-01.
constexpr qint64 epochDays = 10957;
constexpr qint64 msPerDay = 86400000;

// Rounds down where C++ division rounds towards zero: for -1 and 1000 the quotient is 0, the
// remainder is not zero and the signs differ, so the result is -1. Times before 2000 arrive as
// negative microseconds, and plain division would move those with a part of a millisecond one
// millisecond later.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// A numeric in its binary form (digits of base 10000) as a double, through
// its decimal text so that it rounds as reading the text would.
bool numericValue(const char *p, int length, double *out, TProblem *problem)
{
    // The value opens with four 16-bit fields: the count of digits, the weight of the first digit,
    // the sign and the display scale. The scale does not change the value and is not read.
    if (length < 8)
        return false;
    const int digits = qint16(be16(p));
    const int weight = qint16(be16(p + 2));
    const quint16 sign = be16(p + 4);
    // These values are told by the sign field alone, so they are turned away before the digits are
    // looked at. Only here is the problem filled in; the other false returns leave it empty, and
    // setCell then gives its general message.
    if (sign == 0xC000 || sign == 0xD000 || sign == 0xF000) {
        *problem = sign == 0xC000 ? TProblem { QStringLiteral("NaN is not a number a cube can hold"),
            { QT_TRANSLATE_NOOP("TErrorTexts", "το NaN δεν είναι αριθμός που δέχεται ένας κύβος"), {} } }
                                  : TProblem { QStringLiteral("infinity is not a number a cube can hold"),
                                        { QT_TRANSLATE_NOOP("TErrorTexts",
                                              "το άπειρο δεν είναι αριθμός που δέχεται ένας κύβος"),
                                            {} } };
        return false;
    }
    // After this check the loop can read two bytes for each digit without leaving the value.
    if (digits < 0 || length < 8 + 2 * digits)
        return false;
    // The leading 0 gives the text a digit even when the server sends none, as it does for zero:
    // no digits and a weight of 0 make "0e4", which reads as 0.
    std::string text = sign == 0x4000 ? "-0" : "0";
    for (int i = 0; i < digits; ++i) {
        char four[8];
        const int d = be16(p + 8 + 2 * i);
        if (d > 9999)
            return false;
        // Each base 10000 digit must fill four decimal places: a 5 after the first digit stands
        // for 0005, and without the padding all the digits before it would shift.
        std::snprintf(four, sizeof four, "%04d", d);
        text += four;
    }
    // The digits are written as one whole number and the exponent puts the point back. For
    // 12345.67 the digits are 1, 2345 and 6700 with a weight of 1: the text is "0000123456700" and
    // the exponent 4 * (1 - 3 + 1) = -4, so 123456700e-4 is read.
    text += 'e' + std::to_string(4 * (weight - digits + 1));
    // A number beyond the range of a double ends with an error code here, so it is reported as
    // unreadable instead of being stored as something else.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *out);
    return result.ec == std::errc();
}

TProblem dateOutOfRange()
{
    return { QStringLiteral("the date is outside the years 1 to 9999"),
        { QT_TRANSLATE_NOOP("TErrorTexts", "η ημερομηνία είναι έξω από τα έτη 1 έως 9999"), {} } };
}

// Writes one value in the server's binary form into the filler; a problem
// when it cannot be taken.
TProblem setCell(TTableFiller &filler, int c, unsigned oid, const char *p, int length)
{
    // Serves query results and COPY data alike, since the server uses the same binary form for a
    // value in both. Null never comes here: the callers set it themselves. They also add the row
    // and the column to whatever problem is returned.
    TProblem problem;
    // Each fixed-size case asks this before it touches the bytes. On a wrong length it fills in
    // the problem, the case skips its work, and the problem is returned at the end.
    const auto need = [&](int bytes) {
        if (length == bytes)
            return true;
        problem = { QStringLiteral("a value of %1 bytes where %2 are expected").arg(length).arg(bytes),
            { QT_TRANSLATE_NOOP("TErrorTexts", "μια τιμή %1 byte όπου αναμένονται %2"),
                { QString::number(length), QString::number(bytes) } } };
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
            // to_chars without a precision writes the shortest text that reads back as the same
            // float; reading that text as a double gives the nearest double to 0.1, where a direct
            // cast would keep the float's rounding error.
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
            problem = { QStringLiteral("a numeric value that cannot be read"),
                { QT_TRANSLATE_NOOP("TErrorTexts", "μια τιμή numeric που δεν διαβάζεται"), {} } };
        break;
    }
    case oidDate:
        if (need(4)) {
            // Day 0 is 2000-01-01 and becomes 10957 * 86400000 = 946684800000. The sum is done in
            // 64 bits, so even the extreme day counts the server uses for infinite dates do not
            // overflow; they fail the range check below.
            const qint32 days = qint32(be32(p));
            const qint64 stamp = (days + epochDays) * msPerDay;
            if (!isDateStampInRange(stamp))
                problem = dateOutOfRange();
            else
                filler.setStamp(c, stamp);
        }
        break;
    case oidTime:
        // The server counts microseconds since midnight and the stamp milliseconds, so 01:00
        // arrives as 3600000000 and is stored as 3600000. Anything finer than a millisecond is
        // dropped.
        if (need(8))
            filler.setStamp(c, qint64(be64(p)) / 1000);
        break;
    case oidTimestamp:
    case oidTimestamptz:
        if (need(8)) {
            const qint64 micro = qint64(be64(p));
            // The two ends of the 64-bit range are the server's marks for infinity and -infinity.
            // They are caught before the conversion so that they get a message of their own
            // instead of the one for a date out of range.
            if (micro == std::numeric_limits<qint64>::max() || micro == std::numeric_limits<qint64>::min()) {
                problem = { QStringLiteral("an infinite date and time"),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "μια άπειρη ημερομηνία και ώρα"), {} } };
                break;
            }
            // One microsecond before 2000 arrives as -1 and gives -1 + 946684800000 =
            // 946684799999, the last millisecond of 1999.
            qint64 stamp = floorDiv(micro, 1000) + epochDays * msPerDay;
            // The server sends a timestamptz in UTC; the cube shows local time.
            if (oid == oidTimestamptz)
                stamp
                    = dateTimeToStamp(QDateTime::fromMSecsSinceEpoch(stamp, QTimeZone::utc()).toLocalTime());
            // Checked after the change to local time, because the shift can carry a time at either
            // end across the limit.
            if (!isDateStampInRange(stamp))
                problem = dateOutOfRange();
            else
                filler.setStamp(c, stamp);
        }
        break;
    case oidBpchar: {
        // char(n) pads with blanks that do not count.
        int n = length;
        // Only blanks at the end go. A value made of blanks alone becomes an empty text, not a
        // null.
        while (n > 0 && p[n - 1] == ' ')
            --n;
        problem = filler.setText(c, std::string_view(p, size_t(n)));
        break;
    }
    default:
        problem = filler.setText(c, std::string_view(p, size_t(length)));
        break;
    }
    return problem;
}

} // namespace

// ---- The connection

TPostgresConnection::TPostgresConnection(
    const QString &url, const QString &password, const QString &context, const TStopCheck &stop)
    : m_context(context)
{
    // The transaction is opened as soon as the connection stands, because the cursors declared
    // later exist only inside one. A failure in either step leaves the constructor as an
    // exception, so a finished object has a connection with its transaction open.
    connect(url, password, stop);
    PQclear(run("BEGIN READ ONLY", QStringLiteral("starting a read-only transaction"), stop));
}

void TPostgresConnection::connect(const QString &url, const QString &password, const TStopCheck &stop)
{
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    // Later keywords win over the URL's, earlier ones give way to it.
    std::vector<const char *> keys
        = { "connect_timeout", "dbname", "options", "client_encoding", "application_name" };
    // Goes in step with the keys, entry by entry. The URL is passed as dbname, which libpq expands
    // in place: its connect_timeout replaces the 10 before it, while the read-only option and UTF8
    // after it replace what the URL says. UTF8 is needed because names and messages are decoded as
    // such.
    std::vector<const char *> values
        = { "10", urlBytes.constData(), "-c default_transaction_read_only=on", "UTF8", "zyr" };
    // Left out when empty, so that a password in the URL, or one libpq finds by itself, still
    // counts.
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(passwordBytes.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    const QString step = QStringLiteral("connecting");
    // Always throws. The connection is asked about the password before it is closed, and the
    // reason comes as a QString of its own, so it outlives the connection's message buffer. A
    // refused password that was given is an ordinary error; only a missing one throws
    // EPasswordNeeded.
    const auto failed = [&](const QString &why) {
        const bool needsPassword = PQconnectionNeedsPassword(m_connection) && password.isEmpty();
        PQfinish(m_connection);
        m_connection = nullptr;
        const QString message = QStringLiteral("%1: %2: %3").arg(m_context, step, why);
        const TErrorText text { QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: %3"),
            { m_context, sourceStepText(step), why } };
        if (needsPassword)
            throw ETranslated<EPasswordNeeded>(message, text);
        throw ETranslated<EZyrError>(message, text);
    };
    // The non-blocking connect: libpq leaves the waiting to us, and with it
    // the connect_timeout that PQconnectdb would keep. Like libpq, a
    // timeout of 0 waits for ever and one below 2 s is 2 s; the wait is
    // bounded as a whole, the timeout once for each host named.
    m_connection = PQconnectStartParams(keys.data(), values.data(), 1);
    if (!m_connection)
        throwProblem(problemOf(QStringLiteral("%1: %2: out of memory"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: η μνήμη εξαντλήθηκε"),
            { m_context, sourceStepText(step) }));
    qint64 timeoutMs = 0;
    int hosts = 1;
    // These are the settings in force after the URL and the defaults are merged, not just the ones
    // passed above. A host list holds one comma fewer than hosts: "a,b" counts as 2, so a timeout
    // of 10 gives 20000 ms in all.
    if (PQconninfoOption *options = PQconninfo(m_connection)) {
        for (PQconninfoOption *o = options; o->keyword; ++o) {
            if (!o->val)
                continue;
            if (qstrcmp(o->keyword, "connect_timeout") == 0)
                timeoutMs = qint64(std::max(QByteArray(o->val).trimmed().toInt(), 0)) * 1000;
            else if (qstrcmp(o->keyword, "host") == 0 || qstrcmp(o->keyword, "hostaddr") == 0)
                hosts = std::max(hosts, int(QByteArray(o->val).count(',')) + 1);
        }
        PQconninfoFree(options);
    }
    if (timeoutMs > 0)
        timeoutMs = std::max<qint64>(timeoutMs, 2000) * hosts;
    QElapsedTimer clock;
    clock.start();
    // libpq asks that a fresh connection be treated as if its last poll had wanted to write, so
    // the first wait is for the socket to become writable.
    PostgresPollingStatusType status
        = PQstatus(m_connection) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        // Asked for anew on each turn, since libpq may close one socket and open another while it
        // tries the next address. With no socket there is nothing to wait for and the poll goes
        // ahead at once.
        const int fd = PQsocket(m_connection);
        int ready = 1;
        if (fd >= 0) {
            pollfd socket = { fd, short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0 };
            ready = poll(&socket, 1, 100);
        }
        if (ready != 0)
            status = PQconnectPoll(m_connection);
        // Comes before the stop check and the timeout, so a connection that has just been made is
        // not given up.
        if (status == PGRES_POLLING_OK || status == PGRES_POLLING_FAILED)
            break;
        if (stop && stop()) {
            PQfinish(m_connection);
            m_connection = nullptr;
            throw ETranslated<ESourceCancelled>(
                QStringLiteral("%1: %2: given up before the server answered").arg(m_context, step),
                { QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: εγκαταλείφθηκε πριν απαντήσει ο διακομιστής"),
                    { m_context, sourceStepText(step) } });
        }
        if (timeoutMs > 0 && clock.elapsed() >= timeoutMs)
            failed(QStringLiteral("no answer in %1 s (connect_timeout)").arg(timeoutMs / 1000));
    }
    if (status == PGRES_POLLING_FAILED || PQstatus(m_connection) != CONNECTION_OK)
        failed(QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
}

TPostgresConnection::~TPostgresConnection()
{
    PQfinish(m_connection);
}

// Never returns, and callers rely on that. It takes over the result: the message and the state
// point into it, so both are used before it is cleared. Without a result the connection's own
// message serves. State 57014 is the server's code for a cancelled query and becomes
// ESourceCancelled, so a stop is not shown as an error of the query.
void TPostgresConnection::fail(const QString &step, pg_result *result) const
{
    QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection));
    message = message.trimmed();
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const bool cancelled = state && qstrcmp(state, "57014") == 0;
    PQclear(result);
    if (cancelled)
        throw ETranslated<ESourceCancelled>(QStringLiteral("%1: the read was cancelled").arg(m_context),
            { QT_TRANSLATE_NOOP("TErrorTexts", "%1: η ανάγνωση ακυρώθηκε"), { m_context } });
    if (message.isEmpty())
        throw ETranslated<EZyrError>(QStringLiteral("%1: %2: the connection was lost").arg(m_context, step),
            { QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: η σύνδεση χάθηκε"),
                { m_context, sourceStepText(step) } });
    // The server's own words stay as they are.
    throw ETranslated<EZyrError>(QStringLiteral("%1: %2: %3").arg(m_context, step, message),
        { QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: %3"), { m_context, sourceStepText(step), message } });
}

// The caller owns the result and must clear it, even for a command that gives no rows. A command
// that fails or is cancelled throws instead.
pg_result *TPostgresConnection::run(
    const QByteArray &command, const QString &step, const TStopCheck &stop, bool binary)
{
    send(command, step, binary);
    return wait(step, stop);
}

// Returns without waiting for the answer, which readRows uses to have a batch under way while it
// writes another. The results of the command before must have been taken to the end, or libpq
// refuses this one. The binary flag concerns rows of a result, and setCell understands only that
// form.
void TPostgresConnection::send(const QByteArray &command, const QString &step, bool binary)
{
    if (!PQsendQueryParams(
            m_connection, command.constData(), 0, nullptr, nullptr, nullptr, nullptr, binary ? 1 : 0))
        fail(step);
}

// Does nothing without a connection or when no command is running, so it can be called after any
// failure. The cancel travels over a connection of its own, and its outcome is not looked at: if
// it takes effect, the running command ends with an error that whoever waits for its result will
// see.
void TPostgresConnection::cancelRunning()
{
    if (!m_connection || PQtransactionStatus(m_connection) != PQTRANS_ACTIVE)
        return;
    if (PGcancel *cancel = PQgetCancel(m_connection)) {
        char error[256];
        PQcancel(cancel, error, int(sizeof error));
        PQfreeCancel(cancel);
    }
}

// One step of a wait: at most 100 ms for input, then the stop check. The caller keeps
// cancelRequested from step to step, so the check is not asked again and only one cancel is sent;
// the loop then goes on until the server ends the command.
void TPostgresConnection::awaitInput(const QString &step, const TStopCheck &stop, bool &cancelRequested)
{
    pollfd socket = { PQsocket(m_connection), POLLIN, 0 };
    poll(&socket, 1, 100);
    if (!PQconsumeInput(m_connection))
        fail(step);
    if (stop && !cancelRequested && stop()) {
        // The server stops the command and answers with an error.
        cancelRequested = true;
        cancelRunning();
    }
}

pg_result *TPostgresConnection::wait(const QString &step, const TStopCheck &stop)
{
    bool cancelRequested = false;
    while (PQisBusy(m_connection))
        awaitInput(step, stop, cancelRequested);
    // No longer busy, so this returns at once. The first result is the one kept, and a missing one
    // counts as a failure.
    PGresult *result = PQgetResult(m_connection);
    // Take every result of the command, so that the connection is free.
    while (PGresult *more = PQgetResult(m_connection))
        PQclear(more);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(step, result);
    // The stop still holds although the command succeeded: its rows are thrown away, so that the
    // caller sees the same exception whichever came first.
    if (cancelRequested) {
        // The command ended before the cancel reached the server.
        PQclear(result);
        throw ESourceCancelled(QStringLiteral("%1: the read was cancelled").arg(m_context));
    }
    return result;
}

// Finds the columns without running the query, by preparing it as the unnamed statement and asking
// for its description. typeIds is filled in column order, one for each field returned, and
// setCell's callers index it by column.
QList<TFieldDef> TPostgresConnection::describe(
    const QString &query, std::vector<unsigned> *typeIds, const TStopCheck &stop)
{
    const QByteArray sql = query.toUtf8();
    const QString step = QStringLiteral("preparing the query");
    // Preparing may wait too (a lock on a table the query names).
    if (!PQsendPrepare(m_connection, "", sql.constData(), 0, nullptr))
        fail(step);
    PQclear(wait(step, stop));
    if (!PQsendDescribePrepared(m_connection, ""))
        fail(step);
    PGresult *description = wait(step, stop);
    QList<TFieldDef> columns;
    QSet<QString> names;
    typeIds->clear();
    const int count = PQnfields(description);
    TProblem problem;
    // Ends at the first problem, which is thrown only after the description is cleared.
    for (int c = 0; c < count && problem.isEmpty(); ++c) {
        TFieldDef def;
        def.name = QString::fromUtf8(PQfname(description, c)).trimmed();
        const unsigned oid = PQftype(description, c);
        def.dataType = postgresType(oid);
        // A column needs a name, and one that differs from those before it by fieldNameKey, not by
        // its plain spelling.
        if (def.name.isEmpty() || names.contains(fieldNameKey(def.name))) {
            problem = unnamedColumn(c, def.name);
        } else if (def.dataType == ftUnknown) {
            // The type's own name, from the server.
            const QByteArray id = QByteArray::number(oid);
            const char *parameters[] = { id.constData() };
            // The description was taken to its end by wait, so the connection is free for this
            // query in the middle of the loop. If it fails, the message falls back to the number,
            // as in "type 600".
            PGresult *named = PQexecParams(m_connection, "SELECT format_type($1::oid, NULL)", 1, nullptr,
                parameters, nullptr, nullptr, 0);
            const QString type = named && PQresultStatus(named) == PGRES_TUPLES_OK && PQntuples(named) == 1
                ? QString::fromUtf8(PQgetvalue(named, 0, 0))
                : QStringLiteral("type %1").arg(oid);
            PQclear(named);
            problem = unheldType(def.name, type, def.name + QStringLiteral("::text"));
        }
        names.insert(fieldNameKey(def.name));
        typeIds->push_back(oid);
        columns << def;
    }
    PQclear(description);
    if (!problem.isEmpty())
        throwProblem(problem.within(
            QStringLiteral("%1: %2"), QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2"), { m_context }));
    if (columns.isEmpty())
        throwProblem(problemOf(QStringLiteral("%1: %2: the statement gives no columns"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: η εντολή δεν δίνει στήλες"),
            { m_context, sourceStepText(step) }));
    return columns;
}

void TPostgresConnection::readRows(
    const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler)
{
    const QString step = QStringLiteral("reading the rows");
    // The query was prepared alone before, so it is one statement; the
    // cursor hands its rows over a batch at a time.
    const TPostgresConnection::TStopCheck stop = fillerStop(filler);
    PQclear(run("DECLARE zyr_rows NO SCROLL CURSOR FOR " + query.toUtf8(), step, stop));
    // A preview fetches no more than it shows.
    const qint64 limit = filler.rowLimit();
    // A limit of 50 fetches 50 rows at once; a limit of 25000 fetches batches of 10000, and the
    // filler ends the read inside the third.
    const int batchRows = limit > 0 && limit < fetchRows ? int(limit) : fetchRows;
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(batchRows) + " FROM zyr_rows";
    // The next batch is asked for before this one is written into the
    // table, so that the server works on it meanwhile.
    send(fetch, step, true);
    bool asked = true;
    for (bool more = true; more;) {
        PGresult *batch = wait(step, stop);
        asked = false;
        const auto clear = qScopeGuard([batch] { PQclear(batch); });
        // A short batch is the last one, so nothing is asked for after it. With a limit the next
        // batch is fetched only if this one leaves rows to fill: at 25000, 0 + 10000 and 10000 +
        // 10000 are below it and 20000 + 10000 is not. filler.rows() does not yet count this
        // batch, as it is written below.
        if (PQntuples(batch) == batchRows && (limit < 0 || filler.rows() + batchRows < limit)) {
            send(fetch, step, true);
            asked = true;
        }
        more = fillRows(batch, typeIds, filler, step);
        if (!asked)
            break;
    }
    // The filler may end the read while the next batch is under way. That batch has to be taken
    // and dropped before CLOSE can be sent.
    if (asked)
        PQclear(wait(step, nullptr));
    PQclear(run("CLOSE zyr_rows", step, nullptr));
}

// Returns false when the filler wants no more rows and true otherwise, also for an empty batch.
// The batch stays the caller's to clear, also when this throws.
bool TPostgresConnection::fillRows(
    pg_result *batch, const std::vector<unsigned> &typeIds, TTableFiller &filler, const QString &step)
{
    const int count = int(typeIds.size());
    const auto failValue = [&](int c, const TProblem &problem) {
        // The row being filled is not counted yet, hence the + 1: the message numbers rows from 1.
        throwProblem(problem.within(QStringLiteral("%1: row %2, column \"%3\": %4"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1: γραμμή %2, στήλη «%3»: %4"),
            { m_context, QString::number(filler.rows() + 1), filler.column(c).name }));
    };
    bool more = true;
    // The type ids come from an earlier description, and without this check a result of another
    // width would be read with the wrong ones.
    if (PQnfields(batch) != count)
        throwProblem(problemOf(QStringLiteral("%1: %2: the result gives %3 columns, not %4"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: το αποτέλεσμα δίνει %3 στήλες, όχι %4"),
            { m_context, sourceStepText(step), PQnfields(batch), count }));
    const int rows = PQntuples(batch);
    for (int r = 0; r < rows && more; ++r) {
        for (int c = 0; c < count; ++c) {
            if (PQgetisnull(batch, r, c)) {
                filler.setNull(c);
                continue;
            }
            const TProblem problem
                = setCell(filler, c, typeIds[size_t(c)], PQgetvalue(batch, r, c), PQgetlength(batch, r, c));
            if (!problem.isEmpty())
                failValue(c, problem);
        }
        more = filler.endRow();
    }
    return more;
}

void TPostgresConnection::copyRows(
    const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler)
{
    const QString step = QStringLiteral("reading the rows");
    const TPostgresConnection::TStopCheck stop = fillerStop(filler);
    // The query was prepared alone before, so it is one statement; a
    // closing semicolon would end the COPY's parentheses early. The line
    // breaks end a comment the query may end with.
    QByteArray sql = query.toUtf8().trimmed();
    // Loops because several may follow one another: "select 1 ; ;" ends up as "select 1".
    while (sql.endsWith(';'))
        sql = sql.chopped(1).trimmed();
    // Not sent as binary, since that flag is for result rows; here the format is named in the
    // command itself.
    send("COPY (\n" + sql + "\n) TO STDOUT (FORMAT binary)", step, false);
    bool cancelRequested = false;
    const auto awaitInput = [&] { this->awaitInput(step, stop, cancelRequested); };
    const auto finish = [&] {
        // The command's result, and nothing after it.
        PGresult *result = PQgetResult(m_connection);
        while (PGresult *more = PQgetResult(m_connection))
            PQclear(more);
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_COPY_OUT)
            fail(step, result);
        PQclear(result);
        if (cancelRequested)
            throw ESourceCancelled(QStringLiteral("%1: the read was cancelled").arg(m_context));
    };
    // wait() would not do here: it takes PGRES_COPY_OUT, the expected answer, for a failure.
    while (PQisBusy(m_connection))
        awaitInput();
    PGresult *start = PQgetResult(m_connection);
    if (!start || PQresultStatus(start) != PGRES_COPY_OUT) {
        // An error before the first row: the command's only result.
        while (PGresult *more = PQgetResult(m_connection))
            PQclear(more);
        fail(step, start);
    }
    PQclear(start);

    const int count = int(typeIds.size());
    TBinaryCopy rows;
    rows.columns = count;
    bool more = true;
    // Once the filler has ended the read, the values still coming are parsed but not stored, so
    // that the stream is still read to its end and finish finds the command's result.
    const auto cell = [&](int c, const char *value, int length) {
        if (!more)
            return;
        if (!value) {
            filler.setNull(c);
            return;
        }
        const TProblem problem = setCell(filler, c, typeIds[size_t(c)], value, length);
        if (!problem.isEmpty())
            throwProblem(problem.within(QStringLiteral("%1: row %2, column \"%3\": %4"),
                QT_TRANSLATE_NOOP("TErrorTexts", "%1: γραμμή %2, στήλη «%3»: %4"),
                { m_context, QString::number(filler.rows() + 1), filler.column(c).name }));
    };
    const auto endRow = [&] {
        if (more)
            more = filler.endRow();
    };
    for (;;) {
        char *message = nullptr;
        // The last argument keeps libpq from blocking: 0 means that no whole message is there yet,
        // -1 that the stream has ended and -2 that it failed. A message returned is ours to free.
        const int size = PQgetCopyData(m_connection, &message, 1);
        if (size > 0) {
            const auto free = qScopeGuard([message] { PQfreemem(message); });
            const TProblem problem = rows.take(message, size_t(size), cell, endRow);
            if (!problem.isEmpty())
                throwProblem(problem.within(QStringLiteral("%1: %2: %3"),
                    QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: %3"), { m_context, sourceStepText(step) }));
        } else if (size == 0) {
            awaitInput();
        } else if (size == -1) {
            break;
        } else {
            fail(step);
        }
    }
    // Comes before the check of the end mark, so that a server error or a cancel in mid-stream is
    // reported as such and not as missing data.
    finish();
    if (!rows.finished)
        throw ETranslated<EZyrError>(
            QStringLiteral("%1: %2: the server's COPY data ended without its end mark").arg(m_context, step),
            { QT_TRANSLATE_NOOP(
                  "TErrorTexts", "%1: %2: τα δεδομένα COPY του διακομιστή τελείωσαν χωρίς το σημάδι τέλους"),
                { m_context, sourceStepText(step) } });
}

void TPostgresConnection::readResult(
    const QString &query, const std::vector<unsigned> &typeIds, TTableFiller &filler)
{
    const QString step = QStringLiteral("reading the rows");
    // One command, so that the server may plan it in parallel (a cursor's
    // plan never is); its result comes whole.
    const TPostgresConnection::TStopCheck stop = fillerStop(filler);
    // The rows are asked for in binary, as setCell needs. The whole result stays in memory beside
    // the table until the method ends.
    PGresult *result = run(query.toUtf8(), step, stop, true);
    const auto clear = qScopeGuard([result] { PQclear(result); });
    fillRows(result, typeIds, filler, step);
}

void TPostgresConnection::readBatches(const QString &query, const QList<QByteArray> &parameters,
    const std::vector<unsigned> &typeIds, const QList<TFieldDef> &columns, const TReadControl &control,
    const std::function<bool(TMemTable &batch)> &take)
{
    const QString step = QStringLiteral("reading the rows");
    qint64 read = 0;
    // Reads the count by reference, so each progress call reports the rows handed over so far.
    // Without onProgress the read is never stopped from here.
    const TStopCheck stop = [&] { return control.onProgress && !control.onProgress(read); };
    std::vector<const char *> values;
    // A null QByteArray becomes an SQL NULL, while an empty one is passed as an empty text.
    for (const QByteArray &value : parameters)
        values.push_back(value.isNull() ? nullptr : value.constData());
    const QByteArray declare = "DECLARE zyr_rows NO SCROLL CURSOR FOR " + query.toUtf8();
    if (!PQsendQueryParams(m_connection, declare.constData(), int(values.size()), nullptr, values.data(),
            nullptr, nullptr, 0))
        fail(step);
    PQclear(wait(step, stop));
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(fetchRows) + " FROM zyr_rows";
    for (bool more = true; more;) {
        // Unlike readRows, this does not fetch ahead: no command is running while take has its
        // batch.
        PGresult *batch = run(fetch, step, stop, true);
        const auto clear = qScopeGuard([batch] { PQclear(batch); });
        const int rows = PQntuples(batch);
        TMemTable table;
        TTableFiller filler(table, columns, TReadControl());
        fillRows(batch, typeIds, filler, step);
        filler.finish();
        read += rows;
        // The table lives only for this turn of the loop. Only a short batch shows the end, so
        // take must accept an empty table: 20000 rows give two full batches and then one of none,
        // and a query without rows gives a single empty one.
        more = take(table) && rows == fetchRows;
    }
    PQclear(run("CLOSE zyr_rows", step, nullptr));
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

// Connects and describes once, then answers from what it kept until a read fails. A failure here
// drops the connection, so the next call begins with a new one.
QList<TFieldDef> TPostgresSource::columns(const TReadControl &control)
{
    if (m_described)
        return m_columns;
    const TPostgresConnection::TStopCheck stop
        = [&control] { return control.onProgress && !control.onProgress(0); };
    try {
        if (!m_connection)
            m_connection = std::make_unique<TPostgresConnection>(m_url, m_password, description(), stop);
        m_columns = m_connection->describe(m_query, &m_typeIds, stop);
    } catch (...) {
        m_connection.reset();
        throw;
    }
    m_described = true;
    return m_columns;
}

void TPostgresSource::read(const QList<TFieldDef> &columns, TMemTable &table, const TReadControl &control)
{
    // Calling columns() here also makes sure there is a connection and a list of type ids, which
    // the reads below use without checking.
    checkColumnsMatch(description(), this->columns(control), columns);
    TTableFiller filler(table, columns, control);
    try {
        // A whole read streams through COPY, which the server sends the
        // quickest; a preview fetches no more than it shows.
        if (control.rowLimit < 0)
            m_connection->copyRows(m_query, m_typeIds, filler);
        else if (control.rowLimit != 0)
            m_connection->readRows(m_query, m_typeIds, filler);
    } catch (...) {
        // A connection left inside a failed or cancelled command is not used
        // again; a command still running on the server is stopped first.
        m_connection->cancelRunning();
        m_connection.reset();
        // Without this the next columns() would answer from memory and leave read() with no
        // connection.
        m_described = false;
        throw;
    }
    // Also reached when the limit is 0 and no row is read, which leaves a table without rows.
    filler.finish();
}
