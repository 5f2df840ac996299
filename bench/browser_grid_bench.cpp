// The browser window over a large report: open (load, lay out, first
// paint), a filter-row entry, a sort, grouping by one column, and the
// grid's exports (text and workbook, through the progress callback the
// window's progress dialog uses).
//   browser_grid_bench FILE.pbw [repeats] [WIDE.pbw]
// Make the files with: browser_load_bench --write FILE.pbw and
// browser_load_bench --write-wide WIDE.pbw.
#include "benchsupport.h"

#include "browser/model/browserexport.h"
#include "browser/model/exportwriter.h"
#include "browser/ui/brgridmodel.h"
#include "browser/ui/brgridview.h"
#include "browser/ui/cxbrowserfrm.h"
#include "browser/ui/ubasebrgrid.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace bench;
using namespace Qt::StringLiterals;

namespace {

void print(const char *what, const Timing &t)
{
    printTiming(what, t, 40);
}

// Until every posted event and paint has been handled.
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
        std::fprintf(stderr, "usage: browser_grid_bench FILE.pbw [repeats] [WIDE.pbw]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    std::printf("file %s, %d cores, load average %s\n", argv[1], QThread::idealThreadCount(),
        loadAverage().constData());

    // The report alone, to tell the model's load from the window's part.
    Timing load;
    for (int i = 0; i < repeats; ++i)
        timeMs(load, [&] {
            TBrowserReport report;
            report.LoadBrowserFile(path);
        });
    print("load of the report alone", load);

    Timing open, filter, sort, group, ungroup, scroll;
    std::unique_ptr<TCxBrowserFRM> window;
    for (int i = 0; i < repeats; ++i) {
        window.reset();
        timeMs(open, [&] {
            window = std::make_unique<TCxBrowserFRM>();
            window->resize(1000, 700);
            window->LoadBrowserFile(path);
            window->show();
            settle();
        });
    }
    TUBaseBrGrid *grid = window->Grid();
    TBrGridModel *model = grid->Model();
    std::printf("level 0: %zu rows\n", model->view().topRows().size());
    for (int i = 0; i < repeats; ++i) {
        timeMs(filter, [&] {
            model->view().setFilterText(0, 0, u"Περιφέρεια 1*"_s);
            settle();
        });
        model->view().setFilterText(0, 0, QString());
        timeMs(sort, [&] {
            model->view().setSort(0, 3, i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
            settle();
        });
        timeMs(group, [&] {
            model->view().groupBy(0);
            settle();
        });
        timeMs(ungroup, [&] {
            model->view().ungroup(0);
            settle();
        });
        timeMs(scroll, [&] {
            for (int page = 0; page < 20; ++page) {
                grid->View()->verticalScrollBar()->setValue(page * 5000);
                grid->View()->viewport()->repaint();
            }
        });
    }
    print("open (load, lay out, paint)", open);
    print("filter-row entry (level 0)", filter);
    print("sort by a column (level 0)", sort);
    print("group by one column", group);
    print("ungroup", ungroup);
    print("20 page jumps with a repaint each", scroll);

    // Exports of what the grid shows, through the progress callback.
    window.reset();
    const QString wide = argc > 3 ? QString::fromLocal8Bit(argv[3]) : path;
    window = std::make_unique<TCxBrowserFRM>();
    window->LoadBrowserFile(wide);
    QTemporaryDir dir;
    Timing text, xlsx;
    qint64 calls = 0;
    auto progress = [&calls](qint64, qint64) {
        ++calls;
        QApplication::processEvents();
        return true;
    };
    for (int i = 0; i < repeats; ++i) {
        for (auto [format, timing, name] : { std::tuple { TExportFormat::Text, &text, u"out.txt"_s },
                 std::tuple { TExportFormat::Xlsx, &xlsx, u"out.xlsx"_s } }) {
            timeMs(*timing, [&] {
                auto writer = openExportWriter(format, dir.filePath(name));
                exportBrowserView(window->Grid()->Model()->view(), *writer, progress);
                writer->finish();
            });
        }
    }
    std::printf("export file: %s, %zu rows at level 0, %lld progress calls\n", qPrintable(wide),
        window->Grid()->Model()->view().topRows().size(), (long long)calls);
    print("export as text", text);
    print("export as workbook", xlsx);
    return 0;
}
