// Making a cube from a database, as users do with zyr-tool make-cube --db:
// 2,000,000 rows of 8 columns from a SQLite file and from a PostgreSQL
// server, against the databases' own clients reading the same query
// (sqlite3 printing to /dev/null; psql's \copy to /dev/null), each run a
// process of its own timed and measured by wait4. The finished table's size
// is counted in a process of its own (tableBytesOf).
//
//   database_cube_bench [ROWS] [RUNS] [POSTGRES_URL]
// Without a URL a throwaway server is started (tests/source/postgres-server).

#include "benchsupport.h"
#include "platform/table/memtable.h"
#include "source/databasesource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

// Fills the table with values worked out from the row number alone, so each run gets the same
// data. Row 1501 becomes Region 1, City 7, 2020-01-02, flag 0, qty 501, amount 375.25, big 1501000
// and price 131. The SQL that fills PostgreSQL in main uses the same formulas; change both
// together, or the two parts no longer measure the same rows.
bool makeSqlite(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // The closing BEGIN leaves a transaction open until the COMMIT after the loop. Without it
    // SQLite would commit each insert by itself, which is far slower for millions of rows.
    sqlite3_exec(db,
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE sales (region TEXT, city TEXT, day "
        "DATE, "
        "flag BOOLEAN, qty MEDIUMINT, amount REAL, big BIGINT, price REAL); BEGIN",
        nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO sales VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    const QDate start(2020, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        const QByteArray region = "Region " + QByteArray::number(i % 20);
        // Widened before the multiplication, since i * 7 would overflow an int above 306,783,378.
        // As 7 and 500 share no factor, the cities run through all 500 values.
        const QByteArray city = "City " + QByteArray::number(qint64(i) * 7 % 500);
        const QByteArray day = start.addDays(i % 1500).toString(Qt::ISODate).toLatin1();
        // SQLITE_TRANSIENT has SQLite copy the bytes: a binding outlives sqlite3_reset, while
        // these arrays end with each pass of the loop.
        sqlite3_bind_text(insert, 1, region.constData(), int(region.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, city.constData(), int(city.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, day.constData(), int(day.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, i % 3 == 0);
        sqlite3_bind_int(insert, 5, i % 1000);
        sqlite3_bind_double(insert, 6, (i % 10007) / 4.0);
        sqlite3_bind_int64(insert, 7, qint64(i) * 1000);
        sqlite3_bind_double(insert, 8, (i % 977) * 0.25);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before it takes new bindings.
        sqlite3_reset(insert);
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has a
    // prepared statement.
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Bytes of the table's columns: values, null bits and dictionaries.
qint64 tableBytes(const TMemTable &table)
{
    // An estimate from row counts and value widths, not a measurement of the allocator, so spare
    // capacity is not in it.
    qint64 bytes = 0;
    const qint64 rows = table.rowCount();
    for (int c = 0; c < table.fieldCount(); ++c) {
        const TMemColumn &column = table.column(c);
        // One null bit per row: 250,000 bytes a column for 2,000,000 rows.
        bytes += rows / 8;
        switch (column.kind()) {
        case TColumnKind::String: {
            // A text column counts a four-byte code per row, and each distinct text once below.
            bytes += rows * 4;
            const TStringDictionary &texts = column.dictionary();
            // Two bytes per UTF-16 unit plus 8 for the entry: "Region 7" counts 8 * 2 + 8 = 24
            // bytes.
            for (qsizetype code = 0; code < texts.size(); ++code)
                bytes += texts.view(code).size() * 2 + 8;
            break;
        }
        case TColumnKind::Integer:
            bytes += rows * (column.dataType() == ftLargeint ? 8 : 4);
            break;
        case TColumnKind::Boolean:
            bytes += rows * 4;
            break;
        case TColumnKind::Real:
        case TColumnKind::DateTime:
            bytes += rows * 8;
            break;
        }
    }
    return bytes;
}

// The finished table's bytes, counted in a process of its own: a child's
// peak as wait4 reports it starts from its parent's peak (exec takes over
// the parent's memory figures when the child is spawned sharing them), so
// this process never holds a table while it measures make-cube.
qint64 tableBytesOf(const QString &url, const QString &query)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { u"--table-bytes"_s, url, query });
    // -1 sets no time limit, as reading a large table may take longer than the default 30 seconds.
    // A child that cannot be started also ends here.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLongLong();
}

// Runs in the child that tableBytesOf starts. The number must stay alone on standard output,
// because the parent parses all of it as one integer.
int printTableBytes(const QString &url, const QString &query)
{
    TMemTable table;
    const auto source = openDatabaseSource(parseSourceUrl(url), query);
    source->read(source->columns({}), table, {});
    std::printf("%lld\n", static_cast<long long>(tableBytes(table)));
    return 0;
}

// Entry i of each vector belongs to run i; add() keeps them the same length. Peak memory is kept
// for make-cube but not for the reference.
struct Figures {
    std::vector<double> reference, ours;
    std::vector<double> referenceCpu, oursCpu;
    std::vector<double> peakKb;
    void add(const ChildRun &referenceRun, const ChildRun &run)
    {
        reference.push_back(referenceRun.wallMs);
        referenceCpu.push_back(referenceRun.cpuMs);
        ours.push_back(run.wallMs);
        oursCpu.push_back(run.cpuMs);
        peakKb.push_back(double(run.peakKb));
    }
};

void report(const char *name, const char *reference, const Figures &f, qint64 table, long idleKb)
{
    // The ratios are ours divided by the reference, so above 1 means make-cube is slower: 500 ms
    // against 250 ms prints 2.00 x. peakKb is in KiB, hence the 1024, while the table size is in
    // bytes.
    const double ref = median(f.reference), own = median(f.ours), peak = median(f.peakKb) / 1024;
    std::printf(
        "%s: %s median %.0f ms; make-cube median %.0f ms = %.2f x\n", name, reference, ref, own, own / ref);
    // On a loaded machine the processor time of the two is the steadier figure.
    const double refCpu = median(f.referenceCpu), ownCpu = median(f.oursCpu);
    std::printf("%s: processor time median %.0f ms against %.0f ms = %.2f x\n", name, ownCpu, refCpu,
        ownCpu / refCpu);
    // The sum with 64 MiB is printed for comparison with the peak; nothing here fails when the
    // peak is higher.
    std::printf(
        "%s: make-cube peak %.1f MiB; finished table %.1f MiB + 64 MiB = %.1f MiB; the tool alone %.1f "
        "MiB\n",
        name, peak, double(table) / 1048576, double(table) / 1048576 + 64, double(idleKb) / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before ROWS is parsed: atoi would turn "--table-bytes" into 0 and the child would
    // end with the usage message.
    if (argc == 4 && QByteArray(argv[1]) == "--table-bytes")
        return printTableBytes(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // atoi gives 0 for text that is no number, which the check below turns into the usage message.
    const int rows = argc > 1 ? atoi(argv[1]) : 2000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    QString url = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (rows <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: database_cube_bench [ROWS] [RUNS] [POSTGRES_URL]\n");
        return 2;
    }
    // The tool is found relative to this program, so both must come from the same build tree.
    const QDir build(QCoreApplication::applicationDirPath() + u"/.."_s);
    const QString tool = build.filePath(u"src/zyr-tool"_s);
    // Holds the database, the cube and the server's directory. It is declared before the server
    // object and so destroyed after it, which keeps the directory in place until the server object
    // is gone.
    QTemporaryDir dir;
    const QString query = u"SELECT region, city, day, flag, qty, amount, big, price FROM sales"_s;
    const QString cube = dir.filePath(u"sales.qmx"_s);
    std::printf("%d rows x 8 columns, %d runs, load average %s\n", rows, runs, loadAverage().constData());
    // Peak of a run that does no cube work, as a baseline for the peaks in the reports.
    const long idleKb = runChild({ tool, u"--help"_s }).peakKb;

    // SQLite.
    const QString db = dir.filePath(u"sales.db"_s);
    if (!makeSqlite(db, rows)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(db));
        return 1;
    }
    const qint64 sqliteTable = tableBytesOf(u"sqlite:"_s + db, query);
    Figures sqlite;
    // Reference and tool take turns, so that a change in the machine's load falls on both.
    for (int i = 0; i < runs; ++i) {
        const ChildRun reference = runChild({ u"sqlite3"_s, db, query });
        const ChildRun run = runChild(
            { tool, u"make-cube"_s, u"--db"_s, u"sqlite:"_s + db, u"--sql"_s, query, u"-o"_s, cube });
        if (run.status != 0) {
            std::fprintf(stderr, "make-cube failed (%d)\n", run.status);
            return 1;
        }
        sqlite.add(reference, run);
    }
    report("SQLite", "sqlite3 DB QUERY >/dev/null", sqlite, sqliteTable, idleKb);

    // PostgreSQL.
    const BenchPostgres server(url, dir.filePath(u"pg"_s));
    if (server.url().isEmpty()) {
        std::fprintf(stderr, "could not start a PostgreSQL server\n");
        return 1;
    }
    url = server.url();
    const QString fill
        = u"DROP TABLE IF EXISTS sales; CREATE TABLE sales AS SELECT 'Region ' || (i % 20) AS region, "
          "'City ' || (i::int8 * 7 % 500) AS city, DATE '2020-01-01' + (i % 1500) AS day, "
          "i % 3 = 0 AS flag, i % 1000 AS qty, (i % 10007) / 4.0::float8 AS amount, "
          "i::int8 * 1000 AS big, (i % 977) * 0.25::float8 AS price "
          "FROM generate_series(1, %1) AS i"_s.arg(rows);
    // ON_ERROR_STOP makes psql exit with an error when a statement fails. VACUUM needs a -c of its
    // own: several statements in one -c run as a single transaction, and VACUUM cannot run inside
    // one.
    int status = runChild({ u"psql"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, url, u"-c"_s, fill, u"-c"_s,
                              u"VACUUM ANALYZE sales"_s })
                     .status;
    if (status == 0) {
        const qint64 postgresTable = tableBytesOf(url, query);
        Figures postgres;
        // The first failing make-cube ends the loop and its status is kept, so the report is left
        // out and main returns 1.
        for (int i = 0; i < runs && status == 0; ++i) {
            const ChildRun reference
                = runChild({ u"psql"_s, url, u"-c"_s, u"\\copy (%1) to '/dev/null'"_s.arg(query) });
            const ChildRun run
                = runChild({ tool, u"make-cube"_s, u"--db"_s, url, u"--sql"_s, query, u"-o"_s, cube });
            status = run.status;
            postgres.add(reference, run);
        }
        if (status == 0)
            report("PostgreSQL", "psql \\copy (QUERY) to /dev/null", postgres, postgresTable, idleKb);
    }
    if (status != 0)
        std::fprintf(stderr, "the PostgreSQL part failed (%d)\n", status);
    return status == 0 ? 0 : 1;
}
