#include "platform/base/savefile.h"

#include "platform/base/error.h"
#include "platform/base/fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// ---- Temporaries removed on a signal ---------------------------------------

namespace {

constexpr int InterruptSlots = 32;
constexpr size_t InterruptPathBytes = 4096;

// state: 0 free, 1 being filled, 2 a live temporary.
struct TInterruptSlot {
    std::atomic<int> state { 0 };
    char path[InterruptPathBytes];
};

TInterruptSlot interruptSlots[InterruptSlots];
constexpr int InterruptSignals[] = { SIGINT, SIGTERM, SIGHUP };

void removeTemporariesOnSignal(int signal)
{
    const int savedErrno = errno;
    for (TInterruptSlot &slot : interruptSlots)
        if (slot.state.load(std::memory_order_acquire) == 2)
            ::unlink(slot.path);
    errno = savedErrno;
    // SA_RESETHAND put the default action back; the signal, blocked while
    // this runs, is delivered again as soon as the handler returns.
    std::raise(signal);
}

// Each time a temporary is made, so that a signal given back its default
// action since (a child process after fork) is caught too.
void setInterruptHandlers() noexcept
{
    for (const int signal : InterruptSignals) {
        struct sigaction old {
        };
        if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO)
            || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {
        };
        action.sa_handler = removeTemporariesOnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

int registerInterruptedTemporary(const QByteArray &path) noexcept
{
    if (size_t(path.size()) >= InterruptPathBytes)
        return -1;
    setInterruptHandlers();
    for (int i = 0; i < InterruptSlots; ++i) {
        int expected = 0;
        TInterruptSlot &slot = interruptSlots[i];
        if (!slot.state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            continue;
        std::memcpy(slot.path, path.constData(), size_t(path.size()));
        slot.path[path.size()] = '\0';
        slot.state.store(2, std::memory_order_release);
        return i;
    }
    return -1;
}

void unregisterInterruptedTemporary(int slot) noexcept
{
    if (slot >= 0 && slot < InterruptSlots)
        interruptSlots[slot].state.store(0, std::memory_order_release);
}

// ---- Names ---------------------------------------------------------------

QByteArray temporaryNameFor(const QByteArray &folder, const QByteArray &baseName, quint32 random)
{
    long nameMax = ::pathconf(folder.isEmpty() ? "." : folder.constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    const QByteArray suffix = QByteArray::number(random, 16).rightJustified(8, '0').prepend('.') + ".tmp";
    // "." + name + suffix must fit; a long name loses its end, never half
    // of a UTF-8 character.
    qsizetype room = qsizetype(nameMax) - 1 - suffix.size();
    QByteArray name = baseName;
    if (name.size() > room) {
        while (room > 0 && (uchar(name.at(room)) & 0xC0) == 0x80)
            --room;
        name.truncate(qMax<qsizetype>(room, 0));
    }
    QByteArray path = folder;
    if (!path.isEmpty() && !path.endsWith('/'))
        path += '/';
    return path + '.' + name + suffix;
}

// ---- The file ------------------------------------------------------------

namespace {

// Writes all bytes, going on after short writes and interruptions.
template <typename TFail> void writeAllTo(TFileOps &ops, int fd, QByteArrayView bytes, const TFail &fail)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ops.write(fd, data, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            fail(done < 0 ? errno : ENOSPC);
        data += done;
        left -= done;
    }
}

QString kindOfNode(mode_t mode)
{
    if (S_ISDIR(mode))
        return u"it is a folder"_s;
    if (S_ISBLK(mode))
        return u"it is a block device"_s;
    if (S_ISSOCK(mode))
        return u"it is a socket"_s;
    return u"it exists"_s;
}

} // namespace

TAtomicFile::TAtomicFile(const QString &target)
    : m_ops(TFileOps::current())
    , m_target(target)
{
    // Replace what a link points to, not the link.
    QString real = target;
    const QFileInfo info(target);
    if (info.isSymLink())
        real = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    m_real = QFile::encodeName(real);

    struct stat existing {
    };
    m_existed = m_ops.stat(m_real, &existing) == 0;
    if (!m_existed && errno != ENOENT)
        fail(u"stat"_s, errno);
    m_mode = m_existed ? unsigned(existing.st_mode & 07777) : 0;
    if (m_existed && !S_ISREG(existing.st_mode)) {
        if (!S_ISCHR(existing.st_mode) && !S_ISFIFO(existing.st_mode))
            failWith(kindOfNode(existing.st_mode) + u", not a regular file"_s,
                S_ISDIR(existing.st_mode) ? EISDIR : 0);
        // A device or a pipe keeps its node: the bytes go straight into
        // it (as root a rename would replace the node itself).
        m_kind = TKind::InPlace;
        m_fd = m_ops.open(m_real, O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
        if (m_fd < 0)
            fail(u"open"_s, errno);
        return;
    }
    const QFileInfo realInfo(real);
    makeTemporary(realInfo.absolutePath(), realInfo.fileName());
    // The old file's permissions from the start, so that its content is
    // never readable by more people; the owner may write it until commit,
    // for a library that opens it by name.
    if (m_existed && m_ops.fchmod(m_fd, mode_t(m_mode | S_IRUSR | S_IWUSR)) != 0) {
        const int error = errno;
        fail(u"set permissions"_s, error);
    }
}

TAtomicFile::~TAtomicFile()
{
    if (!m_done)
        discard();
}

void TAtomicFile::makeTemporary(const QString &folder, const QString &baseName)
{
    // Created exclusively, with the usual permissions (0666 less the
    // umask); a name already taken is tried again.
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray base = QFile::encodeName(baseName);
    for (int attempt = 0;; ++attempt) {
        const QByteArray name = temporaryNameFor(folderName, base, QRandomGenerator::global()->generate());
        // Listed before it exists, so that no moment passes in which the
        // file stands and a signal would not remove it (another thread may
        // take the signal while this one is between the two steps).
        m_slot = registerInterruptedTemporary(name);
        m_fd = m_ops.open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temp = name;
            return;
        }
        const int error = errno;
        unregisterInterruptedTemporary(m_slot);
        m_slot = -1;
        if (error != EEXIST || attempt == 100)
            fail(u"create a temporary file"_s, error);
    }
}

void TAtomicFile::discard() noexcept
{
    if (m_fd >= 0)
        m_ops.close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        m_ops.unlink(m_temp);
    unregisterInterruptedTemporary(m_slot);
    m_slot = -1;
    m_temp.clear();
    m_done = true;
}

EWriteError::EWriteError(QString target, const QString &why, int systemError)
    : EZyrError(u"%1: cannot write: %2"_s.arg(target, why))
    , m_target(std::move(target))
    , m_systemError(systemError)
{
}

void TAtomicFile::fail(const QString &step, int error)
{
    failWith(u"%1: %2"_s.arg(step, QString::fromLocal8Bit(std::strerror(error))), error);
}

void TAtomicFile::failWith(const QString &why, int error)
{
    discard();
    throw EWriteError(m_target, why, error);
}

void TAtomicFile::write(QByteArrayView bytes)
{
    if (m_done || m_handedOver)
        failWith(u"the file was handed over or closed"_s);
    writeAllTo(m_ops, m_fd, bytes, [this](int error) { fail(u"write"_s, error); });
}

QString TAtomicFile::handOver()
{
    if (m_done)
        failWith(u"the file was already closed"_s);
    if (m_handedOver)
        return QFile::decodeName(m_temp);
    m_handedOver = true;
    if (m_kind == TKind::Replace) {
        const int fd = m_fd;
        m_fd = -1;
        if (m_ops.close(fd) != 0)
            fail(u"close"_s, errno);
        return QFile::decodeName(m_temp);
    }
    // A device or a pipe gets the file copied in at commit; the temporary
    // stands where temporary files go, the device's folder being no place
    // for it.
    const int device = m_fd;
    m_fd = -1;
    try {
        makeTemporary(QDir::tempPath(), QFileInfo(m_target).fileName());
    } catch (...) {
        m_ops.close(device);
        throw;
    }
    const int temporary = m_fd;
    m_fd = device;
    if (m_ops.close(temporary) != 0)
        fail(u"close"_s, errno);
    return QFile::decodeName(m_temp);
}

void TAtomicFile::copyInto(int fd)
{
    const int from = m_ops.open(m_temp, O_RDONLY | O_CLOEXEC, 0);
    if (from < 0)
        fail(u"read the temporary file"_s, errno);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            m_ops.close(from);
            fail(u"read the temporary file"_s, error);
        }
        if (got == 0)
            break;
        writeAllTo(m_ops, fd, QByteArrayView(buffer.constData(), got), [&](int error) {
            m_ops.close(from);
            fail(u"write"_s, error);
        });
    }
    m_ops.close(from);
}

void TAtomicFile::commit()
{
    if (m_done)
        failWith(u"the file was already closed"_s);
    if (m_kind == TKind::InPlace) {
        if (m_handedOver)
            copyInto(m_fd);
        const int fd = m_fd;
        m_fd = -1;
        if (m_ops.close(fd) != 0)
            fail(u"close"_s, errno);
        discard(); // the temporary a library wrote, if any
        return;
    }
    if (m_fd < 0) {
        // A library wrote it by name; ours again to sync.
        m_fd = m_ops.open(m_temp, O_RDONLY | O_CLOEXEC, 0);
        if (m_fd < 0)
            fail(u"open the written file"_s, errno);
    }
    if (m_existed && m_ops.fchmod(m_fd, mode_t(m_mode)) != 0)
        fail(u"set permissions"_s, errno);
    if (m_ops.fsync(m_fd) != 0)
        fail(u"sync"_s, errno);
    // Some file systems report a failed write only at close.
    const int fd = m_fd;
    m_fd = -1;
    if (m_ops.close(fd) != 0)
        fail(u"close"_s, errno);
    if (m_ops.rename(m_temp, m_real) != 0)
        fail(u"rename"_s, errno);
    unregisterInterruptedTemporary(m_slot);
    m_slot = -1;
    m_temp.clear();
    m_done = true;

    // The rename is durable once the folder is synced. A file system that
    // cannot sync a folder says EINVAL; that is no failure of the save.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_real)).absolutePath());
    const int dir = m_ops.open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir < 0) {
        const int openError = errno;
        throw EWriteError(m_target,
            u"open the folder to sync it: %1"_s.arg(QString::fromLocal8Bit(std::strerror(openError))),
            openError);
    }
    const int synced = m_ops.fsync(dir);
    const int error = errno;
    m_ops.close(dir);
    if (synced != 0 && error != EINVAL && error != ENOTSUP)
        throw EWriteError(m_target,
            u"sync the folder (the new file is in place but may not survive a crash): %1"_s.arg(
                QString::fromLocal8Bit(std::strerror(error))),
            error);
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    writeFileAtomically(path, QList<QByteArrayView> { bytes });
}

void writeFileAtomically(const QString &path, const QList<QByteArrayView> &parts)
{
    TAtomicFile file(path);
    for (const QByteArrayView bytes : parts)
        file.write(bytes);
    file.commit();
}
