// Shows a print file in the viewer on its own, for a look at the window
// before it is embedded:
//   prtview FILE.prt [--928] [--page N] [--whole] [--size WxH] [--shot OUT.png]
// With --shot the window is drawn into a PNG and the program ends.
#include "platform/base/error.h"
#include "printview/ui/prtviewerfrm.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(
            stderr, "usage: prtview FILE.prt [--928] [--page N] [--whole] [--size WxH] [--shot OUT.png]\n");
        return 2;
    }
    TPrtViewerFRM viewer;
    // Theme 1 ("Green").
    viewer.SetThemeColors(
        QColor(211, 254, 230), QColor(0, 117, 117), QColor(0, 176, 176), QColor(154, 154, 78));
    QObject::connect(&viewer, &TPrtViewerFRM::closeRequested, &app, &QApplication::quit);
    viewer.resize(1000, 760);
    viewer.show();
    try {
        viewer.LoadPrintFile(args.takeFirst());
    } catch (const EZyrError &e) {
        std::fprintf(stderr, "prtview: %s\n", e.what());
        return 1;
    }
    QString shot;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--928"))
            viewer.SetCodePage(TPrintCodePage::cp928);
        else if (option == QLatin1String("--page") && !args.isEmpty())
            for (int page = args.takeFirst().toInt(); viewer.PrintFile().PageNo() < page;) {
                const int before = viewer.PrintFile().PageNo();
                viewer.NextPage();
                if (viewer.PrintFile().PageNo() == before)
                    break;
            }
        else if (option == QLatin1String("--size") && !args.isEmpty()) {
            const QStringList size = args.takeFirst().split(QLatin1Char('x'));
            viewer.resize(size.value(0).toInt(), size.value(1).toInt());
        } else if (option == QLatin1String("--whole"))
            viewer.ToggleWholePage();
        else if (option == QLatin1String("--shot") && !args.isEmpty())
            shot = args.takeFirst();
    }
    if (!shot.isEmpty()) {
        QTimer::singleShot(200, &app, [&] {
            viewer.grab().save(shot);
            app.quit();
        });
    }
    return app.exec();
}
