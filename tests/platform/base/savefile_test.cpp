#include "platform/base/error.h"
#include "platform/base/savefile.h"
#include "support/faultyfileops.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::TFaultyFileOps;
using Fault = TFaultyFileOps::Fault;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class SaveFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Every name in the folder: a failed save leaves no temporary behind.
    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    QString errorOf(const QString &target, const QByteArray &bytes)
    {
        try {
            writeFileAtomically(target, bytes);
        } catch (const EZyrError &e) {
            return e.message();
        }
        return {};
    }

    QTemporaryDir m_dir;
};

TEST_F(SaveFileTest, WritesNewFileAndReplacesOldKeepingPermissions)
{
    const QString target = path(u"out.bin"_s);
    writeFileAtomically(target, "first");
    EXPECT_EQ(readFile(target), "first");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    writeFileAtomically(target, QByteArray(100000, 'x'));
    EXPECT_EQ(readFile(target), QByteArray(100000, 'x'));
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), QStringList { u"out.bin"_s });
}

TEST_F(SaveFileTest, FollowsSymbolicLinkAndReplacesItsTarget)
{
    const QString real = path(u"real.txt"_s);
    const QString link = path(u"link.txt"_s);
    writeFileAtomically(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    writeFileAtomically(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "new");
}

// Each step that can fail fails the save; the old file stays whole and no
// temporary is left in the folder.
TEST_F(SaveFileTest, EveryFailedStepKeepsOldFileAndRemovesTemporary)
{
    struct Case {
        Fault fault;
        int error;
        const char *words;
    };
    const Case cases[] = {
        { Fault::Open, EACCES, "create a temporary file" },
        { Fault::Write, ENOSPC, "write" },
        { Fault::ShortWrite, ENOSPC, "write" },
        { Fault::Sync, EIO, "sync" },
        { Fault::Close, EDQUOT, "close" },
        { Fault::Rename, EXDEV, "rename" },
    };
    const QString target = path(u"keep.qmx"_s);
    const QByteArray old(20000, 'o');
    writeFileAtomically(target, old);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        QString message;
        {
            TFaultyFileOps faulty(c.fault, c.error);
            message = errorOf(target, QByteArray(50000, 'n'));
        }
        EXPECT_TRUE(message.startsWith(target + u": cannot write: "_s)) << qPrintable(message);
        EXPECT_TRUE(message.contains(QLatin1String(c.words))) << qPrintable(message);
        EXPECT_TRUE(message.contains(QString::fromLocal8Bit(strerror(c.error)))) << qPrintable(message);
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(entries(), QStringList { u"keep.qmx"_s });
    }
}

// The rename happened, so the new file is there, but the caller learns that
// it may not survive a crash.
TEST_F(SaveFileTest, FailedFolderSyncIsReported)
{
    const QString target = path(u"synced.txt"_s);
    TFaultyFileOps faulty(Fault::FolderSync, EIO);
    const QString message = errorOf(target, "new");
    EXPECT_TRUE(message.contains(u"sync the folder"_s)) << qPrintable(message);
    EXPECT_EQ(readFile(target), "new");
}

// A pipe keeps its node and receives the bytes.
TEST_F(SaveFileTest, PipeIsWrittenDirectlyNotReplaced)
{
    const QString fifo = path(u"pipe"_s);
    const QByteArray name = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    writeFileAtomically(fifo, "through the pipe");
    char buffer[64] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(QByteArray(buffer, int(got)), "through the pipe");
    struct stat info {
    };
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(entries(), QStringList { u"pipe"_s });
}

// A full device reports its error instead of being replaced by a file. The
// node is made in the test's folder, so that a regression cannot replace
// the machine's /dev/full.
TEST_F(SaveFileTest, FullDeviceFailsAndStaysDevice)
{
    const QString device = path(u"full"_s);
    const QByteArray name = QFile::encodeName(device);
    if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << strerror(errno);
    const QString message = errorOf(device, "bytes");
    EXPECT_TRUE(message.contains(QString::fromLocal8Bit(strerror(ENOSPC)))) << qPrintable(message);
    struct stat info {
    };
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(entries(), QStringList { u"full"_s });
}

TEST_F(SaveFileTest, FolderAsTargetIsRefused)
{
    const QString folder = path(u"folder"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString message = errorOf(folder, "x");
    EXPECT_TRUE(message.contains(u"not a regular file"_s)) << qPrintable(message);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
