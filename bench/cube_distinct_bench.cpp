// Speed of a cube build whose one shown dimension has very many distinct
// texts: 10,000,000 source rows, a Customer dimension of 1,000,000 distinct
// names (so about a million result rows), a Year dimension that is not
// opened, two summaries, totals on. Prints the first build and the medians
// of rebuilds and of a pivot move (Year opened beside the customers, then
// closed again), wall and CPU.
//
//   cube_distinct_bench [ROWS] [DISTINCT] [RUNS]
//   cube_distinct_bench --write FILE.qmx [ROWS] [DISTINCT]   (that cube, built, as a file)
//   cube_distinct_bench --fresh FILE.qmx [RUNS] [PROGRAM...]
// --fresh: the file read and the first build, each run a fresh process
// (PROGRAM --child FILE, this program when none is given; several run in
// turn, for a side by side with another build).

#include "benchsupport.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "freshbuild.h"
#include "platform/table/memtable.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

std::unique_ptr<TMemTable> makeSource(int rows, int distinct)
{
    auto table = std::make_unique<TMemTable>();
    table->addField(u"Customer"_s, ftString, 40);
    table->addField(u"Year"_s, ftInteger);
    table->addField(u"Sales"_s, ftFloat);
    table->addField(u"Qty"_s, ftInteger);
    table->createDataSet();

    // Names made in a shuffled order, so that neither the dictionary's codes
    // nor the rows follow the collation.
    Lcg rnd { 0x2545F4914F6CDD1DULL };
    std::vector<quint32> names(static_cast<size_t>(distinct));
    std::vector<int> order(static_cast<size_t>(distinct));
    for (int i = 0; i < distinct; ++i)
        order[size_t(i)] = i;
    for (int i = distinct - 1; i > 0; --i)
        std::swap(order[size_t(i)], order[rnd.below(quint32(i + 1))]);
    for (int i = 0; i < distinct; ++i)
        names[size_t(i)]
            = table->stringCode(0, u"Πελάτης %1"_s.arg(order[size_t(i)], 7, 10, QLatin1Char('0')));

    const int first = table->beginBulk(rows);
    for (int r = first; r < first + rows; ++r) {
        // Every name at least once, the rest at random.
        const int name = r - first < distinct ? r - first : int(rnd.below(quint32(distinct)));
        table->setStringCode(0, r, names[size_t(name)]);
        table->setInteger(1, r, 2015 + rnd.below(8));
        table->setReal(2, r, double(rnd.below(1000000)) / 100.0);
        table->setInteger(3, r, 1 + rnd.below(20));
    }
    table->endBulk();
    return table;
}

void defineCube(TUniCube &cube)
{
    auto *customer = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    customer->SetCubeFieldName(u"Customer"_s);
    auto *year = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    year->SetCubeFieldName(u"Year"_s);
    year->SetOpenActive(false);
    for (const QString &name : { u"Sales"_s, u"Qty"_s }) {
        auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
        s->SetCubeFieldName(name);
        s->SetDecimals(2);
    }
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σύνολο"_s);
    cube.SetFinalTotalString(u"Γενικό σύνολο"_s);
}

void print(const char *what, const Timing &t)
{
    printTiming(what, t, 30);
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
        const int distinct = argc > 4 ? atoi(argv[4]) : 1000000;
        if (rows <= 0 || distinct <= 0 || distinct > rows)
            return 2;
        auto source = makeSource(rows, distinct);
        TUniCube cube;
        defineCube(cube);
        // Built first, as the viewer saves a cube: with its value lists.
        cube.SetDecisionDataset(source.get());
        WriteCubeFile(QString::fromLocal8Bit(argv[2]), cube, source.get());
        return 0;
    }
    const int rows = argc > 1 ? atoi(argv[1]) : 10000000;
    const int distinct = argc > 2 ? atoi(argv[2]) : 1000000;
    const int runs = argc > 3 ? atoi(argv[3]) : 7;
    if (rows <= 0 || distinct <= 0 || distinct > rows || runs <= 0) {
        std::fprintf(stderr, "usage: cube_distinct_bench [ROWS] [DISTINCT <= ROWS] [RUNS]\n");
        return 2;
    }

    auto source = makeSource(rows, distinct);
    TUniCube cube;
    defineCube(cube);

    Timing first, rebuild, open, close;
    timeMs(first, [&] { cube.SetDecisionDataset(source.get()); });
    const int resultRows = cube.DataSet()->recordCount();
    for (int i = 0; i < runs; ++i)
        timeMs(rebuild, [&] { cube.BuildCube(); });
    TDimensionField *year = cube.FindDimension(u"Year"_s);
    for (int i = 0; i < runs; ++i) {
        timeMs(open, [&] {
            year->SetOpenActive(true);
            cube.BuildCube();
        });
        timeMs(close, [&] {
            year->SetOpenActive(false);
            cube.BuildCube();
        });
    }

    std::printf("rows %d, distinct customers %d, result rows %d, cores %d, load %s\n", rows, distinct,
        resultRows, QThread::idealThreadCount(), loadAverage().constData());
    print("first build (full)", first);
    print("rebuild", rebuild);
    print("Year opened beside customers", open);
    print("Year closed again", close);
    return 0;
}
