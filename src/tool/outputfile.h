#pragma once

#include <QString>
#include <QStringList>

// The rules every command that writes a file follows for its output, before
// it reads or writes anything:
// - output must not reach the same file as any of inputs (through links):
//   EZyrError "OUT: is one of the inputs" (exit 1);
// - output's name must end in one of extensions (".pdf", compared without
//   regard to case): EUsageError naming them (exit 2, with the usage).
// A character device or a pipe passes both ("-o /dev/null").
void checkToolOutput(const QString &output, const QStringList &inputs, const QStringList &extensions);
