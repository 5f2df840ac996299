/*
 * Turns the user's name for a database into a source of rows. A text is parsed into a TSourceUrl,
 * whose kind then decides which TRowSource is opened for a query. Listing tables takes the same
 * path: a catalog query chosen by kind runs through an ordinary source into a temporary table.
 * Malformed URLs, and those holding a password, are refused during parsing, before any source
 * exists.
 */
#include "source/databasesource.h"

#include "platform/base/errortext.h"
#include "source/postgressource.h"
#include "source/sqlitesource.h"

#include <QRegularExpression>
#include <QUrl>

#include <libpq-fe.h>

QString TSourceUrl::text() const
{
    return kind == skSqlite ? QStringLiteral("sqlite:") + path : url;
}

// The prefix alone picks the kind, and it is matched case-sensitively. Only the field belonging to
// that kind is filled; the other stays empty.
TSourceUrl parseSourceUrl(const QString &text)
{
    TSourceUrl source;
    if (text.startsWith(QLatin1String("sqlite:"))) {
        source.kind = TSourceUrl::skSqlite;
        // Drops the seven characters of "sqlite:", so "sqlite:/tmp/a.db" gives "/tmp/a.db".
        source.path = text.mid(7);
        if (source.path.isEmpty())
            throw ETranslated<EUsageError>(
                QStringLiteral("sqlite: needs the database file's path (sqlite:PATH)"),
                { QT_TRANSLATE_NOOP("TErrorTexts",
                      "sqlite: χρειάζεται τη διαδρομή του αρχείου της βάσης (sqlite:ΔΙΑΔΡΟΜΗ)"),
                    {} });
        return source;
    }
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://")))
        throw ETranslated<EUsageError>(
            QStringLiteral("\"%1\" is no database URL: use sqlite:PATH or postgresql://user@host:port/dbname")
                .arg(text),
            { QT_TRANSLATE_NOOP("TErrorTexts",
                  "το «%1» δεν είναι διεύθυνση βάσης: γράψτε sqlite:ΔΙΑΔΡΟΜΗ ή "
                  "postgresql://χρήστης@διακομιστής:θύρα/βάση"),
                { text } });
    // libpq allocates the message, so it is copied into a QString before PQfreemem. A null message
    // on failure means that memory ran out.
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw EUsageError(QStringLiteral("%1: %2").arg(text, message));
    }
    // Looking at the parsed options finds a password in either place, user:secret@ or ?password=.
    // PQconninfoParse adds no defaults, so one set in PGPASSWORD does not count here.
    bool password = false;
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            password = true;
    // Freed before the throw below, which would otherwise leak the options.
    PQconninfoFree(options);
    if (password)
        throw ETranslated<EUsageError>(
            QStringLiteral("the URL holds a password; a password is never given on the command "
                           "line: put it in ~/.pgpass (or PGPASSWORD) where libpq finds it"),
            { QT_TRANSLATE_NOOP("TErrorTexts",
                  "η διεύθυνση έχει κωδικό πρόσβασης· ένας κωδικός δεν γράφεται ποτέ στη γραμμή εντολών: "
                  "βάλτε τον στο ~/.pgpass (ή στο PGPASSWORD), όπου τον βρίσκει η libpq"),
                {} });
    source.kind = TSourceUrl::skPostgres;
    source.url = text;
    return source;
}

QString postgresUrl(
    const QString &host, int port, const QString &database, const QString &user, const QString &sslMode)
{
    const auto encoded
        = [](const QString &part) { return QString::fromLatin1(QUrl::toPercentEncoding(part)); };
    QString url = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        url += encoded(user) + QLatin1Char('@');
    // An IPv6 address goes in brackets; anything else is encoded, so that no
    // field can add a part of its own to the URL (a password, say).
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$"));
    url += ipv6.match(host).hasMatch() ? QLatin1Char('[') + host + QLatin1Char(']') : encoded(host);
    if (port > 0)
        url += QLatin1Char(':') + QString::number(port);
    if (!database.isEmpty())
        url += QLatin1Char('/') + encoded(database);
    if (!sslMode.isEmpty())
        url += QStringLiteral("?sslmode=") + encoded(sslMode);
    return url;
}

std::unique_ptr<TRowSource> openDatabaseSource(
    const TSourceUrl &url, const QString &query, const QString &password)
{
    // The password is used only for PostgreSQL.
    if (url.kind == TSourceUrl::skSqlite)
        return std::make_unique<TSqliteSource>(url.path, query);
    return std::make_unique<TPostgresSource>(url.url, query, password);
}

QStringList databaseTables(const TSourceUrl &url, const QString &password, const TReadControl &control)
{
    // The underscore is escaped because LIKE takes it as any character: unescaped, a user's table
    // "sqlites" would be hidden too. PostgreSQL names outside the public schema carry their
    // schema, as in "sales.orders".
    const QString query = url.kind == TSourceUrl::skSqlite
        ? QStringLiteral("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') "
                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")
        : QStringLiteral("SELECT CASE WHEN table_schema = 'public' THEN '' ELSE table_schema || '.' END "
                         "|| table_name FROM information_schema.tables "
                         "WHERE table_schema NOT IN ('pg_catalog', 'information_schema') ORDER BY 1");
    const std::unique_ptr<TRowSource> source = openDatabaseSource(url, query, password);
    TMemTable table;
    // The source's own column definitions shape the table; both queries select a single column,
    // hence column(0) below.
    const QList<TFieldDef> columns = source->columns(control);
    source->read(columns, table, control);
    QStringList names;
    for (int row = 0; row < table.rowCount(); ++row)
        names << table.column(0).string(row);
    return names;
}
