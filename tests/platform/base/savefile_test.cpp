#include "platform/base/error.h"
#include "platform/base/savefile.h"
#include "support/faultyfileops.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QStringDecoder>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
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

// The link stays a link, its target gets the bytes and keeps its mode,
// also when it was made private.
TEST_F(SaveFileTest, FollowsSymbolicLinkAndReplacesItsTargetKeepingItsMode)
{
    const QString real = path(u"real.txt"_s);
    const QString link = path(u"link.txt"_s);
    writeFileAtomically(real, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(real, link));
    writeFileAtomically(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_EQ(readFile(real), "new");
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(entries(), (QStringList { u"link.txt"_s, u"real.txt"_s }));
}

// Each step that can fail fails the save; the old file stays whole and no
// temporary is left in the folder.
TEST_F(SaveFileTest, EveryFailedStepKeepsOldFileAndRemovesTemporary)
{
    const QString target = path(u"keep.qmx"_s);
    const QByteArray old(20000, 'o');
    writeFileAtomically(target, old);
    for (const TFaultyFileOps::TCase &c : TFaultyFileOps::saveFaults()) {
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

// What is neither a file, a character device nor a pipe is never written,
// and stays what it was.
TEST_F(SaveFileTest, FolderBlockDeviceAndSocketAreRefused)
{
    const QString folder = path(u"folder"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString socketPath = path(u"socket"_s);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const QString block = path(u"block"_s);
    const bool haveBlock = ::mknod(QFile::encodeName(block).constData(), S_IFBLK | 0600, makedev(7, 0)) == 0;

    struct Case {
        QString target;
        const char *why;
        mode_t type;
    };
    std::vector<Case> cases = {
        { folder, "it is a folder", S_IFDIR },
        { socketPath, "it is a socket", S_IFSOCK },
    };
    if (haveBlock)
        cases.push_back({ block, "it is a block device", S_IFBLK });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString message = errorOf(c.target, "x");
        EXPECT_EQ(
            message, c.target + u": cannot write: "_s + QLatin1String(c.why) + u", not a regular file"_s);
        struct stat info {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(c.target).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type);
    }
    ::close(listener);
    EXPECT_EQ(entries().size(), haveBlock ? 3 : 2) << qPrintable(entries().join(u' '));
}

// A name the folder takes is written whatever its length: the temporary's
// name is the one cut short. Greek letters take two bytes, "€" three.
TEST_F(SaveFileTest, TargetNamesUpToTheLongestTheFolderTakesAreWritten)
{
    QStringList names;
    for (int bytes = 240; bytes <= 255; ++bytes)
        names << QString(bytes - 4, u'a') + u".txt"_s;
    names << QString(125, u'Ω') + u".txt"_s; // 254 bytes
    names << QString(83, u'€') + u".txt"_s; // 253 bytes
    names << u"b"_s + QString(83, u'€') + u".txt"_s; // 254 bytes
    for (const QString &name : names) {
        SCOPED_TRACE(QFile::encodeName(name).size());
        const QString target = path(name);
        writeFileAtomically(target, "first");
        writeFileAtomically(target, "second");
        EXPECT_EQ(readFile(target), "second");
        EXPECT_EQ(entries(), QStringList { name });
        // The temporary's name fits and is whole UTF-8.
        const QByteArray temporary = temporaryNameFor({}, QFile::encodeName(name), 0xabcdef12u);
        EXPECT_LE(temporary.size(), 255);
        EXPECT_TRUE(temporary.startsWith('.'));
        EXPECT_TRUE(temporary.endsWith(".abcdef12.tmp"));
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder.decode(temporary);
        EXPECT_FALSE(decoder.hasError());
        EXPECT_TRUE(name.startsWith(decoded.mid(1).chopped(13)));
        ASSERT_TRUE(QFile::remove(target));
    }
    // A short name is kept whole.
    EXPECT_EQ(temporaryNameFor("/x", "a.qmx", 1), QByteArray("/x/.a.qmx.00000001.tmp"));
}

// A writer that streams, or a library that writes the file by its name:
// either way the target changes only at commit, and a file left uncommitted
// leaves nothing behind.
TEST_F(SaveFileTest, StreamedAndHandedOverFilesAppearOnlyWhenCommitted)
{
    const QString target = path(u"book.xlsx"_s);
    writeFileAtomically(target, "old");
    {
        TAtomicFile file(target);
        file.write("one ");
        file.write(QByteArray("two"));
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(entries().size(), 2);
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(entries(), QStringList { u"book.xlsx"_s });
    {
        TAtomicFile file(target);
        const QString name = file.handOver();
        EXPECT_NE(name, target);
        QFile other(name);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("by name");
        other.close();
        EXPECT_THROW(file.write("more"), EZyrError);
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(entries(), QStringList { u"book.xlsx"_s });
    TAtomicFile file(target);
    file.write("streamed");
    file.commit();
    EXPECT_EQ(readFile(target), "streamed");
    EXPECT_THROW(file.commit(), EZyrError);
}

// A pipe gets what a library wrote by name copied in; the temporary goes
// where temporaries go and is gone afterwards.
TEST_F(SaveFileTest, AFileHandedOverIsCopiedIntoAPipe)
{
    const QString fifo = path(u"pipe"_s);
    const QByteArray name = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QString temporary;
    {
        TAtomicFile file(fifo);
        temporary = file.handOver();
        EXPECT_FALSE(temporary.startsWith(m_dir.path()));
        QFile other(temporary);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("written by name");
        other.close();
        file.commit();
    }
    char buffer[64] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(QByteArray(buffer, int(qMax<ssize_t>(got, 0))), "written by name");
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_EQ(entries(), QStringList { u"pipe"_s });
}

// A process stopped by a signal while it writes leaves the old file and no
// temporary, and dies of that signal as it would have without us.
TEST_F(SaveFileTest, AProcessStoppedWhileWritingLeavesNoTemporary)
{
    const QString target = path(u"export.txt"_s);
    writeFileAtomically(target, "old");
    for (const int signal : { SIGINT, SIGTERM, SIGHUP }) {
        SCOPED_TRACE(strsignal(signal));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A shell may have started the tests with the signal ignored.
            ::signal(signal, SIG_DFL);
            ::close(ready[0]);
            TAtomicFile file(target);
            file.write(QByteArray(1 << 16, 'n'));
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(3);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(entries().size(), 2) << "the temporary stands while the child writes";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal);
        EXPECT_EQ(entries(), QStringList { u"export.txt"_s });
        EXPECT_EQ(readFile(target), "old");
    }
}

} // namespace
