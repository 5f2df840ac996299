/*
 * Chooses the path of the settings file, loads it and writes it back without losing what could not
 * be read. load() fills one object with the parsed settings, the raw bytes and a flag saying
 * whether parsing covered everything; save() consults that flag to decide whether the raw bytes
 * must go to the backup first.
 */
#include "settings/settingsfile.h"

#include "settings/xdgpaths.h"

#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/base/savefile.h"
#include "platform/text/codepages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

using namespace Qt::StringLiterals;

QString settingsFilePath(const QString &exeFolder)
{
    const QString chosen = qEnvironmentVariable("ZYR_SETTINGS_FILE");
    // A relative value is resolved against the current folder at the time of this call.
    if (!chosen.isEmpty())
        return QFileInfo(chosen).absoluteFilePath();
    // The file is replaced through a temporary beside it, so its folder
    // must be writable too.
    const QString portable = QDir(exeFolder).filePath(QString::fromUtf16(SettingsFileName));
    const QFileInfo file(portable);
    // An empty exeFolder is ruled out because QDir takes an empty path as the current folder,
    // whose own settings file would then pass for a portable copy.
    if (!exeFolder.isEmpty() && file.isFile() && file.isWritable() && QFileInfo(exeFolder).isWritable())
        return file.absoluteFilePath();
    return xdg::configHome() + u"/zyr/"_s + QString::fromUtf16(SettingsFileName);
}

QString settingsFilePath()
{
    return settingsFilePath(QCoreApplication::applicationDirPath());
}

TSettingsFile TSettingsFile::load(const QString &path, bool warn)
{
    TSettingsFile settings;
    settings.m_path = path;
    QFile file(path);
    if (!file.exists())
        return settings;
    // The system's own words stay as they are.
    const auto cannotRead = [&] {
        throw ETranslated<EZyrError>(u"%1: cannot read: %2"_s.arg(path, file.errorString()),
            { QT_TRANSLATE_NOOP("TErrorTexts", "%1: δεν διαβάζεται: %2"), { path, file.errorString() } });
    };
    if (!file.open(QIODevice::ReadOnly))
        cannotRead();
    settings.m_original = file.readAll();
    if (file.error() != QFileDevice::NoError)
        cannotRead();

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(settings.m_original);
    // The decoder knows of invalid bytes only after decoding, so the text is decoded first and
    // thrown away if the test fails.
    const bool recoded = utf8.hasError();
    if (recoded)
        text = decodeCodePage(TCodePage::Cp1253, settings.m_original);
    QList<TIniFile::TBadLine> bad;
    settings.m_ini = TIniFile::parseText(text, &bad);
    settings.m_readWhole = !recoded && bad.isEmpty();
    if (warn && !bad.isEmpty()) {
        QStringList lines;
        for (const TIniFile::TBadLine &line : std::as_const(bad))
            lines << QString::number(line.line);
        const QString warning
            = u"%1: %2 %3 cannot be read and %4 skipped (%5); the file will be kept as %6 "
              "before it is written again"_s.arg(path, bad.size() == 1 ? u"line"_s : u"lines"_s,
                  lines.join(u", "_s), bad.size() == 1 ? u"is"_s : u"are"_s, bad.first().why,
                  settings.backupPath());
        qWarning("%s", qUtf8Printable(warning));
    }
    return settings;
}

void TSettingsFile::save()
{
    if (!m_readWhole) {
        // The backup goes first: if it throws, the old file still stands and m_readWhole stays
        // false, so the next save() tries again.
        writeFileAtomically(backupPath(), m_original);
        // Kept once: what is written now is read whole next time.
        m_readWhole = true;
        m_original.clear();
    }
    m_ini.save(m_path);
}
