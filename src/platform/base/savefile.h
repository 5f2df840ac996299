#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Writes the whole file through a temporary in the same folder, synced to
// disk, then renamed over the target and the folder synced, so that a failed
// or interrupted write leaves the old file whole. Every error of the open,
// the writes, the sync, the close and the rename fails the save, and the
// temporary is removed. A symbolic link is followed: its target is replaced.
//
// A target that exists and is not a regular file is never renamed over: a
// character device or a pipe (/dev/null, a terminal, a FIFO) is written
// directly, anything else (a folder, a block device, a socket) is refused.
// Throws EZyrError naming the file on failure.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
// The same for a file made of parts, written one after the other, so that a
// big file need not be put together in memory first.
void writeFileAtomically(const QString &path, const QList<QByteArrayView> &parts);
