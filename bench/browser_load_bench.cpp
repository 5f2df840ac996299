// Loading a large browser report: three levels, 1,000,000 top rows,
// 2,000,000 customers and 3,000,000 invoices (5,000,000 detail rows); the
// memory it takes against the file's size; finding detail rows; and the
// exports of 1,000,000 rows x 8 columns as text and as a workbook.
//   browser_load_bench [toprows] [repeats]
//   browser_load_bench --write FILE [toprows]        (the three-level file only)
//   browser_load_bench --write-wide FILE [rows]      (the 8-column file only)

#include "benchsupport.h"
#include "browser/model/browserexport.h"
#include "browser/model/browserwriter.h"
#include "platform/base/savefile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

using namespace bench;
using namespace Qt::StringLiterals;

namespace {

// Needs a timing with at least one run, since printTiming reads the smallest wall time through an
// iterator.
void print(const char *what, const Timing &t)
{
    printTiming(what, t, 34);
}

// The field is the index in the level's table, narrowed to 16 bits. It need not match the column's
// place in the level, so key fields can be left out.
TBrowserColumnRecord column(const QString &caption, int field, quint8 summary = 0, quint8 decimals = 0)
{
    TBrowserColumnRecord r;
    r.caption = caption;
    r.fieldIndex = qint16(field);
    r.summaryKind = summary;
    r.decimals = decimals;
    return r;
}

// Level 0: regions x many branches; 1: customers; 2: invoices.
QByteArray makeFile(int top, std::vector<std::unique_ptr<TMemTable>> &keep)
{
    // One generator with a fixed seed feeds all three tables, so the same row count gives the same
    // data. An added, dropped or reordered draw changes every value drawn after it.
    std::mt19937 random(42);
    auto regions = std::make_unique<TMemTable>();
    // Each level's LID is its row number plus one, and the next level's MID draws from that same
    // range.
    regions->addField(u"LID"_s, ftInteger);
    regions->addField(u"Περιφέρεια"_s, ftString, 40);
    regions->addField(u"Κατάστημα"_s, ftString, 12);
    regions->addField(u"Πελάτες"_s, ftInteger);
    regions->addField(u"Τζίρος"_s, ftFloat);
    regions->createDataSet();
    std::vector<quint32> names;
    // The 13 names are turned into codes once, so the row loop stores a code instead of handling a
    // string a million times.
    for (int i = 0; i < 13; ++i)
        names.push_back(regions->stringCode(1, u"Περιφέρεια %1"_s.arg(i)));
    // Bulk rows are addressed from the index beginBulk returns, hence first + r in the loops; the
    // variable is reused for each table.
    int first = regions->beginBulk(top);
    for (int r = 0; r < top; ++r) {
        regions->setInteger(0, first + r, r + 1);
        regions->setStringCode(1, first + r, names[random() % names.size()]);
        regions->setString(2, first + r, u"Κ%1"_s.arg(r, 7, 10, QLatin1Char('0')));
        // Two is only the average. Customers are dealt out at random below, so a given row may
        // have none or several.
        regions->setInteger(3, first + r, 2);
        regions->setReal(4, first + r, double(random() % 10000000) / 100);
    }
    regions->endBulk();

    const int customersCount = top * 2;
    auto customers = std::make_unique<TMemTable>();
    customers->addField(u"MID"_s, ftInteger);
    customers->addField(u"LID"_s, ftInteger);
    customers->addField(u"Πόλη"_s, ftString, 30);
    customers->addField(u"Πελάτης από"_s, ftDate);
    customers->addField(u"Υπόλοιπο"_s, ftFloat);
    customers->createDataSet();
    std::vector<quint32> towns;
    for (int i = 0; i < 200; ++i)
        towns.push_back(customers->stringCode(2, u"Πόλη %1"_s.arg(i)));
    first = customers->beginBulk(customersCount);
    for (int r = 0; r < customersCount; ++r) {
        // Gives 1 to top, so each customer has a master row: with 1,000,000 rows a remainder of
        // 999,999 becomes key 1,000,000, the last LID. The keys come in no order, which scatters a
        // master's details over the table.
        customers->setInteger(0, first + r, 1 + int(random() % quint32(top)));
        customers->setInteger(1, first + r, r + 1);
        customers->setStringCode(2, first + r, towns[random() % towns.size()]);
        // Offsets of 0 to 8999 days run from 2000-01-01 to 2024-08-21.
        customers->setDateTime(3, first + r, dateToStamp(QDate(2000, 1, 1).addDays(random() % 9000)));
        customers->setReal(4, first + r, double(random() % 1000000) / 100);
    }
    customers->endBulk();

    const int invoicesCount = top * 3;
    auto invoices = std::make_unique<TMemTable>();
    invoices->addField(u"MID"_s, ftInteger);
    invoices->addField(u"Ημερομηνία"_s, ftDate);
    invoices->addField(u"Είδος"_s, ftString, 30);
    invoices->addField(u"Τεμάχια"_s, ftInteger);
    invoices->addField(u"Καθαρή αξία"_s, ftFloat);
    invoices->addField(u"ΦΠΑ"_s, ftFloat);
    invoices->createDataSet();
    std::vector<quint32> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(invoices->stringCode(2, u"Είδος %1"_s.arg(i)));
    first = invoices->beginBulk(invoicesCount);
    for (int r = 0; r < invoicesCount; ++r) {
        // The range is the customers' LID, 1 to customersCount, not the top rows'; invoices hang
        // from level 1.
        invoices->setInteger(0, first + r, 1 + int(random() % quint32(customersCount)));
        invoices->setDateTime(1, first + r, dateToStamp(QDate(2023, 1, 1).addDays(random() % 700)));
        invoices->setStringCode(2, first + r, items[random() % items.size()]);
        invoices->setInteger(3, first + r, 1 + random() % 200);
        // Drawn once and used for both amounts, so that they agree; the product is not rounded,
        // e.g. 12.34 gives 2.9616.
        const double net = double(random() % 100000) / 100;
        invoices->setReal(4, first + r, net);
        invoices->setReal(5, first + r, net * 0.24);
    }
    invoices->endBulk();

    // Column numbers are field indexes, and the LID and MID fields get no column. The levels hold
    // plain pointers, so the tables must live until browserFileBytes has returned.
    const QList<TBrowserLevelSource> levels = {
        { regions.get(),
            { column(u"Περιφέρεια"_s, 1), column(u"Κατάστημα"_s, 2), column(u"Πελάτες"_s, 3, 1),
                column(u"Τζίρος"_s, 4, 1, 2) } },
        { customers.get(),
            { column(u"Πόλη"_s, 2), column(u"Πελάτης από"_s, 3), column(u"Υπόλοιπο"_s, 4, 1, 2) } },
        { invoices.get(),
            { column(u"Ημερομηνία"_s, 1), column(u"Είδος"_s, 2), column(u"Τεμάχια"_s, 3, 1),
                column(u"Καθαρή αξία"_s, 4, 1, 2), column(u"ΦΠΑ"_s, 5, 3, 2) } },
    };
    const QByteArray bytes = browserFileBytes(u"Δοκιμή φόρτωσης"_s, levels);
    // Ownership passes to the caller, whose vector frees the tables after the file is written.
    keep.push_back(std::move(regions));
    keep.push_back(std::move(customers));
    keep.push_back(std::move(invoices));
    return bytes;
}

// One level of rows x 8 columns, for the export figures.
QByteArray makeWideFile(int rows)
{
    // A separate generator and seed, so changes to the three-level data leave this file as it is.
    std::mt19937 random(7);
    TMemTable t;
    t.addField(u"Κωδικός"_s, ftString, 12);
    t.addField(u"Περιφέρεια"_s, ftString, 40);
    t.addField(u"Πόλη"_s, ftString, 30);
    t.addField(u"Ημερομηνία"_s, ftDate);
    t.addField(u"Τεμάχια"_s, ftInteger);
    t.addField(u"Καθαρή αξία"_s, ftFloat);
    t.addField(u"ΦΠΑ"_s, ftFloat);
    t.addField(u"Σύνολο"_s, ftFloat);
    t.createDataSet();
    const int first = t.beginBulk(rows);
    for (int r = 0; r < rows; ++r) {
        t.setString(0, first + r, u"Π%1"_s.arg(r, 7, 10, QLatin1Char('0')));
        t.setString(1, first + r, u"Περιφέρεια %1"_s.arg(random() % 13));
        t.setString(2, first + r, u"Πόλη; %1"_s.arg(random() % 200)); // quoted in text
        t.setDateTime(3, first + r, dateToStamp(QDate(2023, 1, 1).addDays(random() % 700)));
        t.setInteger(4, first + r, 1 + random() % 200);
        const double net = double(random() % 100000) / 100;
        t.setReal(5, first + r, net);
        // Both amounts derive from the one net value: 100 gives 24 here and 124 in the next field.
        t.setReal(6, first + r, net * 0.24);
        t.setReal(7, first + r, net * 1.24);
    }
    t.endBulk();
    QList<TBrowserColumnRecord> columns;
    // The captions are the field names. Fields 4 to 7 get summary kind 1, and 5 to 7 also two
    // decimals; field 4 is an integer and keeps none.
    for (int f = 0; f < 8; ++f)
        columns << column(t.fieldNames()[f], f, f >= 4 ? 1 : 0, f >= 5 ? 2 : 0);
    return browserFileBytes(u"Εξαγωγή"_s, { { &t, columns } });
}

} // namespace

// The first argument picks the mode: --measure loads one file and prints two numbers, the --write
// forms make a file and stop, and anything else is read as the top row count of the full
// benchmark. The full run starts this same program with --measure, so the two must agree on that
// output.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    if (argc == 3 && QByteArray(argv[1]) == "--measure") {
        // Kilobytes the loaded report holds, and the peak while loading.
        const qint64 before = statusKb("VmRSS:");
        // The peak is reset after the baseline is read, so start-up use above it does not count as
        // the load's.
        resetPeak();
        TBrowserReport report;
        report.LoadBrowserFile(QString::fromLocal8Bit(argv[2]));
        // Both figures are taken while the report is still alive and are relative to the baseline.
        // The parent expects exactly two fields separated by a space.
        std::printf("%lld %lld\n", (long long)(statusKb("VmRSS:") - before),
            (long long)(statusKb("VmHWM:") - before));
        return 0;
    }
    if (argc >= 3 && (QByteArray(argv[1]) == "--write" || QByteArray(argv[1]) == "--write-wide")) {
        // The benchmark files, for the grid's benchmark (browser_grid_bench).
        const int rows = argc > 3 ? std::atoi(argv[3]) : 1000000;
        // Stays empty for --write-wide, whose single table lives inside makeWideFile.
        std::vector<std::unique_ptr<TMemTable>> keep;
        writeFileAtomically(QString::fromLocal8Bit(argv[2]),
            QByteArray(argv[1]) == "--write" ? makeFile(rows, keep) : makeWideFile(rows));
        return 0;
    }
    const int top = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bench.pbw"_s);
    {
        // This scope frees the generated tables before anything is loaded or timed.
        std::vector<std::unique_ptr<TMemTable>> keep;
        writeFileAtomically(path, makeFile(top, keep));
    }
    const qint64 fileBytes = QFileInfo(path).size();
    std::printf("levels: %d / %d / %d rows, file %.1f MB, load average %s\n", top, top * 2, top * 3,
        double(fileBytes) / 1e6, loadAverage().constData());

    // Memory in a fresh process of our own, so that what earlier work freed
    // but the allocator kept does not hide the figure.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { u"--measure"_s, path });
    // Waits without a time limit, as loading a large file may outlast the default of 30 seconds.
    child.waitForFinished(-1);
    const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
    // A child that could not start leaves empty output, which splits into one field, so the size
    // test catches that too.
    if (child.exitCode() != 0 || kb.size() != 2) {
        std::fprintf(stderr, "the memory measurement failed\n");
        return 1;
    }
    const double heldKb = kb[0].toDouble(), peakKb = kb[1].toDouble();
    // Megabytes here are 1024 KB, while the file's size above is in millions of bytes; the ratios
    // compare plain bytes. 102,400 KB held for a 50,000,000-byte file prints 100.0 MB and 2.10 x.
    std::printf("memory held after load: %.1f MB = %.2f x file; peak during load %.1f MB = %.2f x file\n",
        heldKb / 1024, heldKb * 1024 / double(fileBytes), peakKb / 1024, peakKb * 1024 / double(fileBytes));

    Timing load;
    for (int i = 0; i < repeats; ++i) {
        TBrowserReport report;
        // The report is made and destroyed outside the timed work, so only the load counts, and
        // each run starts with a new one.
        timeMs(load, [&] { report.LoadBrowserFile(path); });
        if (report.LevelCount() != 3 || report.Level(2).DataSet().rowCount() != top * 3) {
            std::fprintf(stderr, "the file did not load whole\n");
            return 1;
        }
    }
    print("LoadBrowserFile", load);

    // Details of every master row of levels 0 and 1: the cost per row found.
    TBrowserReport report;
    // Loaded once more, untimed, because the reports of the loop above are gone; both measurements
    // below use it.
    report.LoadBrowserFile(path);
    Timing walk;
    qint64 found = 0;
    for (int i = 0; i < repeats; ++i)
        timeMs(walk, [&] {
            // Reset in each run, so it ends as one run's count. Every customer and invoice has a
            // master, which makes it 5 x top when all are found.
            found = 0;
            for (int k = 0; k < 2; ++k)
                for (int row = 0; row < report.Level(k).DataSet().rowCount(); ++row)
                    for (int detail : report.detailRows(k, row))
                        found += detail >= 0;
        });
    print("details of every master row", walk);
    Timing index;
    for (int i = 0; i < repeats; ++i)
        timeMs(index, [&] {
            // Pairs level 0 with 1, then 1 with 2. Each index is a temporary, so the time includes
            // freeing it.
            for (int k = 0; k < 2; ++k)
                TDetailIndex(report.Level(k).DataSet().column(report.Level(k).MasterKeyField()),
                    report.Level(k + 1).DataSet().column(report.Level(k + 1).DetailKeyField()));
        });
    print("the two MID indexes (part of the load)", index);
    // Levels 0 and 1 hold top + 2 x top master rows, hence the 3. With 1,000,000 top rows and
    // 5,000,000 details, a median of 80 ms is 80e6 ns over 8,000,000 rows, or 10.0 ns.
    std::printf("  %lld detail rows found, %.1f ns per master row and detail row\n", (long long)found,
        median(walk.wall) * 1e6 / double(found + 3 * qint64(top)));

    // Exports of rows x 8 columns.
    const QString widePath = dir.filePath(u"wide.pbw"_s);
    writeFileAtomically(widePath, makeWideFile(top));
    TBrowserReport wide;
    wide.LoadBrowserFile(widePath);
    // Between one and three runs: the default 5 becomes 3, and 0 becomes 1.
    const int exportRuns = std::max(1, std::min(repeats, 3));
    Timing text, xlsx;
    for (int i = 0; i < exportRuns; ++i) {
        // Each run writes to the same path, so the sizes printed at the end are those of the last
        // export.
        timeMs(
            text, [&] { exportBrowserReportToFile(wide, dir.filePath(u"wide.txt"_s), TExportFormat::Text); });
        timeMs(xlsx,
            [&] { exportBrowserReportToFile(wide, dir.filePath(u"wide.xlsx"_s), TExportFormat::Xlsx); });
    }
    print("export text, rows x 8", text);
    print("export xlsx, rows x 8", xlsx);
    // Must be read before main returns, when the temporary folder is removed with its files.
    std::printf("  text %.1f MB, xlsx %.1f MB\n", double(QFileInfo(dir.filePath(u"wide.txt"_s)).size()) / 1e6,
        double(QFileInfo(dir.filePath(u"wide.xlsx"_s)).size()) / 1e6);
    return 0;
}
