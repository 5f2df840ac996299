#pragma once

// What the benchmark programs share: timings of this process (wall and CPU:
// the machine is shared, so the CPU time says more about our own work),
// medians, and the memory and load figures of /proc.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace bench {

// A small generator with the same sequence everywhere, for generated data.
struct Lcg {
    quint64 state = 88172645463325252ULL;
    quint32 next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(state >> 33);
    }
    quint32 below(quint32 n) { return quint32((quint64(next()) * n) >> 31); }
};

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// This process's CPU time in milliseconds.
inline double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Timing {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// One line of a timing: the median and least wall time, the median
// processor time and the number of runs, after a label padded to width.
inline void printTiming(const char *what, const Timing &t, int width = 40)
{
    std::printf("%-*s wall median %8.1f ms (min %8.1f)   cpu median %8.1f ms   %zu runs\n", width, what,
        median(t.wall), *std::min_element(t.wall.begin(), t.wall.end()), median(t.cpu), t.wall.size());
}

// Runs the work once and adds its wall and CPU milliseconds.
inline void timeMs(Timing &timing, const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double cpu0 = cpuMs();
    timer.start();
    work();
    timing.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    timing.cpu.push_back(cpuMs() - cpu0);
}

// The median wall time of that many runs of the work.
inline double medianMs(int runs, const std::function<void()> &work)
{
    Timing timing;
    for (int i = 0; i < runs; ++i)
        timeMs(timing, work);
    return median(timing.wall);
}

// Kilobytes of the process by their /proc/self/status key: "VmRSS:" is
// resident now, "VmHWM:" the peak since the last resetPeak().
inline qint64 statusKb(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// The one-minute load average, as the machine reports it.
inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("?");
}

// A child process's exit status (128 + the signal when a signal ended it,
// -1 when it could not start), wall and CPU time and peak resident memory,
// as wait4 reports them.
struct ChildRun {
    int status = -1;
    double wallMs = 0;
    double cpuMs = 0;
    long peakKb = 0;
};

// Runs command (the program found on PATH unless a path is given) with its
// standard output thrown away, and waits for it.
inline ChildRun runChild(const QStringList &command)
{
    std::vector<QByteArray> args;
    for (const QString &a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    ChildRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    rusage usage {};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.peakKb = usage.ru_maxrss;
    return run;
}

#ifdef ZYR_SOURCE_DIR
// The PostgreSQL server a benchmark runs against: the one the URL names,
// or, without a URL, a throwaway one (tests/source/postgres-server) in
// folder, stopped when this goes.
class BenchPostgres
{
public:
    BenchPostgres(const QString &url, const QString &folder)
        : m_url(url)
        , m_folder(folder)
    {
        if (!m_url.isEmpty())
            return;
        if (runChild({ script(), QStringLiteral("start"), m_folder }).status != 0)
            return;
        m_own = true;
        QFile file(m_folder + QStringLiteral("/url"));
        if (file.open(QIODevice::ReadOnly))
            m_url = QString::fromUtf8(file.readAll()).trimmed();
    }
    ~BenchPostgres()
    {
        if (m_own)
            runChild({ script(), QStringLiteral("stop"), m_folder });
    }
    BenchPostgres(const BenchPostgres &) = delete;
    BenchPostgres &operator=(const BenchPostgres &) = delete;

    // Empty when no server could be started.
    const QString &url() const { return m_url; }

private:
    static QString script() { return QStringLiteral(ZYR_SOURCE_DIR "/tests/source/postgres-server"); }

    QString m_url;
    QString m_folder;
    bool m_own = false;
};
#endif

} // namespace bench
