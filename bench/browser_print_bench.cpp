// Printing a whole browser report from the tool against exporting it:
// wall time and peak memory (the child's maximum resident set) of
//   zyr-tool export-browser FILE -o OUT.txt
//   zyr-tool print-browser FILE -o OUT.pdf
// The printed report must stay within twice the export's peak.
//   browser_print_bench FILE.pbw ZYR-TOOL [OUTDIR]
// Make FILE with browser_load_bench --write FILE [toprows] (three levels)
// or --write-wide FILE [rows] (one level of 8 columns).
#include "benchsupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

struct Run {
    int code = -1;
    double ms = 0;
    long peakKb = 0;
};

// Runs a program to its end; its exit code, wall time and peak memory.
Run runChild(const std::vector<QByteArray> &arguments)
{
    std::vector<char *> argv;
    for (const QByteArray &a : arguments)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    Run run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) < 0)
        return run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: browser_print_bench FILE.pbw ZYR-TOOL [OUTDIR]\n");
        return 2;
    }
    const QByteArray file = argv[1];
    const QByteArray tool = argv[2];
    QTemporaryDir temporary;
    const QString dir = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path();
    const QByteArray text = (dir + QStringLiteral("/out.txt")).toLocal8Bit();
    const QByteArray pdf = (dir + QStringLiteral("/out.pdf")).toLocal8Bit();
    std::printf("file %s (%.1f MB), load average %s\n", file.constData(),
        double(QFileInfo(QString::fromLocal8Bit(file)).size()) / 1e6, bench::loadAverage().constData());

    const Run exported = runChild({ tool, "export-browser", file, "-o", text });
    std::printf("export-browser -o out.txt   exit %d  wall %9.1f ms  peak %8ld KB  (%.1f MB written)\n",
        exported.code, exported.ms, exported.peakKb,
        double(QFileInfo(QString::fromLocal8Bit(text)).size()) / 1e6);
    const Run printed = runChild({ tool, "print-browser", file, "-o", pdf });
    std::printf("print-browser -o out.pdf    exit %d  wall %9.1f ms  peak %8ld KB  (%.1f MB written)\n",
        printed.code, printed.ms, printed.peakKb,
        double(QFileInfo(QString::fromLocal8Bit(pdf)).size()) / 1e6);
    const double ratio = exported.peakKb > 0 ? double(printed.peakKb) / double(exported.peakKb) : 0;
    std::printf("peak memory print / export: %.2f (target at most 2.00)\n", ratio);
    return exported.code == 0 && printed.code == 0 ? 0 : 1;
}
