#include "app/language.h"

#include "app/application.h"
#include "app/greekqttexts.h"

#include "platform/base/error.h"
#include "platform/base/inifile.h"
#include "settings/settingsfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

namespace {

const QString GeneralSection = QStringLiteral("GENERAL");
const QString LanguageKey = QStringLiteral("LANGUAGE");

struct TInstalled {
    TLanguage language = TLanguage::Greek;
    QList<QPointer<QTranslator>> translators;
    std::optional<QLocale> previousLocale; // the default before English changed it
};

TInstalled &installed()
{
    static TInstalled state;
    return state;
}

} // namespace

QString languageCode(TLanguage language)
{
    return language == TLanguage::English ? QStringLiteral("en") : QStringLiteral("el");
}

std::optional<TLanguage> languageFromCode(const QString &code)
{
    const QString trimmed = code.trimmed().toLower();
    if (trimmed == u"el")
        return TLanguage::Greek;
    if (trimmed == u"en")
        return TLanguage::English;
    return std::nullopt;
}

TLanguage interfaceLanguage(const QString &setting, const QLocale &locale)
{
    if (const std::optional<TLanguage> chosen = languageFromCode(setting))
        return *chosen;
    return locale.language() == QLocale::English ? TLanguage::English : TLanguage::Greek;
}

QString readLanguageSetting(const TIniFile &ini)
{
    const QString code = ini.readString(GeneralSection, LanguageKey);
    return languageFromCode(code) ? code.trimmed().toLower() : QString();
}

void writeLanguageSetting(TIniFile &ini, const QString &code)
{
    if (languageFromCode(code))
        ini.writeString(GeneralSection, LanguageKey, code);
}

QString savedLanguageSetting()
{
    try {
        // No warning here: the main window reads the file again and warns.
        return readLanguageSetting(TSettingsFile::load(settingsFilePath(), false).ini());
    } catch (const EZyrError &) {
        return QString();
    }
}

void installInterfaceLanguage(TLanguage language)
{
    removeInterfaceLanguage();
    TInstalled &state = installed();
    state.language = language;
    if (language == TLanguage::English) {
        // Qt's dialogs keep their own English: no Qt catalogue of the
        // locale's language is installed beside ours. What Qt names from the
        // locale's language (the file dialog's file types) follows English
        // too, of the locale's territory where Qt knows such a locale.
        const QLocale locale;
        if (locale.language() != QLocale::English) {
            state.previousLocale = locale;
            QLocale::setDefault(QLocale(QLocale::English, locale.territory()));
        }
        auto *ours = new QTranslator(QCoreApplication::instance());
        if (ours->load(QStringLiteral(":/i18n/zyr_en.qm")) && QCoreApplication::installTranslator(ours))
            state.translators.append(ours);
        else
            delete ours;
        return;
    }
    // Greek whatever the locale, the C locale included.
    if (QTranslator *qt = installQtTranslations(QLocale(QLocale::Greek, QLocale::Greece)))
        state.translators.append(qt);
}

void removeInterfaceLanguage()
{
    TInstalled &state = installed();
    for (const QPointer<QTranslator> &translator : std::as_const(state.translators)) {
        if (!translator)
            continue;
        QCoreApplication::removeTranslator(translator);
        delete translator.data();
    }
    state.translators.clear();
    state.language = TLanguage::Greek;
    if (state.previousLocale) {
        QLocale::setDefault(*state.previousLocale);
        state.previousLocale.reset();
    }
}

TLanguage installedInterfaceLanguage()
{
    return installed().language;
}
