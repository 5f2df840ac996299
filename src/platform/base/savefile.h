#pragma once

#include "platform/base/error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class TFileOps;

// A file that could not be written. The message is English as every other
// ("TARGET: cannot write: WHY"); a window says it in the interface's
// language from the target and the system's error number (0 when the cause
// is no system error).
class EWriteError : public EZyrError
{
public:
    EWriteError(QString target, const QString &why, int systemError = 0);

    const QString &target() const { return m_target; }
    int systemError() const { return m_systemError; }

private:
    QString m_target;
    int m_systemError = 0;
};

// The one way the program writes a file. The bytes go to a temporary in the
// target's folder, which is synced to disk, renamed over the target and the
// folder synced, so that a failed or interrupted write leaves the old file
// whole. Every error of the open, the writes, the sync, the close and the
// rename fails the save, and the temporary is removed; so it is when the
// program is stopped by SIGINT, SIGTERM or SIGHUP while it writes.
//
// A symbolic link is followed: its target is replaced and the link stays.
// The new file keeps the old one's permissions. A target that exists and is
// not a regular file is never renamed over: a character device or a pipe
// (/dev/null, a terminal, a FIFO) is written in place, a folder, a block
// device or a socket is refused.
//
// Errors are EWriteError "TARGET: cannot write: WHY", TARGET as given. The
// system calls go through TFileOps::current(), so tests can make any one of
// them fail.
class TAtomicFile
{
public:
    // Makes the temporary (or opens the device or pipe).
    explicit TAtomicFile(const QString &target);
    // Without commit() the temporary is removed and the target untouched.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile &) = delete;
    TAtomicFile &operator=(const TAtomicFile &) = delete;

    const QString &target() const { return m_target; }

    // Appends bytes, going on after short writes.
    void write(QByteArrayView bytes);
    void write(const char *data, qsizetype size) { write(QByteArrayView(data, size)); }

    // For a library that writes a file by its name: the name to give it, a
    // temporary of ours that commit() puts in place (copied into a device or
    // a pipe). Our own handle closes; write() may not be called after it.
    QString handOver();

    // Puts the file in place; throws EZyrError, the temporary then gone.
    void commit();

private:
    enum class TKind { Replace, InPlace };

    [[noreturn]] void fail(const QString &step, int error);
    [[noreturn]] void failWith(const QString &why, int error = 0);
    void discard() noexcept;
    void makeTemporary(const QString &folder, const QString &baseName);
    void copyInto(int fd);

    TFileOps &m_ops;
    QString m_target; // as given, for messages
    QByteArray m_real; // the name written: a link's target
    TKind m_kind = TKind::Replace;
    bool m_existed = false;
    unsigned m_mode = 0; // the old file's permissions
    int m_fd = -1; // the temporary's, or the device's
    QByteArray m_temp; // the temporary's name; empty when there is none
    int m_slot = -1; // the temporary's entry among those removed on a signal
    bool m_handedOver = false;
    bool m_done = false;
};

// Writes a whole file through TAtomicFile.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
// The same for a file made of parts, written one after the other, so that a
// big file need not be put together in memory first.
void writeFileAtomically(const QString &path, const QList<QByteArrayView> &parts);

// Temporaries removed when the program is stopped by SIGINT, SIGTERM or
// SIGHUP: the handler unlinks every live one, then lets the signal take its
// default course. A signal that is ignored or has a handler of its own
// when a temporary is made is left alone. Registration and the
// handler touch nothing but a fixed table, so they are async-signal-safe.
// registerInterruptedTemporary returns a slot, or -1 when the table is full
// or the name too long (the file is then only not removed on a signal). A
// name is listed before its file is made: removing a name that does not
// exist yet does no harm.
int registerInterruptedTemporary(const QByteArray &path) noexcept;
void unregisterInterruptedTemporary(int slot) noexcept;

// The name of the temporary made beside target: hidden, random, and no
// longer than the folder allows a name to be, the target's own name cut
// (at a character's boundary) to make room when it is long.
QByteArray temporaryNameFor(const QByteArray &folder, const QByteArray &baseName, quint32 random);
