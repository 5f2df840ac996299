/*
 * Chooses a number of parts and runs them on threads that are all joined before runParallel
 * returns, so what they hold by reference outlives them.
 */
#include "platform/base/parallel.h"

#include <QByteArray>
#include <QThread>

#include <exception>
#include <thread>
#include <vector>

int parallelParts()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("ZYR_THREADS", &ok);
    // A value of 100 becomes 64; zero, a negative number or text falls through to the core count.
    if (ok && wanted > 0)
        return std::min(wanted, 64);
    return std::max(1, std::min(QThread::idealThreadCount(), 64));
}

void runParallel(int parts, const std::function<void(int part)> &work)
{
    if (parts <= 1) {
        if (parts == 1)
            work(0);
        return;
    }
    // One slot per part, so the threads store their exceptions without a lock.
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    auto runPart = [&](int part) {
        try {
            work(part);
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(parts - 1));
    // With 4 parts and two threads started, part 3 runs in the handler.
    try {
        for (int part = 1; part < parts; ++part)
            threads.emplace_back(runPart, part);
    } catch (...) {
        // No thread to be had: the parts not started run here.
        for (int part = int(threads.size()) + 1; part < parts; ++part)
            runPart(part);
    }
    runPart(0);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
}
