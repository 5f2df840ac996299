#pragma once

#include <QByteArray>
#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput;
// libFuzzer drives it when the build is instrumented, replay_main.cpp feeds
// it the corpus files otherwise.
namespace fuzzsupport {

// The program's own settings: Greek numbers, as the viewer runs.
inline void init()
{
    static const bool done = [] {
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        return true;
    }();
    (void)done;
}

// The input as bytes without a copy; valid for the call only.
inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A broken invariant (a round trip that does not hold) is a finding: abort,
// which libFuzzer and the replay runner both report with the input.
inline void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace fuzzsupport
