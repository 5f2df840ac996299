/*
 * Opens a file read-only, refuses it unless it is a regular one, and reads byte ranges at offsets
 * the caller gives. The constructor opens first and then asks fstat about the descriptor, so the
 * kind and size belong to the file actually read, even if its name is given to another meanwhile.
 * The reads all end in readInto(), which uses pread and so leaves the descriptor's own position
 * alone.
 */
#include "platform/base/inputfile.h"

#include "platform/base/error.h"
#include "platform/base/errortext.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void cannotReadBytes(const QString &path, qint64 offset, qint64 count)
{
    throwProblem(problemOf(QStringLiteral("%1: offset %2: cannot read %3 bytes"),
        QT_TRANSLATE_NOOP("TErrorTexts", "%1: θέση %2: δεν διαβάζονται %3 byte"), { path, offset, count }));
}

} // namespace

TInputFile::TInputFile(const QString &path)
    : m_path(path)
{
    // O_NONBLOCK: opening a FIFO that nobody writes would wait forever.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // The system's own words stay as they are.
    const auto cannotOpen = [&path](int error) {
        return ETranslated<EZyrError>(QStringLiteral("%1: cannot open: %2").arg(path, systemError(error)),
            { QT_TRANSLATE_NOOP("TErrorTexts", "%1: δεν ανοίγει: %2"), { path, systemError(error) } });
    };
    if (m_fd < 0)
        throw cannotOpen(errno);
    struct stat info {
    };
    if (::fstat(m_fd, &info) != 0) {
        // close() may overwrite errno, so the cause is kept first. The destructor does not run
        // when a constructor throws, so each refusal after the open closes the descriptor itself.
        const int error = errno;
        ::close(m_fd);
        throw cannotOpen(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(m_fd);
        const bool device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
        const char *kind = S_ISDIR(info.st_mode) ? "a folder"
            : S_ISFIFO(info.st_mode)             ? "a pipe"
            : device                             ? "a device"
                                                 : "not a regular file";
        // Tests the kinds in the same order as the chain above; a kind added to one must go into
        // the other, or the two messages would disagree.
        const char *text = S_ISDIR(info.st_mode) ? QT_TRANSLATE_NOOP("TErrorTexts", "φάκελος")
            : S_ISFIFO(info.st_mode)             ? QT_TRANSLATE_NOOP("TErrorTexts", "σωλήνωση")
            : device                             ? QT_TRANSLATE_NOOP("TErrorTexts", "συσκευή")
                     : QT_TRANSLATE_NOOP("TErrorTexts", "όχι κανονικό αρχείο");
        throw ETranslated<EZyrError>(QStringLiteral("%1: cannot read: it is %2; only regular files are read")
                                         .arg(path, QLatin1String(kind)),
            { QT_TRANSLATE_NOOP(
                  "TErrorTexts", "%1: δεν διαβάζεται: είναι %2· διαβάζονται μόνο κανονικά αρχεία"),
                { path, QCoreApplication::translate("TErrorTexts", text) } });
    }
    m_size = info.st_size;
}

TInputFile::~TInputFile()
{
    ::close(m_fd);
}

QByteArray TInputFile::read(qint64 offset, qint64 count)
{
    // Checked before the cast and the allocation, so a negative or enormous count ends in an error
    // naming the offset.
    if (offset < 0 || count < 0 || count > std::numeric_limits<qsizetype>::max() / 2)
        cannotReadBytes(m_path, offset, count);
    // Left uninitialized because readInto() either fills every byte or throws.
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    readInto(offset, bytes.data(), count);
    return bytes;
}

void TInputFile::readInto(qint64 offset, char *out, qint64 count)
{
    if (offset < 0 || count < 0)
        cannotReadBytes(m_path, offset, count);
    qint64 done = 0;
    // pread may return less than asked: for 10 bytes at offset 100, a first read of 6 leaves 4 to
    // read at 106. A count of 0 reads nothing.
    while (done < count) {
        const ssize_t got = ::pread(m_fd, out + done, size_t(count - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throwProblem(problemOf(QStringLiteral("%1: offset %2: cannot read: %3"),
                QT_TRANSLATE_NOOP("TErrorTexts", "%1: θέση %2: δεν διαβάζεται: %3"),
                { m_path, offset + done, systemError(errno) }));
        // Zero means end of file; without the throw the loop would never end.
        if (got == 0)
            throwProblem(problemOf(
                QStringLiteral("%1: offset %2: the file ended early (it changed while it was read)"),
                QT_TRANSLATE_NOOP(
                    "TErrorTexts", "%1: θέση %2: το αρχείο τελείωσε πρόωρα (άλλαξε ενώ διαβαζόταν)"),
                { m_path, offset + done }));
        done += got;
    }
}

QByteArray TInputFile::readWhole(const QString &path)
{
    TInputFile file(path);
    return file.readAll();
}
