#include "app/application.h"

#include "platform/base/error.h"
#include "platform/widgets/dialogs.h"

QString applicationTitle()
{
    return QStringLiteral("Korvan Cube Viewer");
}

void showException(const std::exception &error, QWidget *parent)
{
    const auto *zyr = dynamic_cast<const EZyrError *>(&error);
    const QString text = zyr ? zyr->message() : QString::fromLocal8Bit(error.what());
    TDialogs::current().message(parent, QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
}

bool runGuarded(const std::function<void()> &action, QWidget *parent)
{
    try {
        action();
        return true;
    } catch (const std::exception &error) {
        showException(error, parent);
    }
    return false;
}

TZyrApplication::TZyrApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(applicationTitle());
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
