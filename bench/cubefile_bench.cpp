// Speed of cube files: reading and writing a cube file whose source table
// has many rows, reading a definition with long saved value lists, and the
// memory that reading a large cube file from disk takes beside its table.
//
//   cubefile_bench [ROWS] [FILEROWS]   (ROWS: 1000000, FILEROWS: 10000000 when absent)
//   cubefile_bench --write FILE ROWS   (the large file only)
#include "benchsupport.h"
#include "cube/componentstream.h"
#include "cube/cubefile.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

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

// Writes the cube file of rows sales rows.
void writeSalesFile(const QString &path, int rows)
{
    TMemTable source;
    fillSales(source, rows);
    TUniCube cube;
    defineSales(cube);
    WriteCubeFile(path, cube, &source);
}

// Reads a cube file from disk in a fresh process of our own (so that what
// earlier work freed but the allocator kept does not hide the figures) and
// prints the kilobytes the read left held (the table) and its peak.
int measureRead(const QString &path)
{
    const qint64 before = statusKb("VmRSS:");
    resetPeak();
    TUniCube cube;
    TMemTable source;
    ReadCubeFile(path, cube, source);
    std::printf(
        "%lld %lld\n", (long long)(statusKb("VmRSS:") - before), (long long)(statusKb("VmHWM:") - before));
    return source.rowCount() > 0 ? 0 : 1;
}

void largeFileFigures(int rows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.qmx"));
    writeSalesFile(path, rows);
    const double fileBytes = double(QFileInfo(path).size());
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--measure"), path });
    child.waitForFinished(-1);
    const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || kb.size() != 2) {
        std::fprintf(stderr, "the memory measurement failed\n");
        return;
    }
    const double held = kb[0].toDouble() * 1024, peak = kb[1].toDouble() * 1024;
    std::printf("cube file of %d rows on disk (%.1f MB): table %.1f MB, peak %.1f MB = %.2f x file; "
                "peak beyond the table %.1f MB = %.2f x file\n",
        rows, fileBytes / 1e6, held / 1e6, peak / 1e6, peak / fileBytes, (peak - held) / 1e6,
        (peak - held) / fileBytes);
    Timing read;
    for (int i = 0; i < 3; ++i)
        timeMs(read, [&] {
            TUniCube cube;
            TMemTable source;
            ReadCubeFile(path, cube, source);
        });
    std::printf("ReadCubeFile of that file: wall median %.1f ms, cpu median %.1f ms (3 runs)\n",
        median(read.wall), median(read.cpu));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    if (argc == 3 && QByteArray(argv[1]) == "--measure")
        return measureRead(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && QByteArray(argv[1]) == "--write") {
        writeSalesFile(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
        return 0;
    }
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int fileRows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000000;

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

    largeFileFigures(fileRows);
    return 0;
}
