#pragma once

#include "platform/base/fileops.h"

#include <cerrno>
#include <fcntl.h>
#include <vector>

namespace testsupport {

// The system's file layer with one call made to fail, for fault injection.
// Installs itself for its lifetime.
class TFaultyFileOps : public TFileOps
{
public:
    enum class Fault { None, Open, Write, ShortWrite, Sync, Close, Rename, FolderSync };

    explicit TFaultyFileOps(Fault fault, int error = ENOSPC)
        : m_fault(fault)
        , m_error(error)
        , m_override(*this)
    {
    }

    int open(const QByteArray &path, int flags, mode_t mode) override
    {
        if (m_fault == Fault::Open)
            return failed();
        const int fd = TFileOps::open(path, flags, mode);
        if (fd >= 0 && (flags & O_DIRECTORY))
            m_folder = fd;
        return fd;
    }

    ssize_t write(int fd, const char *data, size_t size) override
    {
        if (m_fault == Fault::Write)
            return failed();
        if (m_fault == Fault::ShortWrite) {
            // The first write gets half in; the disk is full after that.
            if (m_written)
                return failed();
            m_written = true;
            return TFileOps::write(fd, data, size / 2 + 1);
        }
        return TFileOps::write(fd, data, size);
    }

    int fsync(int fd) override
    {
        const bool folder = fd == m_folder;
        if ((m_fault == Fault::Sync && !folder) || (m_fault == Fault::FolderSync && folder))
            return failed();
        return TFileOps::fsync(fd);
    }

    int close(int fd) override
    {
        const bool folder = fd == m_folder;
        if (folder)
            m_folder = -1;
        const int result = TFileOps::close(fd);
        if (m_fault == Fault::Close && !folder)
            return failed();
        return result;
    }

    int rename(const QByteArray &from, const QByteArray &to) override
    {
        if (m_fault == Fault::Rename)
            return failed();
        return TFileOps::rename(from, to);
    }

    // Each step of a save made to fail once, with the words its message
    // names: the cases every writer of the program is tried with.
    struct TCase {
        Fault fault;
        int error;
        const char *words;
    };
    static const std::vector<TCase> &saveFaults()
    {
        static const std::vector<TCase> cases = {
            { Fault::Open, EACCES, "create a temporary file" },
            { Fault::Write, ENOSPC, "write" },
            { Fault::ShortWrite, ENOSPC, "write" },
            { Fault::Sync, EIO, "sync" },
            { Fault::Close, EDQUOT, "close" },
            { Fault::Rename, EXDEV, "rename" },
        };
        return cases;
    }

private:
    int failed()
    {
        errno = m_error;
        return -1;
    }

    Fault m_fault;
    int m_error;
    bool m_written = false;
    int m_folder = -1;
    TFileOpsOverride m_override;
};

} // namespace testsupport
