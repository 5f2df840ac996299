#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QPrinter;
class QWidget;

// The text an error shows: for a file not written, its name and cause in
// the interface's language; an EZyrError's own message; else what() read as
// local 8-bit text.
QString errorText(const std::exception &error);
// Runs an action; an error it throws is shown in a critical message box
// titled title (the application's name when empty) and goes no further.
// True when the action finished without one.
bool runShowingErrors(QWidget *parent, const std::function<void()> &action, const QString &title = QString());

// Every message box, file dialog and beep of the program goes through this
// interface, so that tests can answer them without a modal loop.
class TDialogs
{
public:
    virtual ~TDialogs() = default;

    virtual QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok)
        = 0;
    virtual QString openFileName(
        QWidget *parent, const QString &title, const QString &directory, const QString &filter)
        = 0;
    virtual QString saveFileName(
        QWidget *parent, const QString &title, const QString &directory, const QString &filter)
        = 0;
    virtual void beep() = 0;
    // The font dialog, opened with *font; true (and *font changed) on OK.
    virtual bool chooseFont(QWidget *parent, QFont *font, const QString &title) = 0;
    // The print dialog over printer; true when the user chose to print.
    virtual bool printSetup(QWidget *parent, QPrinter *printer) = 0;

    // The dialogs in force: the real ones unless a test installed others.
    static TDialogs &current();
    // Installs replacement dialogs (not owned); nullptr restores the real ones.
    static void install(TDialogs *dialogs);
};

// Real dialogs on screen.
class TScreenDialogs : public TDialogs
{
public:
    QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons) override;
    QString openFileName(
        QWidget *parent, const QString &title, const QString &directory, const QString &filter) override;
    QString saveFileName(
        QWidget *parent, const QString &title, const QString &directory, const QString &filter) override;
    void beep() override;
    bool chooseFont(QWidget *parent, QFont *font, const QString &title) override;
    bool printSetup(QWidget *parent, QPrinter *printer) override;
};

// Dialogs for tests: records what was asked, answers from queues.
class TScriptedDialogs : public TDialogs
{
public:
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    TScriptedDialogs() { install(this); }
    ~TScriptedDialogs() override { install(nullptr); }

    QList<Message> messages;
    QStringList fileDialogTitles;
    QStringList fileDialogFilters;
    int beeps = 0;

    QList<QMessageBox::StandardButton> answers; // empty: the first offered button
    QStringList fileNames; // empty: cancelled
    QList<QFont> fonts; // empty: cancelled
    int fontDialogs = 0;
    // Answers the print dialog (it may set the printer up); none: cancelled.
    std::function<bool(QPrinter *printer)> onPrintSetup;
    int printDialogs = 0;

    QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons) override;
    QString openFileName(
        QWidget *parent, const QString &title, const QString &directory, const QString &filter) override;
    QString saveFileName(
        QWidget *parent, const QString &title, const QString &directory, const QString &filter) override;
    void beep() override { ++beeps; }
    bool chooseFont(QWidget *parent, QFont *font, const QString &title) override;
    bool printSetup(QWidget *parent, QPrinter *printer) override;
};
