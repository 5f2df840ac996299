#include "app/application.h"

#include "app/greekqttexts.h"
#include "app/language.h"

#include "platform/base/error.h"
#include "platform/widgets/dialogs.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

QString applicationTitle()
{
    return QStringLiteral("Korvan Cube Viewer");
}

void showException(const std::exception &error, QWidget *parent)
{
    TDialogs::current().message(
        parent, QMessageBox::Critical, applicationTitle(), errorText(error), QMessageBox::Ok);
}

bool runGuarded(const std::function<void()> &action, QWidget *parent)
{
    return runShowingErrors(parent, action, applicationTitle());
}

QTranslator *installQtTranslations(const QLocale &locale)
{
    // "qt" gathers the catalogues of the Qt modules (qtbase and others).
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    // The system has no Greek catalogue: our own covers the standard dialogs.
    if (locale.language() == QLocale::Greek) {
        auto *greek = new TGreekQtTexts(QCoreApplication::instance());
        if (QCoreApplication::installTranslator(greek))
            return greek;
        delete greek;
    }
    return nullptr;
}

TZyrApplication::TZyrApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(applicationTitle());
    // The desktop matches our windows with our desktop file and its icon.
    setDesktopFileName(QStringLiteral("zyr"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/zyr.svg")));
    // Before any window: texts are translated when windows are made.
    installInterfaceLanguage(interfaceLanguage(savedLanguageSetting(), QLocale()));
}

bool TZyrApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showException(error);
    }
    return false;
}
