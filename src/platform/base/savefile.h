#pragma once

#include <QByteArray>
#include <QString>

// Writes the whole file through a temporary and renames it over the target,
// so that a failed or interrupted write leaves the old file whole.
// Throws EZyrError naming the file on failure.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
