/*
 * Treats a live cube as allowed when its key is present in one settings section. The overloads
 * taking a path wrap the TIniFile ones: each loads the file first, and the one that allows also
 * saves it.
 */
#include "settings/livecubetrust.h"

#include "platform/base/error.h"
#include "settings/settingsfile.h"

#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A key is a hash in hex; anything else (an empty key) allows nothing.
bool usableKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key)
        if (!c.isDigit() && (c < u'a' || c > u'f'))
            return false;
    return true;
}

} // namespace

bool isLiveCubeAllowed(const TIniFile &settings, const QString &key)
{
    // Only the key's presence counts, so an entry allows its cube whatever its value says.
    return usableKey(key) && settings.hasKey(QString::fromUtf16(LiveCubesSection), key);
}

void allowLiveCube(TIniFile &settings, const QString &key)
{
    // The check comes before the write, so an empty key or one with capitals such as "ABC" throws
    // and leaves the settings untouched.
    if (!usableKey(key))
        throw EZyrError(u"%1: not a live cube's key"_s.arg(key));
    // The value only says when, for whoever reads the file.
    settings.writeString(
        QString::fromUtf16(LiveCubesSection), key, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
}

bool isLiveCubeAllowed(const QString &settingsPath, const QString &key)
{
    if (!QFileInfo::exists(settingsPath))
        return false;
    try {
        return isLiveCubeAllowed(TSettingsFile::load(settingsPath, false).ini(), key);
    } catch (const EZyrError &) {
        return false;
    }
}

void allowLiveCube(const QString &settingsPath, const QString &key)
{
    TSettingsFile settings = TSettingsFile::load(settingsPath, false);
    allowLiveCube(settings.ini(), key);
    settings.save();
}
