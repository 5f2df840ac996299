/*
 * Forwards each file operation to its system call through virtual methods, so that another layer
 * can stand in for them. current() follows one pointer shared by the whole program. An override
 * saves the pointer it found and puts it back, so nested overrides must end in reverse order.
 */
#include "platform/base/fileops.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

TFileOps systemOps;
TFileOps *currentOps = &systemOps;

} // namespace

int TFileOps::open(const QByteArray &path, int flags, mode_t mode)
{
    return ::open(path.constData(), flags, mode);
}

ssize_t TFileOps::write(int fd, const char *data, size_t size)
{
    return ::write(fd, data, size);
}

int TFileOps::fsync(int fd)
{
    return ::fsync(fd);
}

int TFileOps::close(int fd)
{
    return ::close(fd);
}

int TFileOps::fchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int TFileOps::rename(const QByteArray &from, const QByteArray &to)
{
    return std::rename(from.constData(), to.constData());
}

int TFileOps::unlink(const QByteArray &path)
{
    return ::unlink(path.constData());
}

int TFileOps::stat(const QByteArray &path, struct stat *info)
{
    return ::stat(path.constData(), info);
}

TFileOps &TFileOps::current()
{
    return *currentOps;
}

TFileOpsOverride::TFileOpsOverride(TFileOps &ops)
    : m_previous(currentOps)
{
    // Only the address is kept: ops must outlive the override.
    currentOps = &ops;
}

TFileOpsOverride::~TFileOpsOverride()
{
    currentOps = m_previous;
}
