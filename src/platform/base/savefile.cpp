#include "platform/base/savefile.h"

#include "platform/base/error.h"
#include "platform/base/fileops.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw EZyrError(QStringLiteral("%1: cannot write: %2").arg(path, why));
}

[[noreturn]] void failErrno(const QString &path, const char *step, int error)
{
    fail(path,
        QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error))));
}

// Writes all bytes, going on after short writes and interruptions.
void writeAll(TFileOps &ops, int fd, QByteArrayView bytes, const QString &path)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ops.write(fd, data, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            failErrno(path, "write", errno);
        if (done == 0)
            fail(path, QStringLiteral("write: no byte was written"));
        data += done;
        left -= done;
    }
}

void writeAll(TFileOps &ops, int fd, const QList<QByteArrayView> &parts, const QString &path)
{
    for (const QByteArrayView bytes : parts)
        writeAll(ops, fd, bytes, path);
}

// A device or a pipe keeps its node: the bytes go straight into it.
void writeDirectly(
    TFileOps &ops, const QByteArray &target, const QList<QByteArrayView> &bytes, const QString &path)
{
    const int fd = ops.open(target, O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0)
        failErrno(path, "open", errno);
    try {
        writeAll(ops, fd, bytes, path);
    } catch (...) {
        ops.close(fd);
        throw;
    }
    if (ops.close(fd) != 0)
        failErrno(path, "close", errno);
}

QString temporaryName(const QString &target)
{
    return QStringLiteral("%1.%2.tmp")
        .arg(target)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Makes the rename itself durable. A file system that cannot sync a folder
// says EINVAL; that is no failure of the save.
void syncFolder(TFileOps &ops, const QString &folder, const QString &path)
{
    const int fd = ops.open(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        failErrno(path, "open the folder to sync it", errno);
    const int synced = ops.fsync(fd);
    const int error = errno;
    ops.close(fd);
    if (synced != 0 && error != EINVAL && error != ENOTSUP)
        failErrno(path, "sync the folder (the new file is in place but may not survive a crash)", error);
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    writeFileAtomically(path, QList<QByteArrayView> { bytes });
}

void writeFileAtomically(const QString &path, const QList<QByteArrayView> &bytes)
{
    TFileOps &ops = TFileOps::current();

    // Replace what a link points to, not the link.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink())
        target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    const QByteArray targetName = QFile::encodeName(target);

    struct stat existing {
    };
    const bool exists = ops.stat(targetName, &existing) == 0;
    if (!exists && errno != ENOENT)
        failErrno(path, "stat", errno);
    if (exists && !S_ISREG(existing.st_mode)) {
        if (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode)) {
            writeDirectly(ops, targetName, bytes, path);
            return;
        }
        fail(path, QStringLiteral("it exists and is not a regular file"));
    }

    // The temporary is created exclusively; a name already taken is tried again.
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tempName = QFile::encodeName(temporaryName(target));
        fd = ops.open(tempName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            failErrno(path, "create a temporary file", errno);
    }
    try {
        // The new file keeps the old one's permissions.
        if (exists && ops.fchmod(fd, existing.st_mode & 07777) != 0)
            failErrno(path, "set permissions", errno);
        writeAll(ops, fd, bytes, path);
        if (ops.fsync(fd) != 0)
            failErrno(path, "sync", errno);
    } catch (...) {
        ops.close(fd);
        ops.unlink(tempName);
        throw;
    }
    // Some file systems report a failed write only at close.
    if (ops.close(fd) != 0) {
        const int error = errno;
        ops.unlink(tempName);
        failErrno(path, "close", error);
    }
    if (ops.rename(tempName, targetName) != 0) {
        const int error = errno;
        ops.unlink(tempName);
        failErrno(path, "rename", error);
    }
    syncFolder(ops, QFileInfo(target).absolutePath(), path);
}
