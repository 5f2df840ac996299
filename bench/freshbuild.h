#pragma once

// What a user meets when a cube file opens: the file read and the first
// build after it, in a fresh process with the file in the page cache. Each
// run is a process of its own (a bench program with --child FILE), so that
// neither the allocator's kept memory nor a warm cache of an earlier build
// hides the figures. Several programs (say a baseline build of the same
// bench and this one) run in turn, A B A B, so that a busy machine weighs
// on each alike.

#include "benchsupport.h"
#include "cube/cubefile.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <vector>

namespace bench {

// The child: reads the file, builds its cube once and prints
// "load_ms build_ms load_cpu_ms build_cpu_ms result_rows".
inline int freshChild(const QString &file)
{
    TUniCube cube;
    TMemTable source;
    Timing load, build;
    timeMs(load, [&] { ReadCubeFile(file, cube, source); });
    timeMs(build, [&] { cube.SetDecisionDataset(&source); });
    std::printf("%.1f %.1f %.1f %.1f %d\n", load.wall[0], build.wall[0], load.cpu[0], build.cpu[0],
        cube.DataSet()->recordCount());
    std::fflush(stdout);
    // The process ends here: what is freed at its end is no part of the open.
    std::_Exit(0);
}

// The parent: runs times each program (this one when none is given) with
// --child file, in turn, and prints the medians of each.
inline int freshRuns(const QString &file, int runs, QStringList programs)
{
    if (programs.isEmpty())
        programs << QCoreApplication::applicationFilePath();
    {
        // Into the page cache.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        while (!in.read(1 << 22).isEmpty()) { }
    }
    struct Figures {
        Timing load, build;
        int rows = 0;
    };
    std::vector<Figures> figures(size_t(programs.size()));
    for (int i = 0; i < runs; ++i)
        for (qsizetype p = 0; p < programs.size(); ++p) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(programs[p], { QStringLiteral("--child"), file });
            if (!process.waitForFinished(600000) || process.exitCode() != 0) {
                std::fprintf(stderr, "%s did not finish\n", qPrintable(programs[p]));
                return 1;
            }
            const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
            if (f.size() != 5) {
                std::fprintf(stderr, "unexpected output from %s\n", qPrintable(programs[p]));
                return 1;
            }
            Figures &to = figures[size_t(p)];
            to.load.wall.push_back(f[0].toDouble());
            to.build.wall.push_back(f[1].toDouble());
            to.load.cpu.push_back(f[2].toDouble());
            to.build.cpu.push_back(f[3].toDouble());
            to.rows = f[4].toInt();
        }
    std::printf("%s: fresh processes, cores %d, load after %s\n", qPrintable(file),
        QThread::idealThreadCount(), loadAverage().constData());
    for (qsizetype p = 0; p < programs.size(); ++p) {
        const Figures &f = figures[size_t(p)];
        std::printf("%s (result rows %d)\n", qPrintable(programs[p]), f.rows);
        printTiming("  read (load_ms)", f.load, 24);
        printTiming("  first build", f.build, 24);
    }
    return 0;
}

// The bench's own modes for a cube file: --child FILE, and
// --fresh FILE [RUNS] [PROGRAM...]. -1 when the arguments name neither.
inline int freshModes(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return freshChild(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && QByteArray(argv[1]) == "--fresh") {
        const int runs = argc > 3 ? atoi(argv[3]) : 7;
        QStringList programs;
        for (int i = 4; i < argc; ++i)
            programs << QString::fromLocal8Bit(argv[i]);
        return runs > 0 ? freshRuns(QString::fromLocal8Bit(argv[2]), runs, programs) : 2;
    }
    return -1;
}

} // namespace bench
