#include "app/application.h"
#include "app/mainform.h"

int main(int argc, char **argv)
{
    TZyrApplication app(argc, argv);
    TMainFRM window;
    window.showMaximized();
    window.openCommandLineFile(QApplication::arguments());
    return app.exec();
}
