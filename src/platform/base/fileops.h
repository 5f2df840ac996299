#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

// The POSIX calls that saving a file makes, behind one interface so that
// tests can make any one of them fail. Each returns what the system call
// returns and leaves errno as the call left it.
class TFileOps
{
public:
    virtual ~TFileOps() = default;

    virtual int open(const QByteArray &path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const char *data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int fchmod(int fd, mode_t mode);
    virtual int rename(const QByteArray &from, const QByteArray &to);
    virtual int unlink(const QByteArray &path);
    virtual int stat(const QByteArray &path, struct stat *info);

    // The layer in use: the system's, unless a TFileOpsOverride is alive.
    static TFileOps &current();
};

// Puts ops in place of the current layer for its lifetime (tests).
class TFileOpsOverride
{
public:
    explicit TFileOpsOverride(TFileOps &ops);
    ~TFileOpsOverride();
    TFileOpsOverride(const TFileOpsOverride &) = delete;
    TFileOpsOverride &operator=(const TFileOpsOverride &) = delete;

private:
    TFileOps *m_previous;
};
