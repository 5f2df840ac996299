// The cube grid over a large result: 1,000,000 detail rows (one per code)
// with subtotals per group and a grand total. Measures binding the grid
// (model reset), the reset after a rebuild, scrolling to random places and
// painting, resizing and moving a column, and the fitting rule.
//   cubegrid_bench [rows] [repeats]

#include "benchsupport.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "views/cubegrid.h"
#include "views/cuberesultmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

using namespace bench;

namespace {

// Needs at least one run in t, since the result of max_element is dereferenced. The maximum is
// printed beside the median so that a single slow run still shows.
void report(const char *what, const Timing &t)
{
    std::printf("%-34s wall median %8.2f ms (max %8.2f)   cpu median %8.2f ms   %zu runs\n", what,
        median(t.wall), *std::max_element(t.wall.begin(), t.wall.end()), median(t.cpu), t.wall.size());
}

// Groups repeat every 100 rows while each row has its own code, so the groups lie interleaved in
// the source: row 250 gets group 050 and code K00000250, row 251 group 051.
void fillSource(TMemTable &source, int rows)
{
    source.addField(u"Ομάδα"_s, ftString, 20);
    source.addField(u"Κωδικός"_s, ftString, 12);
    source.addField(u"Ποσό"_s, ftFloat);
    source.addField(u"Τεμάχια"_s, ftInteger);
    source.createDataSet();
    // A fixed seed, so that runs with the same row count build the same amounts and pieces and
    // their figures can be compared.
    std::mt19937 random(7);
    const int first = source.beginBulk(rows);
    for (int r = 0; r < rows; ++r) {
        source.setString(0, first + r, u"Ομάδα %1"_s.arg(r % 100, 3, 10, QLatin1Char('0')));
        source.setString(1, first + r, u"K%1"_s.arg(r, 8, 10, QLatin1Char('0')));
        source.setReal(2, first + r, double(random() % 100000) / 100.0);
        source.setInteger(3, first + r, int(random() % 50));
    }
    source.endBulk();
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;

    // Declared before the cube, and the cube before the grid, so that destruction in reverse order
    // ends each user before what it points to.
    TMemTable source;
    fillSource(source, rows);
    TUniCube cube;
    const auto addDimension = [&](const QString &name) {
        auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
        d->SetCubeFieldName(name);
        d->SetCubeFieldDisplay(name);
    };
    const auto addSummary = [&](const QString &name) {
        auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
        s->SetCubeFieldName(name);
        s->SetCubeFieldDisplay(name);
    };
    addDimension(u"Ομάδα"_s);
    addDimension(u"Κωδικός"_s);
    addSummary(u"Ποσό"_s);
    addSummary(u"Τεμάχια"_s);
    cube.SetShowSummaries(true);
    Timing build;
    // Binding the source also runs the first build, so the result's record count can be read right
    // after it.
    timeMs(build, [&] { cube.SetDecisionDataset(&source); });
    std::printf("%d source rows, %d result rows, %d cores\n", rows, cube.DataSet()->recordCount(),
        QThread::idealThreadCount());
    report("first build (cube, not grid)", build);

    TCubeGrid grid;
    grid.resize(1200, 800);
    grid.show();
    // Handles the events of the first showing here, so that they don't fall into the first timing.
    QApplication::processEvents();

    Timing bind, reset, scroll, resize, move, fit, paint;
    for (int i = 0; i < repeats; ++i) {
        timeMs(bind, [&] {
            // Goes through null so that each pass binds the cube anew instead of setting the one
            // already bound.
            grid.SetDecisionCube(nullptr);
            grid.SetDecisionCube(&cube);
            // repaint() paints at once; update() would only schedule the painting, which would
            // then fall outside the timing.
            grid.viewport()->repaint();
        });
        // What the grid does after a rebuild: the table announces new data.
        timeMs(reset, [&] {
            cube.DataSet()->disableControls();
            cube.DataSet()->enableControls();
            grid.viewport()->repaint();
        });
    }
    QScrollBar *bar = grid.verticalScrollBar();
    std::mt19937 random(11);
    for (int i = 0; i < 50 * repeats; ++i) {
        // The + 1 lets the last position be drawn too, and keeps the divisor above zero when there
        // is nothing to scroll: a maximum of 0 gives 0.
        const int to = int(random() % unsigned(bar->maximum() + 1));
        timeMs(scroll, [&] {
            bar->setValue(to);
            grid.viewport()->repaint();
        });
    }
    // One timing covers all 100 steps, starting from where the random scrolling stopped; the
    // printout divides it by 100.
    timeMs(paint, [&] {
        for (int i = 0; i < 100; ++i)
            bar->setValue(bar->value() + 1), grid.viewport()->repaint();
    });
    QHeaderView *header = grid.horizontalHeader();
    for (int i = 0; i < 10 * repeats; ++i) {
        timeMs(resize, [&] {
            // Widths run from 100 to 139 and start over, so consecutive passes ask for different
            // widths.
            header->resizeSection(1, 100 + i % 40);
            grid.StoreColumnWidths();
            grid.viewport()->repaint();
        });
        timeMs(move, [&] {
            // moveSection takes visual positions, so logical column 1 is first looked up where it
            // now stands.
            header->moveSection(header->visualIndex(1), 0);
            grid.ColumnMoved(Qt::ShiftModifier);
            grid.viewport()->repaint();
            // Moves the front section back to the second place, so that the next pass has a move
            // to make. This is timed as well, but without a second ColumnMoved call or repaint.
            header->moveSection(0, 1);
        });
        timeMs(fit, [&] {
            grid.FixColWidths();
            grid.viewport()->repaint();
        });
    }
    report("bind grid + paint", bind);
    report("reset after rebuild + paint", reset);
    report("scroll to random row + paint", scroll);
    std::printf("%-34s %8.2f ms per step\n", "100 one-row scroll steps", paint.wall[0] / 100);
    report("resize column + store + paint", resize);
    report("move column (Shift) + paint", move);
    report("fitting rule + paint", fit);

    // A column drop without Shift rebuilds the cube: the build dominates.
    Timing rebuild;
    // Half the repeats, as each pass includes a build, but at least one for report(): 5 gives 2, 1
    // gives 1.
    for (int i = 0; i < std::max(1, repeats / 2); ++i)
        timeMs(rebuild, [&] {
            header->moveSection(header->visualIndex(1), 0);
            grid.ColumnMoved(Qt::NoModifier);
            grid.viewport()->repaint();
        });
    report("move column + rebuild + paint", rebuild);
    return 0;
}
