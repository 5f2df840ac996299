/*
 * Compares files by what stat reports, not by how their names are spelled, so a hard link or a
 * relative path to an input is recognised. An empty name or a failed stat counts as no file.
 */
#include "platform/base/samefile.h"

#include "platform/base/error.h"

#include <QFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

bool statFile(const QString &name, struct stat *info)
{
    return !name.isEmpty() && ::stat(QFile::encodeName(name).constData(), info) == 0;
}

} // namespace

bool isSameFile(const QString &a, const QString &b)
{
    struct stat first {
    };
    struct stat second {
    };
    // Inode numbers are unique only within one device, so both must match.
    return statFile(a, &first) && statFile(b, &second) && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

bool isStreamTarget(const QString &path)
{
    struct stat info {
    };
    return statFile(path, &info) && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

bool isOneOfInputs(const QString &output, const QStringList &inputs)
{
    // Must come first: /dev/null as both input and output would otherwise match itself.
    if (isStreamTarget(output))
        return false;
    for (const QString &input : inputs)
        if (isSameFile(output, input))
            return true;
    return false;
}

void checkOutputIsNoInput(const QString &output, const QStringList &inputs)
{
    if (isOneOfInputs(output, inputs))
        throw EZyrError(u"%1: is one of the inputs"_s.arg(output));
}
