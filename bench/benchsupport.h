#pragma once

// What the benchmark programs share: timings of this process (wall and CPU:
// the machine is shared, so the CPU time says more about our own work),
// medians, and the memory and load figures of /proc.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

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

} // namespace bench
