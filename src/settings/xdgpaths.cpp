/*
 * Turns the XDG environment variables into cleaned absolute folders. One helper reads a single
 * folder, the other a colon-separated list, and the public functions supply only the variable and
 * its default.
 */
#include "settings/xdgpaths.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QString homeFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::homePath() + u'/' + fallback;
}

QStringList folderList(const char *variable, const QStringList &fallback)
{
    QStringList folders;
    // Relative entries are dropped singly: "/opt/share:data:/srv/" gives /opt/share and /srv. The
    // fallback serves only when no entry is left.
    for (const QString &folder : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders.append(QDir::cleanPath(folder));
    return folders.isEmpty() ? fallback : folders;
}

} // namespace

namespace xdg {

QString configHome()
{
    return homeFolder("XDG_CONFIG_HOME", u".config"_s);
}

QString dataHome()
{
    return homeFolder("XDG_DATA_HOME", u".local/share"_s);
}

QStringList configDirs()
{
    return folderList("XDG_CONFIG_DIRS", { u"/etc/xdg"_s });
}

QStringList dataDirs()
{
    return folderList("XDG_DATA_DIRS", { u"/usr/local/share"_s, u"/usr/share"_s });
}

} // namespace xdg
