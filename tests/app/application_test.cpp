/*
 * Checks two application helpers: one runs an action and turns its exception into a message box,
 * the other installs Qt's translations for a locale. The first is observed through scripted
 * dialogs, which record the messages. The second changes the texts of the whole application, so a
 * test that gets a translator removes and deletes it, and then sees the English text again.
 */
#include "app/application.h"
#include "platform/base/error.h"
#include "platform/widgets/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTranslator>

#include <stdexcept>

namespace {

TEST(Application, GuardedActionsReportTheirErrorsText)
{
    TScriptedDialogs dialogs;
    struct Case {
        const char *name;
        std::function<void()> action;
        bool succeeds;
        QString text;
    };
    const Case cases[] = {
        { "no error", [] {}, true, QString() },
        { "program error", [] { throw EZyrError(QStringLiteral("Αρχείο x.pbw: bad signature at offset 0")); },
            false, QStringLiteral("Αρχείο x.pbw: bad signature at offset 0") },
        { "library error", [] { throw std::runtime_error("out of range"); }, false,
            QStringLiteral("out of range") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one recorder. Without the clearing, the library error would find two
        // messages, its own and the program error's.
        dialogs.messages.clear();
        EXPECT_EQ(runGuarded(c.action), c.succeeds);
        if (c.succeeds) {
            EXPECT_TRUE(dialogs.messages.isEmpty());
            continue;
        }
        // first() needs a non-empty list, so a wrong count ends the test here.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages.first().icon, QMessageBox::Critical);
        EXPECT_EQ(dialogs.messages.first().title, QStringLiteral("Korvan Cube Viewer"));
        EXPECT_EQ(dialogs.messages.first().text, c.text);
        EXPECT_EQ(dialogs.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

} // namespace

TEST(Application, QtsOwnTranslationsFollowTheLocaleWhereTheSystemHasThem)
{
    // German is among the catalogues Qt ships (qt6-translations-l10n).
    QTranslator *german = installQtTranslations(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_NE(german, nullptr) << "Qt's translations are not installed (scripts/setup)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // The caller owns the translator: it is taken out of the application, then deleted, and the
    // lookup falls back to the source text.
    QCoreApplication::removeTranslator(german);
    delete german;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    // A language without a catalogue leaves Qt's own texts as they are.
    EXPECT_EQ(installQtTranslations(QLocale(QLocale::Zulu)), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// Greek message boxes and dialogs speak Greek even where the system has no
// Greek catalogue of Qt's (Debian's Qt 6.4 has none).
TEST(Application, GreekStandardDialogsSpeakGreek)
{
    QTranslator *greek = installQtTranslations(QLocale(QLocale::Greek, QLocale::Greece));
    ASSERT_NE(greek, nullptr);
    struct Case {
        const char *context;
        const char *source;
        QString expected;
    };
    // The last row has no Greek entry and must come back as its own source text. The ampersands
    // mark shortcut letters and are part of the lookup key.
    const std::vector<Case> cases = {
        { "QPlatformTheme", "Cancel", QStringLiteral("Άκυρο") },
        { "QPlatformTheme", "&Yes", QStringLiteral("&Ναι") },
        { "QFileDialog", "File &name:", QStringLiteral("Όν&ομα αρχείου:") },
        { "QPlatformTheme", "a text we do not carry", QStringLiteral("a text we do not carry") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), c.expected) << c.source;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Τίτλος"), QStringLiteral("Ερώτηση"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The box makes its buttons while the translator is installed, so this checks the text on a
    // real button and not just the lookup.
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Άκυρο"));
    QCoreApplication::removeTranslator(greek);
    delete greek;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
