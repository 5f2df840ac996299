// The viewer opening a cube: from the start of the process until the cube
// grid and the chart have been drawn and the program waits for the user.
// Each run is a process of its own (this program again, with --child),
// which prints its own time since the kernel started it, the peak memory,
// and how often each view was painted.
//
//   viewer_open_bench FILE.qmx [RUNS]
//
// Run it with a display (xvfb-run -a) or QT_QPA_PLATFORM=offscreen. The
// cubes of the measurements: cubefile_bench --write (10,000,000 rows, three
// shown dimensions) and cube_distinct_bench's (one dimension of 1,000,000
// distinct customers).

#include "app/application.h"
#include "app/mainform.h"
#include "benchsupport.h"
#include "platform/chart/chartwidget.h"
#include "views/cubegrid.h"

#include <QAbstractEventDispatcher>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

// Milliseconds since the kernel started this process.
double msSinceProcessStart()
{
    QFile stat(u"/proc/self/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Field 22 (start time in clock ticks since boot) counts from after the
    // command's name, which may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

class TPaintCounter : public QObject
{
public:
    int gridPaints = 0;
    int chartPaints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (QObject *p = watched->parent(); p && qobject_cast<TCubeGrid *>(p))
                ++gridPaints; // the grid paints its viewport
            else if (qobject_cast<TChart *>(watched))
                ++chartPaints;
        }
        return false;
    }
};

int child(int argc, char **argv, const QString &file)
{
    TZyrApplication app(argc, argv);
    TPaintCounter counter;
    app.installEventFilter(&counter);
    TMainFRM window;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    window.openCommandLineFile({ QCoreApplication::applicationFilePath(), file });
    // Ready: both views drawn and the event loop about to wait for input.
    QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app, [&] {
            if (counter.gridPaints == 0 || counter.chartPaints == 0)
                return;
            std::printf("%.1f %lld %d %d\n", msSinceProcessStart(), statusKb("VmHWM:"), counter.gridPaints,
                counter.chartPaints);
            std::fflush(stdout);
            _exit(0);
        });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewer_open_bench FILE.qmx [RUNS]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? atoi(argv[2]) : 7;
    std::vector<double> ready, peakMb;
    int gridPaints = 0, chartPaints = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), { u"--child"_s, file });
        // A slow open is a figure too: minutes are waited for.
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            std::fprintf(stderr, "the viewer did not become ready\n");
            return 1;
        }
        const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 4) {
            std::fprintf(stderr, "unexpected output from the viewer\n");
            return 1;
        }
        ready.push_back(figures[0].toDouble());
        peakMb.push_back(figures[1].toDouble() / 1024);
        gridPaints = figures[2].toInt();
        chartPaints = figures[3].toInt();
    }
    std::printf(
        "open to ready: median %.0f ms (min %.0f) of %d; peak memory median %.0f MB; cores %d, load %s\n",
        median(ready), *std::min_element(ready.begin(), ready.end()), runs, median(peakMb),
        QThread::idealThreadCount(), loadAverage().constData());
    std::printf("paints until ready (last run): grid %d, chart %d\n", gridPaints, chartPaints);
    return 0;
}
