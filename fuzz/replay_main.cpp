// Feeds every file of the given folders (and files) to the fuzz target's
// entry, once each, as libFuzzer would replay a corpus. Built with any
// compiler, so that the corpora run with the normal tests. Exit 1 when a
// folder is missing or holds nothing, since a corpus that is not there
// tests nothing; a failing input aborts and names itself first.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool replay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::fprintf(stderr, "replay: %s\n", qPrintable(path));
    std::fflush(stderr);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    bool ok = true;
    // A folder given with a leading "?" may be absent (the regression inputs).
    for (int i = 1; i < argc; ++i) {
        QString path = QString::fromLocal8Bit(argv[i]);
        const bool optional = path.startsWith(QLatin1Char('?'));
        if (optional)
            path.remove(0, 1);
        const QFileInfo info(path);
        if (info.isFile()) {
            ok = replay(path) && ok;
            ++inputs;
            continue;
        }
        if (!info.isDir()) {
            if (!optional) {
                std::fprintf(stderr, "replay: no corpus at %s\n", qPrintable(path));
                ok = false;
            }
            continue;
        }
        QStringList files;
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString &f : std::as_const(files)) {
            ok = replay(f) && ok;
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    if (inputs == 0) {
        std::fprintf(stderr, "replay: no input at all\n");
        return 1;
    }
    return ok ? 0 : 1;
}
