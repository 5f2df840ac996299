// "Ανάπτυξη όλων" on a large browser report: the grid grouped by its first
// column (the command needs a grouping), every group and master row of
// every level opened, with the paint that follows; jumps through the open
// lines; one master shut; all shut again. Also the headless view's count
// of the open lines alone, and the memory the open grid holds.
//   browser_expand_bench FILE.pbw [repeats]
// Make FILE with browser_load_bench --write FILE (1,000,000 top rows).
#include "benchsupport.h"

#include "browser/ui/brgridmodel.h"
#include "browser/ui/brgridview.h"
#include "browser/ui/cxbrowserfrm.h"
#include "browser/ui/ubasebrgrid.h"

#include <QApplication>
#include <QLocale>
#include <QScrollBar>
#include <QThread>

#include <cstdio>

using namespace bench;
using namespace Qt::StringLiterals;

namespace {

void print(const char *what, const Timing &t)
{
    printTiming(what, t, 40);
}

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    if (argc < 2) {
        std::fprintf(stderr, "usage: browser_expand_bench FILE.pbw [repeats]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    std::printf("file %s, %d cores, load average %s\n", argv[1], QThread::idealThreadCount(),
        loadAverage().constData());

    TCxBrowserFRM window;
    window.resize(1000, 700);
    window.LoadBrowserFile(path);
    window.show();
    settle();
    TUBaseBrGrid *grid = window.Grid();
    TBrGridModel *model = grid->Model();
    TBrGridView *view = grid->View();
    model->view().groupBy(0);
    settle();
    std::printf("level 0: %zu rows in %d groups; resident %lld KB\n", model->view().topRows().size(),
        model->rowCount(), (long long)statusKb("VmRSS:"));

    Timing expand, jumps, shutOne, collapse, counted;
    qint64 lines = 0;
    for (int i = 0; i < repeats; ++i) {
        timeMs(expand, [&] {
            grid->ExecuteCommand(cmExpandAll);
            settle();
        });
        lines = model->view().flatLineCount();
        timeMs(jumps, [&] {
            for (int part = 1; part <= 20; ++part) {
                view->verticalScrollBar()->setValue(
                    int(qint64(view->verticalScrollBar()->maximum()) * part / 20));
                view->viewport()->repaint();
            }
        });
        QModelIndex middle;
        for (int row = model->rowCount() / 2; row < model->rowCount() && !middle.isValid(); ++row)
            if (const QModelIndex index = model->index(row, 0);
                model->lineAt(index).kind == TBrLineKind::Data && model->isExpanded(index))
                middle = index;
        timeMs(shutOne, [&] {
            view->collapse(middle);
            settle();
        });
        timeMs(collapse, [&] {
            grid->ExecuteCommand(cmCollapseAll);
            settle();
        });
        // The headless view alone: the flag and the count of the open lines.
        timeMs(counted, [&] {
            model->view().expandAll();
            lines = model->view().flatLineCount();
            model->view().collapseAll();
        });
    }
    grid->ExecuteCommand(cmExpandAll);
    settle();
    std::printf("open lines after expand all: %lld; resident %lld KB, peak %lld KB\n", (long long)lines,
        (long long)statusKb("VmRSS:"), (long long)statusKb("VmHWM:"));
    print("expand all (grouped, with the paint)", expand);
    print("20 jumps through the open lines", jumps);
    print("shut one master after expand all", shutOne);
    print("collapse all", collapse);
    print("headless: expand all and count", counted);
    return 0;
}
