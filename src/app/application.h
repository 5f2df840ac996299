#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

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

// Catches what an event handler lets escape and reports it, so that an error
// never leaves the event loop.
class TZyrApplication : public QApplication
{
    Q_OBJECT
public:
    TZyrApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
