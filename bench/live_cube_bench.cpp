// A live cube over many rows in PostgreSQL, the typical cube of three shown
// dimensions and two summaries: zyr-tool dump-cube building it live (one
// aggregate query, then our build, the whole result printed) against psql
// running the same aggregate query with its output thrown away, each run a
// process of its own timed and measured by wait4; medians of the runs.
//
//   live_cube_bench [ROWS] [RUNS] [POSTGRES_URL]
// Rows default to 10,000,000. Without a URL a throwaway server is started
// (tests/source/postgres-server).

#include "benchsupport.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "source/livecube.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 10000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    QString url = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (rows <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: live_cube_bench [ROWS] [RUNS] [POSTGRES_URL]\n");
        return 2;
    }
    const QDir build(QCoreApplication::applicationDirPath() + u"/.."_s);
    const QString tool = build.filePath(u"src/zyr-tool"_s);
    QTemporaryDir dir;
    const BenchPostgres server(url, dir.filePath(u"pg"_s));
    if (server.url().isEmpty()) {
        std::fprintf(stderr, "could not start a PostgreSQL server\n");
        return 1;
    }
    url = server.url();
    int status = 0;

    QElapsedTimer loading;
    loading.start();
    const QString fill
        = u"DROP TABLE IF EXISTS live_sales; CREATE TABLE live_sales AS SELECT 'Περιφέρεια ' || (i % 13) AS "
          "region, 'Πόλη ' || (i::int8 * 7 % 211) AS city, 'Είδος ' || (i % 17) AS product, "
          "(i % 1000)::bigint AS qty, (i % 10007) / 4.0::float8 AS amount "
          "FROM generate_series(1, %1) AS i"_s.arg(rows);
    status = runChild({ u"psql"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, url, u"-c"_s, fill, u"-c"_s,
                          u"VACUUM ANALYZE live_sales"_s })
                 .status;
    if (status != 0) {
        std::fprintf(stderr, "could not fill the table\n");
        return status;
    }
    const double loadSeconds = double(loading.elapsed()) / 1000;

    const QString query = u"SELECT region, city, product, qty, amount FROM live_sales"_s;
    const QString cube = dir.filePath(u"sales.qmc"_s);
    status = runChild({ tool, u"make-cube"_s, u"--db"_s, url, u"--sql"_s, query, u"-o"_s, cube }).status;
    if (status != 0) {
        std::fprintf(stderr, "make-cube failed (%d)\n", status);
        return status;
    }
    // The aggregate query the cube sends, for psql to run the same.
    QString aggregate;
    qint64 groups = 0;
    try {
        TUniCube probe;
        TLiveCube live(readLiveCubeFile(cube), probe, cube);
        aggregate = live.aggregateQuery().replace(u'\n', u' ');
        probe.BuildCube();
        groups = live.lastGroupCount();
    } catch (const EZyrError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        status = 1;
        return status;
    }
    std::printf("%d rows (loaded in %.0f s), %lld groups, %d runs, load average %s\n", rows, loadSeconds,
        static_cast<long long>(groups), runs, loadAverage().constData());
    std::printf("query: %s\n", qPrintable(aggregate));

    std::vector<double> reference, ours, peakKb;
    for (int i = 0; i < runs && status == 0; ++i) {
        reference.push_back(
            runChild({ u"psql"_s, u"-X"_s, u"-q"_s, url, u"-o"_s, u"/dev/null"_s, u"-c"_s, aggregate })
                .wallMs);
        const ChildRun run = runChild({ tool, u"dump-cube"_s, cube });
        status = run.status;
        ours.push_back(run.wallMs);
        peakKb.push_back(double(run.peakKb));
    }
    if (status != 0) {
        std::fprintf(stderr, "dump-cube failed (%d)\n", status);
        return status;
    }
    const double ref = median(reference), own = median(ours);
    std::printf("psql -c AGGREGATE -o /dev/null: median %.0f ms\n", ref);
    std::printf("zyr-tool dump-cube FILE.qmc: median %.0f ms = %.2f x\n", own, own / ref);
    std::printf("zyr-tool dump-cube FILE.qmc: peak memory median %.1f MiB\n", median(peakKb) / 1024);
    std::printf("load average after: %s\n", loadAverage().constData());
    return status;
}
