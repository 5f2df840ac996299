// The drill-down on a big cube: the source rows behind one result row, and
// the window that lists them.
//
// 10,000,000 source rows; Year (10 values) and Region (100 values) shown,
// so that each detail row stands for about 10,000 rows; Sales and Qty
// summed, subtotals and totals on. Prints the medians of: gathering a
// cell's rows from the drill index, making the window's table and report
// of them, and opening the drill window (made, shown and painted once,
// offscreen); and the cost of keeping the index in a build (rebuilds with
// and without it).
//
//   cube_drill_bench [ROWS] [RUNS]

#include "app/cubedrillform.h"
#include "benchsupport.h"
#include "browser/model/browserfile.h"
#include "cube/cubedrill.h"
#include "cube/unicube.h"
#include "cubeexport/drillreport.h"
#include "platform/table/memtable.h"

#include <QApplication>
#include <QLocale>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

std::unique_ptr<TMemTable> makeSource(int rows)
{
    auto table = std::make_unique<TMemTable>();
    table->addField(u"Year"_s, ftInteger);
    table->addField(u"Region"_s, ftString, 40);
    table->addField(u"Product"_s, ftString, 40);
    table->addField(u"Sales"_s, ftFloat);
    table->addField(u"Qty"_s, ftInteger);
    table->createDataSet();
    std::vector<quint32> regions, products;
    for (int i = 0; i < 100; ++i)
        regions.push_back(table->stringCode(1, u"Περιφέρεια %1"_s.arg(i, 3, 10, QLatin1Char('0'))));
    for (int i = 0; i < 500; ++i)
        products.push_back(table->stringCode(2, u"Προϊόν %1"_s.arg(i, 3, 10, QLatin1Char('0'))));
    Lcg rnd;
    const int first = table->beginBulk(rows);
    for (int r = first; r < first + rows; ++r) {
        table->setInteger(0, r, 2015 + rnd.below(10));
        table->setStringCode(1, r, regions[rnd.below(100)]);
        table->setStringCode(2, r, products[rnd.below(500)]);
        table->setReal(3, r, double(rnd.below(1000000)) / 100.0);
        table->setInteger(4, r, 1 + rnd.below(20));
    }
    table->endBulk();
    return table;
}

void defineCube(TUniCube &cube)
{
    for (const QString &name : { u"Year"_s, u"Region"_s, u"Product"_s }) {
        auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
        d->SetCubeFieldName(name);
        d->SetCubeFieldSize(90);
        d->SetOpenActive(name != u"Product"_s);
    }
    for (const QString &name : { u"Sales"_s, u"Qty"_s }) {
        auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
        s->SetCubeFieldName(name);
        s->SetDecimals(2);
    }
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σύνολο"_s);
    cube.SetFinalTotalString(u"Γενικό σύνολο"_s);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    const int rows = argc > 1 ? atoi(argv[1]) : 10000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;

    auto source = makeSource(rows);
    TUniCube cube;
    defineCube(cube);
    cube.SetDecisionDataset(source.get());
    const int resultRows = cube.DataSet()->rowCount();

    // Detail rows spread over the result.
    std::vector<int> cells;
    for (int i = 0; i < runs; ++i)
        cells.push_back(int((qint64(resultRows) * (2 * i + 1)) / (2 * runs)));
    for (int &row : cells)
        while (row > 0 && cube.DataSet()->column(cube.DataSet()->fieldCount() - 1).integer(row) != 0)
            --row;

    Timing gather, report, window;
    size_t cellRows = 0;
    for (int row : cells) {
        TCubeDrillRows drilled;
        timeMs(gather, [&] { drilled = TCubeDrill::rowsOf(cube, row); });
        cellRows += drilled.rows.size();
        TBrowserReport built;
        timeMs(report, [&] { TDrillReport::makeReport(built, cube, drilled, u"x"_s); });
        timeMs(window, [&] {
            TCubeDrillFRM form(cube, row, QString(), nullptr);
            form.show();
            QApplication::processEvents();
            form.grab();
        });
    }

    Timing with, without;
    for (int i = 0; i < runs; ++i) {
        cube.SetKeepsDrillIndex(true);
        timeMs(with, [&] { cube.BuildCube(); });
        cube.SetKeepsDrillIndex(false);
        timeMs(without, [&] { cube.BuildCube(); });
    }

    std::printf("rows %d, result rows %d, cores %d, load %s\n", rows, resultRows, QThread::idealThreadCount(),
        loadAverage().constData());
    std::printf("cell rows %.0f on average over %d cells\n", double(cellRows) / double(cells.size()), runs);
    std::printf("gather rows median %.2f ms (cpu %.2f ms)\n", median(gather.wall), median(gather.cpu));
    std::printf("table and report median %.1f ms (cpu %.1f ms)\n", median(report.wall), median(report.cpu));
    std::printf(
        "window opened and painted median %.0f ms (cpu %.0f ms)\n", median(window.wall), median(window.cpu));
    std::printf("rebuild keeping the drill index %.0f ms (cpu %.0f ms), without %.0f ms (cpu %.0f ms)\n",
        median(with.wall), median(with.cpu), median(without.wall), median(without.cpu));
    return 0;
}
