// Speed of cube files: reading and writing a cube file whose source table
// has many rows, and reading a definition with long saved value lists.
//
//   cubefile_bench [ROWS]    (ROWS: 1000000 when absent)
#include "benchsupport.h"
#include "cube/componentstream.h"
#include "cube/cubefile.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace bench;

namespace {

void fillSales(TMemTable &table, int rows)
{
    table.clearFields();
    table.addField(QStringLiteral("Year"), ftInteger);
    table.addField(QStringLiteral("Month"), ftString, 20);
    table.addField(QStringLiteral("Region"), ftString, 40);
    table.addField(QStringLiteral("Quantity"), ftInteger);
    table.addField(QStringLiteral("Amount"), ftFloat);
    table.createDataSet();
    const QStringList months
        = { QStringLiteral("Ιανουάριος"), QStringLiteral("Φεβρουάριος"), QStringLiteral("Μάρτιος") };
    const QStringList regions = { QStringLiteral("Αττική"), QStringLiteral("Κρήτη"),
        QStringLiteral("Ήπειρος"), QStringLiteral("Θεσσαλία") };
    const int first = table.beginBulk(rows);
    for (int r = 0; r < rows; ++r) {
        table.setInteger(0, first + r, 2020 + r % 5);
        table.setString(1, first + r, months.at(r % months.size()));
        table.setString(2, first + r, regions.at((r / 3) % regions.size()));
        table.setInteger(3, first + r, r % 97);
        table.setReal(4, first + r, (r % 1000) * 1.25);
    }
    table.endBulk();
}

void defineSales(TUniCube &cube)
{
    for (const char *name : { "Year", "Month", "Region" })
        cube.Dimensions()->Add()->SetCubeFieldName(QLatin1String(name));
    for (const char *name : { "Quantity", "Amount" })
        cube.Summaries()->Add()->SetCubeFieldName(QLatin1String(name));
}

// A cube file whose one dimension has a SavedValues list of count texts in
// reverse order, read into a sorted list: every text lands at the front.
QByteArray reverseListFile(int count)
{
    TComponentStreamWriter w;
    w.writeSignature();
    w.writeObjectHeader(QStringLiteral("TUniCube"), QStringLiteral("UniCube1"));
    w.writeName(QStringLiteral("Dimensions"));
    w.writeCollectionBegin();
    w.writeListBegin();
    w.writeName(QStringLiteral("CubeFieldName"));
    w.writeString(QStringLiteral("Customer"));
    w.writeName(QStringLiteral("SavedValues"));
    w.writeListBegin();
    for (int i = count; i > 0; --i)
        w.writeString(QStringLiteral("Πελάτης %1").arg(i, 7, 10, QLatin1Char('0')));
    w.writeListEnd();
    w.writeListEnd();
    w.writeListEnd();
    w.writeListEnd();
    w.writeListEnd();
    QByteArray file(4, '\0');
    const qint32 n = qint32(w.bytes().size());
    file.append(reinterpret_cast<const char *>(&n), 4); // little-endian machine
    file.append(w.bytes());
    file.append(QByteArray(4, '\0'));
    return file;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;

    TMemTable source;
    fillSales(source, rows);
    TUniCube cube;
    defineSales(cube);
    QByteArray file;
    const double writeMs = medianMs(5, [&] { file = cubeFileBytes(cube, &source); });
    const double readMs = medianMs(5, [&] {
        TUniCube c;
        TMemTable t;
        readCubeFileBytes(file, QStringLiteral("bench.qmx"), c, t);
    });
    std::printf("cube file of %d rows (%.1f MB): write %.1f ms, read %.1f ms (median of 5)\n", rows,
        double(file.size()) / 1e6, writeMs, readMs);

    const QByteArray definition = reverseListFile(100000);
    const double listMs = medianMs(5, [&] {
        TUniCube c;
        TMemTable t;
        readCubeFileBytes(definition, QStringLiteral("lists.qmx"), c, t);
    });
    std::printf("definition with a 100000-text SavedValues list (%.1f MB): read %.1f ms (median of 5)\n",
        double(definition.size()) / 1e6, listMs);
    return 0;
}
