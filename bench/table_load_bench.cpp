// Loading and writing the data packet of a large table: 10,000,000 rows of
// 3 text columns, 2 integer columns and 3 real columns.
//   table_load_bench [rows] [repeats]

#include "benchsupport.h"
#include "platform/table/memtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

using namespace bench;

namespace {

// Reads the smallest entries directly, so both vectors of t must hold at least one run.
void report(const char *what, const Timing &t)
{
    std::printf("%-28s wall median %8.1f ms (min %8.1f)   cpu median %8.1f ms (min %8.1f)   %zu runs\n", what,
        median(t.wall), *std::min_element(t.wall.begin(), t.wall.end()), median(t.cpu),
        *std::min_element(t.cpu.begin(), t.cpu.end()), t.wall.size());
}

// Discards the table's fields and builds it anew. The column numbers 0 to 7 used below follow the
// order of the addField calls.
void fill(TMemTable &t, int rows)
{
    t.clearFields();
    t.addField(QStringLiteral("Περιοχή"), ftString, 30);
    t.addField(QStringLiteral("Δήμος"), ftString, 40);
    t.addField(QStringLiteral("Κωδικός"), ftString, 12);
    t.addField(QStringLiteral("Έτος"), ftInteger);
    t.addField(QStringLiteral("Μήνας"), ftSmallint);
    t.addField(QStringLiteral("Ποσό"), ftFloat);
    t.addField(QStringLiteral("Τιμή"), ftCurrency);
    t.addField(QStringLiteral("Βάρος"), ftFloat);
    t.createDataSet();

    // Texts of three cardinalities, coded once, written by code.
    std::vector<quint32> regions, towns, codes;
    // A code belongs to the column it was made for, hence one list per text column. The rows then
    // store ready codes and no text is looked up in the large loop.
    for (int i = 0; i < 20; ++i)
        regions.push_back(t.stringCode(0, QStringLiteral("Περιφέρεια %1").arg(i)));
    for (int i = 0; i < 1000; ++i)
        towns.push_back(t.stringCode(1, QStringLiteral("Δήμος %1").arg(i)));
    for (int i = 0; i < 100000; ++i)
        codes.push_back(t.stringCode(2, QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0'))));

    // A fixed seed gives the same rows in each fill, so runs can be compared.
    std::mt19937 random(12345);
    const int first = t.beginBulk(rows);
    for (int r = first; r < first + rows; ++r) {
        const quint32 x = random();
        t.setStringCode(0, r, regions[x % regions.size()]);
        // The shift matters: 20 divides 1000, so taking both remainders from the same x would tie
        // each town to one region, town 123 to region 3 for instance.
        t.setStringCode(1, r, towns[(x >> 5) % towns.size()]);
        t.setStringCode(2, r, codes[(x >> 3) % codes.size()]);
        // Years 2000 to 2024.
        t.setInteger(3, r, 2000 + (x >> 11) % 25);
        // True for about one row in 256.
        if ((x & 0xff) == 0)
            t.setCellNull(4, r); // a few nulls
        else
            t.setInteger(4, r, 1 + (x >> 16) % 12);
        t.setReal(5, r, double(x % 100000) / 100.0);
        t.setReal(6, r, double(x % 977) * 0.25);
        t.setReal(7, r, double(r) * 0.001);
    }
    t.endBulk();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;

    std::printf("rows: %d, repeats: %d\n", rows, repeats);
    Timing fillMs, writeMs, loadMs, assignMs, indexMs, filterMs;
    TMemTable source;
    QByteArray packet;
    for (int i = 0; i < repeats; ++i) {
        // The first pass fills source, which the later steps read; the others fill a scratch
        // table. It is freed after timeMs returns, so its release is not timed.
        TMemTable scratch;
        timeMs(fillMs, [&] { fill(i == 0 ? source : scratch, rows); });
    }
    for (int i = 0; i < repeats; ++i)
        timeMs(writeMs, [&] { packet = source.data(); });
    std::printf("packet: %.1f MB\n", double(packet.size()) / 1e6);
    for (int i = 0; i < repeats; ++i) {
        TMemTable target;
        timeMs(loadMs, [&] { target.setData(packet); });
        // A wrong row count ends the bench before any figures are reported.
        if (target.recordCount() != rows) {
            std::fprintf(stderr, "loaded %d rows, expected %d\n", target.recordCount(), rows);
            return 1;
        }
        // Writing the loaded table again must give the same bytes. Checked once, outside the
        // timing.
        if (i == 0 && target.data() != packet) {
            std::fprintf(stderr, "packet did not round-trip\n");
            return 1;
        }
    }
    for (int i = 0; i < repeats; ++i) {
        TMemTable target;
        timeMs(assignMs, [&] { target.assignDataFrom(source); });
    }
    for (int i = 0; i < repeats; ++i) {
        TMemTable target;
        // Loading is left untimed here. The index is set first, so the filter is timed on a table
        // that already has one.
        target.setData(packet);
        timeMs(indexMs, [&] {
            target.setIndex(
                QStringLiteral("First_index"), QStringLiteral("Περιοχή;Έτος;Δήμος"), QStringLiteral("Έτος"));
        });
        timeMs(filterMs, [&] {
            // The pattern fits the 100 of 1000 towns whose number ends in 7, and the amounts run
            // from 0 to 999.99, so about one row in twenty passes. Setting the text and switching
            // the filter on are timed together, whichever of them does the work.
            target.setFilter(QStringLiteral("Δήμος LIKE '%7' AND Ποσό > 500"));
            target.setFiltered(true);
        });
    }
    report("bulk fill", fillMs);
    report("data() (write packet)", writeMs);
    report("setData (load packet)", loadMs);
    report("assignDataFrom", assignMs);
    report("setIndex 3 fields", indexMs);
    report("filter LIKE + compare", filterMs);
    return 0;
}
