#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

class TIniFile;

// The interface's language: Greek, the program's own, or English from
// the English catalogue built into the program.
enum class TLanguage { Greek, English };

// The settings file's name for a language ("el", "en") and back; nullopt
// for any other text.
QString languageCode(TLanguage language);
std::optional<TLanguage> languageFromCode(const QString &code);

// The language chosen in the settings ("el" or "en") wins; without a
// choice, English where the locale's language is English, else Greek.
TLanguage interfaceLanguage(const QString &setting, const QLocale &locale);
// The choice as the settings keep it: [GENERAL] LANGUAGE=el|en, empty
// when there is none. savedLanguageSetting reads the settings file (see
// settingsfile.h), empty too when it cannot be read.
QString readLanguageSetting(const TIniFile &ini);
void writeLanguageSetting(TIniFile &ini, const QString &code);
QString savedLanguageSetting();

// Installs the interface's translators: for English our catalogue and Qt's
// own English texts, and a default locale of the English language (numbers
// then follow English conventions); for Greek Qt's Greek catalogue where the system has
// one, else our Greek texts for Qt's dialogs, whatever the locale. The
// translators belong to the application; removeInterfaceLanguage takes them
// out again (tests switch languages).
void installInterfaceLanguage(TLanguage language);
void removeInterfaceLanguage();
// The language installed last; Greek before any.
TLanguage installedInterfaceLanguage();
