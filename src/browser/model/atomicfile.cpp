#include "browser/model/atomicfile.h"

#include "platform/base/error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TAtomicFile::TAtomicFile(const QString &target)
    : m_target(target)
{
    const QFileInfo info(target);
    if (info.isDir())
        throw EZyrError(u"%1: cannot write: it is a folder"_s.arg(target));
    // A device or a pipe is never renamed over (as root that would replace
    // the node itself); an export into one is refused.
    struct stat existing {
    };
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0 && !S_ISREG(existing.st_mode))
        throw EZyrError(u"%1: cannot write: it is not a regular file"_s.arg(target));
    const QString folder = info.absolutePath();
    // Our own name rather than mkstemp: the file gets the usual permissions
    // (0666 less the umask), as a file written directly would.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = u"%1/.%2.%3.tmp"_s.arg(folder, info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray path = QFile::encodeName(name);
        m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temp = name;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw EZyrError(u"%1: cannot write: %2"_s.arg(target, QString::fromLocal8Bit(std::strerror(errno))));
}

TAtomicFile::~TAtomicFile()
{
    if (!m_done)
        discard();
}

void TAtomicFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlink(QFile::encodeName(m_temp).constData());
    m_done = true;
}

void TAtomicFile::fail(const QString &what, int error)
{
    discard();
    throw EZyrError(u"%1: cannot %2: %3"_s.arg(m_target, what, QString::fromLocal8Bit(std::strerror(error))));
}

void TAtomicFile::write(const char *data, qsizetype size)
{
    if (m_fd < 0)
        fail(u"write"_s, EBADF);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(u"write"_s, n < 0 ? errno : ENOSPC);
        data += n;
        size -= n;
    }
}

void TAtomicFile::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void TAtomicFile::commit()
{
    if (m_done)
        throw EZyrError(u"%1: cannot write: the file was already closed"_s.arg(m_target));
    if (m_fd < 0) {
        m_fd = ::open(QFile::encodeName(m_temp).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail(u"write"_s, errno);
    }
    if (::fsync(m_fd) != 0)
        fail(u"write"_s, errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(u"write"_s, errno);
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(u"replace"_s, errno);
    m_done = true;
    // The rename is only durable once the folder is synced; a failure here
    // leaves a complete file, so it is not reported.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
