#pragma once

#include <QString>
#include <QStringList>

// Whether a file about to be written is one the program reads from, so that
// a writer never replaces its own input.

// True when both names reach one existing file: the same device and inode,
// links followed. A name that does not exist reaches none.
bool isSameFile(const QString &a, const QString &b);

// True for a character device or a pipe (links followed): written in place
// and never replaced, so that neither the same-file rule nor a name's
// extension applies to it ("-o /dev/null").
bool isStreamTarget(const QString &path);

// True when output reaches the same file as one of inputs and is no
// character device or pipe.
bool isOneOfInputs(const QString &output, const QStringList &inputs);

// Throws EZyrError "OUTPUT: is one of the inputs" when output reaches the
// same file as any of inputs; a character device or a pipe passes.
void checkOutputIsNoInput(const QString &output, const QStringList &inputs);
