#include "platform/widgets/dialogs.h"

#include "platform/base/error.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPrintDialog>

using namespace Qt::StringLiterals;

namespace {
TDialogs *g_installed = nullptr;
}

TDialogs &TDialogs::current()
{
    static TScreenDialogs screen;
    return g_installed ? *g_installed : screen;
}

void TDialogs::install(TDialogs *dialogs)
{
    g_installed = dialogs;
}

QMessageBox::StandardButton TScreenDialogs::message(QWidget *parent, QMessageBox::Icon icon,
    const QString &title, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString TScreenDialogs::openFileName(
    QWidget *parent, const QString &title, const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, directory, filter);
}

QString TScreenDialogs::saveFileName(
    QWidget *parent, const QString &title, const QString &directory, const QString &filter)
{
    QString selected;
    QString name = QFileDialog::getSaveFileName(parent, title, directory, filter, &selected);
    // A name without an extension takes the one of the file type chosen
    // ("… (*.csv)"), when that type has exactly one.
    const qsizetype open = selected.lastIndexOf(u"(*."_s);
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty() && open >= 0 && selected.endsWith(u')')) {
        const QString extension = selected.mid(open + 2, selected.size() - open - 3);
        if (!extension.contains(u' ') && !extension.contains(u'*'))
            name += extension;
    }
    return name;
}

QString errorText(const std::exception &error)
{
    const auto *zyr = dynamic_cast<const EZyrError *>(&error);
    return zyr ? zyr->message() : QString::fromLocal8Bit(error.what());
}

bool runShowingErrors(QWidget *parent, const std::function<void()> &action, const QString &title)
{
    try {
        action();
        return true;
    } catch (const std::exception &error) {
        TDialogs::current().message(parent, QMessageBox::Critical,
            title.isEmpty() ? QCoreApplication::applicationName() : title, errorText(error), QMessageBox::Ok);
    }
    return false;
}

void TScreenDialogs::beep()
{
    QApplication::beep();
}

bool TScreenDialogs::chooseFont(QWidget *parent, QFont *font, const QString &title)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, *font, parent, title);
    if (ok)
        *font = chosen;
    return ok;
}

bool TScreenDialogs::printSetup(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QMessageBox::StandardButton TScriptedDialogs::message(QWidget *, QMessageBox::Icon icon, const QString &title,
    const QString &text, QMessageBox::StandardButtons buttons)
{
    messages.append({ icon, title, text, buttons });
    if (!answers.isEmpty())
        return answers.takeFirst();
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    return QMessageBox::NoButton;
}

QString TScriptedDialogs::openFileName(
    QWidget *, const QString &title, const QString &, const QString &filter)
{
    fileDialogTitles.append(title);
    fileDialogFilters.append(filter);
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString TScriptedDialogs::saveFileName(
    QWidget *, const QString &title, const QString &, const QString &filter)
{
    fileDialogTitles.append(title);
    fileDialogFilters.append(filter);
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

bool TScriptedDialogs::chooseFont(QWidget *, QFont *font, const QString &)
{
    ++fontDialogs;
    if (fonts.isEmpty())
        return false;
    *font = fonts.takeFirst();
    return true;
}

bool TScriptedDialogs::printSetup(QWidget *, QPrinter *printer)
{
    ++printDialogs;
    return onPrintSetup ? onPrintSetup(printer) : false;
}
