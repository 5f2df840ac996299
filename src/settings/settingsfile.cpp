#include "app/settingsfile.h"

#include "app/xdgpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString settingsFilePath(const QString &exeFolder)
{
    const QString chosen = qEnvironmentVariable("ZYR_SETTINGS_FILE");
    if (!chosen.isEmpty())
        return QFileInfo(chosen).absoluteFilePath();
    // The file is replaced through a temporary beside it, so its folder
    // must be writable too.
    const QString portable = QDir(exeFolder).filePath(QString::fromUtf16(SettingsFileName));
    const QFileInfo file(portable);
    if (!exeFolder.isEmpty() && file.isFile() && file.isWritable() && QFileInfo(exeFolder).isWritable())
        return file.absoluteFilePath();
    return xdg::configHome() + u"/zyr/"_s + QString::fromUtf16(SettingsFileName);
}

QString settingsFilePath()
{
    return settingsFilePath(QCoreApplication::applicationDirPath());
}
