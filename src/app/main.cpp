#include "app/application.h"
#include "app/mainform.h"

#include <QScreen>

int main(int argc, char **argv)
{
    TZyrApplication app(argc, argv);
    TMainFRM window;
    // The window manager maximises the window only after it is shown, but
    // the first document lays its views out by the window's width at once:
    // start at the screen's size so that layout fits the maximised window.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    window.openCommandLineFile(QApplication::arguments());
    return app.exec();
}
