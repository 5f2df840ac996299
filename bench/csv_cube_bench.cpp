// Making a cube from CSV, as users do with zyr-tool make-cube: the example
// sales definition over generated rows (2,000,000 by default). Prints the
// median wall and CPU time of make-cube, then reads the cube back with
// zyr-tool info and prints that process's peak memory against the file's
// size. Each run is a process of its own, timed and measured by wait4.
//
//   csv_cube_bench [ROWS] [RUNS] [KEEP.qmx]
//
// KEEP keeps the cube made, e.g. a 10,000,000-row cube for the viewer.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 2000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 7;
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (rows <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: csv_cube_bench [ROWS] [RUNS] [KEEP.qmx]\n");
        return 2;
    }
    const QDir build(QCoreApplication::applicationDirPath() + u"/.."_s);
    const QString tool = build.filePath(u"src/zyr-tool"_s);
    const QString generator = build.filePath(u"examples/gen_sales"_s);
    const QString definition = QStringLiteral(ZYR_SOURCE_DIR "/examples/sales.json");
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"sales.csv"_s);
    const QString cube = keep.isEmpty() ? dir.filePath(u"sales.qmx"_s) : keep;

    if (runChild({ generator, csv, QString::number(rows) }).status != 0) {
        std::fprintf(stderr, "gen_sales failed (is %s built?)\n", qPrintable(generator));
        return 1;
    }
    Timing make;
    for (int i = 0; i < runs; ++i) {
        const ChildRun run = runChild({ tool, u"make-cube"_s, definition, csv, u"-o"_s, cube });
        if (run.status != 0) {
            std::fprintf(stderr, "make-cube failed with %d\n", run.status);
            return 1;
        }
        make.wall.push_back(run.wallMs);
        make.cpu.push_back(run.cpuMs);
    }
    const double csvMb = double(QFileInfo(csv).size()) / 1e6;
    const qint64 cubeBytes = QFileInfo(cube).size();

    std::vector<double> infoPeakKb, infoWall;
    for (int i = 0; i < 3; ++i) {
        const ChildRun info = runChild({ tool, u"info"_s, cube });
        if (info.status != 0) {
            std::fprintf(stderr, "info failed with %d\n", info.status);
            return 1;
        }
        infoPeakKb.push_back(double(info.peakKb));
        infoWall.push_back(info.wallMs);
    }
    const ChildRun idle = runChild({ tool, u"--help"_s });

    std::printf("rows %d, CSV %.1f MB, cube %.1f MB, cores %d, load %s\n", rows, csvMb,
        double(cubeBytes) / 1e6, QThread::idealThreadCount(), loadAverage().constData());
    std::printf("make-cube: wall median %.0f ms (min %.0f), cpu median %.0f ms, %d runs\n", median(make.wall),
        *std::min_element(make.wall.begin(), make.wall.end()), median(make.cpu), runs);
    std::printf(
        "info: wall median %.0f ms; peak memory %.1f MB = %.2f x file (the tool alone peaks at %.1f MB)\n",
        median(infoWall), median(infoPeakKb) / 1024, median(infoPeakKb) * 1024 / double(cubeBytes),
        double(idle.peakKb) / 1024);
    return 0;
}
