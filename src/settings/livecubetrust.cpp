#include "settings/livecubetrust.h"

#include "platform/base/error.h"
#include "settings/settingsfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString liveCubeKey(const QString &url, const QString &query)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The NUL keeps "ab"+"c" and "a"+"bc" apart: neither text holds one.
    hash.addData(url.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(query.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

bool isLiveCubeAllowed(const TIniFile &settings, const QString &url, const QString &query)
{
    return settings.hasKey(QString::fromUtf16(LiveCubesSection), liveCubeKey(url, query));
}

void allowLiveCube(TIniFile &settings, const QString &url, const QString &query)
{
    // The value only says when, for whoever reads the file.
    settings.writeString(QString::fromUtf16(LiveCubesSection), liveCubeKey(url, query),
        QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
}

bool isLiveCubeAllowed(const QString &settingsPath, const QString &url, const QString &query)
{
    if (!QFileInfo::exists(settingsPath))
        return false;
    try {
        return isLiveCubeAllowed(TSettingsFile::load(settingsPath, false).ini(), url, query);
    } catch (const EZyrError &) {
        return false;
    }
}

void allowLiveCube(const QString &settingsPath, const QString &url, const QString &query)
{
    TSettingsFile settings = TSettingsFile::load(settingsPath, false);
    allowLiveCube(settings.ini(), url, query);
    settings.save();
}
