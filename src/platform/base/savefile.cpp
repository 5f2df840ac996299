#include "platform/base/savefile.h"

#include "platform/base/error.h"

#include <QSaveFile>

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EZyrError(QStringLiteral("%1: cannot write: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EZyrError(QStringLiteral("%1: cannot write: %2").arg(path, file.errorString()));
}
