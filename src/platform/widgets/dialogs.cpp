/*
 * Puts message boxes, file, font and print dialogs behind one replaceable object, and turns
 * exceptions into messages shown through it. Callers go through TDialogs::current(), which gives
 * the installed object or else the one that opens real Qt dialogs. The scripted variant opens
 * nothing: it records what was asked and replies from queues filled beforehand, each reply being
 * used up once. runShowingErrors ties the two halves together, running an action and reporting its
 * failure through whichever object is current.
 */
#include "platform/widgets/dialogs.h"

#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/base/savefile.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPrintDialog>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
// Not owned: nothing here deletes it, so an installed object must stay alive until another one, or
// null, is installed.
TDialogs *g_installed = nullptr;

// Why a file was not written, in the interface's language: the causes a
// user can mend by name, the system's own text for the rest.
QString writeFailureText(const EWriteError &error)
{
    // Holds the untranslated cause. QT_TRANSLATE_NOOP only marks the text for the translation
    // files; the lookup happens in the last statement, in the language in use at that moment.
    const char *why = nullptr;
    switch (error.systemError()) {
    case 0:
        // No system error was recorded, so the message gives no cause.
        return QCoreApplication::translate("TDialogs", "Το αρχείο «%1» δεν γράφτηκε.").arg(error.target());
    case EACCES:
    case EPERM:
        why = QT_TRANSLATE_NOOP("TDialogs", "δεν επιτρέπεται η εγγραφή εκεί");
        break;
    case ENOSPC:
        why = QT_TRANSLATE_NOOP("TDialogs", "ο δίσκος γέμισε");
        break;
    case EDQUOT:
        why = QT_TRANSLATE_NOOP("TDialogs", "ο χώρος του χρήστη στον δίσκο εξαντλήθηκε");
        break;
    case EROFS:
        why = QT_TRANSLATE_NOOP("TDialogs", "ο δίσκος είναι μόνο για ανάγνωση");
        break;
    case ENOENT:
    case ENOTDIR:
        why = QT_TRANSLATE_NOOP("TDialogs", "ο φάκελός του δεν υπάρχει");
        break;
    case EISDIR:
        why = QT_TRANSLATE_NOOP("TDialogs", "είναι φάκελος");
        break;
    case ENAMETOOLONG:
        why = QT_TRANSLATE_NOOP("TDialogs", "το όνομα είναι πολύ μεγάλο");
        break;
    case EIO:
        why = QT_TRANSLATE_NOOP("TDialogs", "σφάλμα ανάγνωσης ή εγγραφής του δίσκου");
        break;
    default:
        return QCoreApplication::translate(
            "TDialogs", "Το αρχείο «%1» δεν γράφτηκε: σφάλμα συστήματος %2 (%3).")
            .arg(error.target())
            .arg(error.systemError())
            .arg(QString::fromLocal8Bit(std::strerror(error.systemError())));
    }
    // Both values go into one arg call, which replaces them together; a "%2" inside the file name
    // is then not mistaken for the place of the cause.
    return QCoreApplication::translate("TDialogs", "Το αρχείο «%1» δεν γράφτηκε: %2.")
        .arg(error.target(), QCoreApplication::translate("TDialogs", why));
}

} // namespace

TDialogs &TDialogs::current()
{
    // The screen dialogs are made at the first call and live until the program ends. They take
    // over again as soon as null is installed.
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
    // A cancelled dialog gives an empty name, which must stay empty: callers would otherwise
    // receive a bare ".csv" as a choice.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty() && open >= 0 && selected.endsWith(u')')) {
        // The cut starts at the dot and drops the closing bracket: in "CSV (*.csv)" open is 4 and
        // the size 11, so 4 characters from position 6 give ".csv". A type with several patterns
        // leaves a blank or an asterisk in the piece and adds nothing.
        const QString extension = selected.mid(open + 2, selected.size() - open - 3);
        if (!extension.contains(u' ') && !extension.contains(u'*'))
            name += extension;
    }
    return name;
}

// The dynamic_cast finds a write error even when it arrives as a plain std::exception, so it gets
// its detailed cause; other errors go to interfaceMessage.
QString errorText(const std::exception &error)
{
    if (const auto *write = dynamic_cast<const EWriteError *>(&error))
        return writeFailureText(*write);
    return interfaceMessage(error);
}

// True only when the action ran to its end; false means that the user has already been told.
// Exceptions not derived from std::exception pass through to the caller.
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
    // The font passed in is the dialog's starting choice, so it must point to a valid font; it is
    // overwritten only when the user accepts.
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
    // Recorded before the reply is chosen, so a message is kept whether or not an answer was
    // waiting.
    messages.append({ icon, title, text, buttons });
    if (!answers.isEmpty())
        return answers.takeFirst();
    // With no answer queued, the button with the lowest value among those offered is taken: Yes |
    // No gives Yes, whose bit comes before that of No.
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    return QMessageBox::NoButton;
}

QString TScriptedDialogs::openFileName(
    QWidget *, const QString &title, const QString &, const QString &filter)
{
    // Opening and saving share the same queue and the same records, so names must be queued in the
    // order in which the dialogs will be asked for, whatever their kind. An empty queue acts like
    // a cancelled dialog.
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
    // Counted before the queue is looked at, so refused requests count too. With no font queued,
    // the caller's font stays untouched.
    ++fontDialogs;
    if (fonts.isEmpty())
        return false;
    *font = fonts.takeFirst();
    return true;
}

bool TScriptedDialogs::printSetup(QWidget *, QPrinter *printer)
{
    ++printDialogs;
    // Without a callback the setup counts as cancelled; with one, the callback may change the
    // printer and decides the result.
    return onPrintSetup ? onPrintSetup(printer) : false;
}
