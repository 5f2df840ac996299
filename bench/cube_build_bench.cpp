// Speed and memory of the cube build on generated data.
//
// 10,000,000 source rows; five dimensions: Year, Month (ordered by its hidden
// partner MonthNo), Region shown, Product not opened; three summaries, one
// of them calculated; subtotals and totals on. Prints the medians of the
// first build, of rebuilds, and of the two builds of a pivot click (a
// dimension switched off, then on again), and the peak memory of a build
// against the source table's.
//
//   cube_build_bench [ROWS] [RUNS]
//   cube_build_bench --write FILE.qmx [ROWS]   (that cube, built, as a file)
//   cube_build_bench --fresh FILE.qmx [RUNS] [PROGRAM...]
// --fresh: the file read and the first build, each run a fresh process
// (PROGRAM --child FILE, this program when none is given; several run in
// turn, for a side by side with another build).

#include "benchsupport.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "freshbuild.h"
#include "platform/table/memtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

using namespace bench;

namespace {

std::unique_ptr<TMemTable> makeSource(int rows)
{
    static const char16_t *months[] = { u"Ιανουάριος", u"Φεβρουάριος", u"Μάρτιος", u"Απρίλιος", u"Μάιος",
        u"Ιούνιος", u"Ιούλιος", u"Αύγουστος", u"Σεπτέμβριος", u"Οκτώβριος", u"Νοέμβριος", u"Δεκέμβριος" };
    auto table = std::make_unique<TMemTable>();
    table->addField(u"Year"_s, ftInteger);
    table->addField(u"MonthNo"_s, ftInteger);
    table->addField(u"Month"_s, ftString, 20);
    table->addField(u"Region"_s, ftString, 40);
    table->addField(u"Product"_s, ftString, 40);
    table->addField(u"Sales"_s, ftFloat);
    table->addField(u"Qty"_s, ftInteger);
    table->addField(u"Price"_s, ftFloat);
    table->createDataSet();

    std::vector<quint32> monthCodes, regionCodes, productCodes;
    for (const char16_t *m : months)
        monthCodes.push_back(table->stringCode(2, QString::fromUtf16(m)));
    for (int i = 0; i < 50; ++i)
        regionCodes.push_back(table->stringCode(3, u"Περιφέρεια %1"_s.arg(i, 2, 10, QLatin1Char('0'))));
    for (int i = 0; i < 200; ++i)
        productCodes.push_back(table->stringCode(4, u"Προϊόν %1"_s.arg(i, 3, 10, QLatin1Char('0'))));

    Lcg rnd;
    const int first = table->beginBulk(rows);
    for (int r = first; r < first + rows; ++r) {
        const quint32 month = rnd.below(12);
        const qint64 qty = 1 + rnd.below(20);
        const double sales = double(rnd.below(1000000)) / 100.0;
        table->setInteger(0, r, 2010 + rnd.below(10));
        table->setInteger(1, r, month + 1);
        table->setStringCode(2, r, monthCodes[month]);
        table->setStringCode(3, r, regionCodes[rnd.below(50)]);
        table->setStringCode(4, r, productCodes[rnd.below(200)]);
        table->setReal(5, r, sales);
        table->setInteger(6, r, qty);
        table->setReal(7, r, sales / double(qty));
    }
    table->endBulk();
    return table;
}

void defineCube(TUniCube &cube)
{
    auto dimension = [&](const QString &name, bool show, bool open, const QString &sortBy = {}) {
        auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
        d->SetCubeFieldName(name);
        d->SetShow(show);
        d->SetOpenActive(open);
        d->SetSortBy(sortBy);
        return d;
    };
    dimension(u"Year"_s, true, true);
    dimension(u"MonthNo"_s, false, true);
    dimension(u"Month"_s, true, true, u"MonthNo"_s);
    dimension(u"Region"_s, true, true);
    dimension(u"Product"_s, true, false);
    auto summary = [&](const QString &name, const QString &expression) {
        auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
        s->SetCubeFieldName(name);
        s->SetExpression(expression);
        s->SetDecimals(2);
    };
    summary(u"Sales"_s, {});
    summary(u"Qty"_s, {});
    summary(u"Price"_s, u"Sales/Qty"_s);
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σύνολο"_s);
    cube.SetFinalTotalString(u"Γενικό σύνολο"_s);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    if (const int status = freshModes(argc, argv); status >= 0)
        return status;
    if (argc >= 3 && QByteArray(argv[1]) == "--write") {
        const int rows = argc > 3 ? atoi(argv[3]) : 10000000;
        if (rows <= 0)
            return 2;
        auto source = makeSource(rows);
        TUniCube cube;
        defineCube(cube);
        // Built first, as the viewer saves a cube: with its value lists.
        cube.SetDecisionDataset(source.get());
        WriteCubeFile(QString::fromLocal8Bit(argv[2]), cube, source.get());
        return 0;
    }
    const int rows = argc > 1 ? atoi(argv[1]) : 10000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;

    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    auto source = makeSource(rows);
    // The collation ranks are the table's own, computed once per column.
    for (int c : { 2, 3, 4 })
        source->column(c).collationRanks();
    const double generateMs = double(timer.nsecsElapsed()) / 1e6;
    const qint64 sourceKb = statusKb("VmRSS:") - before;

    TUniCube cube;
    defineCube(cube);

    // Wall time; the processor time of the same build goes to cpu, since
    // on a busy machine the wall clock says more about the neighbours.
    std::vector<double> cpu;
    auto measure = [&](auto &&build, qint64 *peakKb) {
        const qint64 base = statusKb("VmRSS:");
        resetPeak();
        QElapsedTimer t;
        t.start();
        const double cpuStart = cpuMs();
        build();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        cpu.push_back(cpuMs() - cpuStart);
        const qint64 peak = statusKb("VmHWM:") - base;
        if (peakKb)
            *peakKb = std::max(*peakKb, peak);
        return ms;
    };

    qint64 peakKb = 0;
    const double firstMs = measure([&] { cube.SetDecisionDataset(source.get()); }, &peakKb);
    const double firstCpu = cpu.back();
    std::vector<double> rebuild, off, on;
    cpu.clear();
    for (int i = 0; i < runs; ++i)
        rebuild.push_back(measure([&] { cube.BuildCube(); }, &peakKb));
    const double rebuildCpu = median(cpu);
    cpu.clear();
    // Full builds again (value lists collected anew), as after opening a
    // dimension: tells the cost of the full mode from the first build's
    // one-time costs.
    std::vector<double> full;
    for (int i = 0; i < runs; ++i)
        full.push_back(measure(
            [&] {
                cube.SetBuildMode(bmFull);
                cube.BuildCube();
            },
            &peakKb));
    const double fullCpu = median(cpu);
    cpu.clear();
    TDimensionField *region = cube.FindDimension(u"Region"_s);
    for (int i = 0; i < runs; ++i) {
        off.push_back(measure(
            [&] {
                region->SetActive(false);
                cube.BuildCube();
            },
            &peakKb));
        on.push_back(measure(
            [&] {
                region->SetActive(true);
                cube.BuildCube();
            },
            &peakKb));
    }

    const double pivotCpu = median(cpu);

    // A watcher on every row, as a progress display would be.
    qint64 watched = 0;
    cube.OnBuilding = [&watched](QObject *, int) { ++watched; };
    cpu.clear();
    std::vector<double> watching;
    for (int i = 0; i < runs; ++i)
        watching.push_back(measure([&] { cube.BuildCube(); }, &peakKb));
    const double watchingCpu = median(cpu);
    cube.OnBuilding = nullptr;

    std::printf("rows %d, result rows %d, cores %d, load %s\n", rows, cube.DataSet()->recordCount(),
        QThread::idealThreadCount(), loadAverage().constData());
    std::printf("generate %.0f ms; source table %.0f MB\n", generateMs, double(sourceKb) / 1024);
    std::printf("first build (full) %.0f ms (cpu %.0f ms)\n", firstMs, firstCpu);
    std::printf("rebuild median %.0f ms (cpu %.0f ms) of %d\n", median(rebuild), rebuildCpu, runs);
    std::printf("full rebuild median %.0f ms (cpu %.0f ms)\n", median(full), fullCpu);
    std::printf("pivot click: dimension off %.0f ms, on %.0f ms (medians; cpu median of both %.0f ms)\n",
        median(off), median(on), pivotCpu);
    std::printf("rebuild with OnBuilding assigned: median %.0f ms (cpu %.0f ms), %lld calls\n",
        median(watching), watchingCpu, watched);
    std::printf(
        "peak memory above the source during a build %.0f MB = %.2f x source; with the source %.2f x\n",
        double(peakKb) / 1024, double(peakKb) / double(sourceKb),
        double(peakKb + sourceKb) / double(sourceKb));
    return 0;
}
