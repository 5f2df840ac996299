#pragma once

#include <QApplication>
#include <QLocale>
#include <QString>

#include <exception>
#include <functional>

class QTranslator;
class QWidget;

// The program's title (the application title of the task bar and of its
// message boxes); the main window's caption is "ZYR".
QString applicationTitle();

// The application's standard error handling: a message box with the
// error's own text.
void showException(const std::exception &error, QWidget *parent = nullptr);
// Runs an action, reporting any error through showException; true when the
// action finished without one.
bool runGuarded(const std::function<void()> &action, QWidget *parent = nullptr);

// Installs Qt's own translations (standard dialogs, message box buttons)
// for the locale, where the system has them, and our own Greek texts for
// them where it has no Greek: the translator installed (the application
// owns it), or null when there is none for the locale.
QTranslator *installQtTranslations(const QLocale &locale);

// Catches what an event handler lets escape and reports it, so that an error
// never leaves the event loop.
class TZyrApplication : public QApplication
{
    Q_OBJECT
public:
    TZyrApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
