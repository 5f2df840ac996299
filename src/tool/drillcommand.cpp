/*
 * Writes the source rows that were merged into one row of a cube's result, as CSV on standard
 * output or into a .csv or .xlsx file. run first turns the arguments into a DrillOptions and
 * checks the output name, then opens the cube; the row number can be range-checked only after
 * that, when the result's row count is known. The rows come from the live cube object when
 * openToolCube returns one, and otherwise from the cube in memory. Bad arguments leave as
 * EUsageError before any row is written.
 */
#include "tool/drillcommand.h"

#include "browser/model/browserexport.h"
#include "browser/model/browserfile.h"
#include "cube/cubedrill.h"
#include "cube/unicube.h"
#include "cubeexport/drillreport.h"
#include "platform/base/error.h"
#include "platform/base/savefile.h"
#include "platform/table/memtable.h"
#include "tool/argumentcursor.h"
#include "tool/outputfile.h"
#include "tool/toolcube.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

struct DrillOptions {
    QString file;
    QString output;
    // Counts from 1, as typed. It stays 64-bit until run has compared it with the row count.
    qint64 row = 0;
};

DrillOptions parseDrillOptions(const QStringList &arguments)
{
    DrillOptions options;
    // A flag of its own, because row is 0 both when --row is missing and when the user typed --row
    // 0; the first is refused here, the second by the range check in run.
    bool haveRow = false;
    TArgumentCursor cursor(arguments);
    while (cursor.next()) {
        const QString &option = cursor.option();
        if (option == u"-o"_s || option == u"--output"_s) {
            options.output = cursor.value(u"a file name"_s);
            // An empty name has to be refused, since run takes an empty output to mean standard
            // output.
            if (options.output.isEmpty())
                throw EUsageError(u"-o needs a file name"_s);
        } else if (option == u"--row"_s) {
            const QString value = cursor.value(u"a row number"_s);
            bool ok = false;
            options.row = value.toLongLong(&ok);
            // Text such as "abc" or "3.5", and numbers too large for 64 bits, all end here.
            if (!ok)
                throw EUsageError(u"--row needs a row number, not '%1'"_s.arg(value));
            haveRow = true;
        } else if (cursor.isOption()) {
            // Tested before the file branches, so a mistyped option is reported instead of being
            // taken for the cube file.
            throw EUsageError(u"unknown option '%1'"_s.arg(cursor.argument()));
        } else if (options.file.isEmpty()) {
            options.file = option;
        } else {
            throw EUsageError(u"expected one cube file, got '%1' and '%2'"_s.arg(options.file, option));
        }
    }
    if (options.file.isEmpty())
        throw EUsageError(u"expected a cube file"_s);
    if (!haveRow)
        throw EUsageError(u"expected --row N"_s);
    return options;
}

} // namespace

QString TDrillCommand::name() const
{
    return u"drill"_s;
}

QString TDrillCommand::summary() const
{
    return u"print the source rows behind one row of a cube's result"_s;
}

QString TDrillCommand::usage() const
{
    return u"usage: zyr-tool drill FILE.qmx|FILE.qmc --row N [-o OUT.csv|OUT.xlsx]\n"
           "\n"
           "Builds the cube as the viewer opens it and writes the source rows that merged\n"
           "into result row N, as the viewer's \"Γραμμές προέλευσης\" lists them: N counts\n"
           "the rows dump-cube prints, from 1 (its header not counted). A detail row gives\n"
           "its run of rows in index order, a subtotal the runs of its group, the grand\n"
           "total every row the saved filters leave. The rows are CSV in the form\n"
           "make-cube reads (a header of the source's column names, \".\" in numbers,\n"
           "ISO 8601 dates, null empty), on standard output without -o; -o OUT.xlsx\n"
           "writes a workbook with the cube's captions and the summaries' sums. An N\n"
           "outside the result's rows exits with 2. A live cube (.qmc) reads the rows\n"
           "from its server, at most 100,000 of them; when there are more, a note on\n"
           "standard error says so.\n"_s;
}

int TDrillCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const DrillOptions options = parseDrillOptions(arguments);
    // Done before the cube is opened, so a bad output name fails without the cost of building the
    // cube or querying a server.
    if (!options.output.isEmpty())
        checkToolOutput(options.output, { options.file }, { u".csv"_s, u".xlsx"_s });
    TUniCube cube;
    TMemTable source;
    // Null for a cube that is not live. Declared after cube and source, so it is destroyed before
    // them.
    const std::unique_ptr<TLiveCube> live = openToolCube(options.file, cube, source);
    // An inactive result counts as 0 rows, which makes the check below refuse every row number.
    const int rows = cube.DataSet()->active() ? cube.DataSet()->rowCount() : 0;
    if (options.row < 1 || options.row > rows)
        throw EUsageError(u"--row %1 is outside the result's rows (1 to %2)"_s.arg(options.row).arg(rows));
    // The result is indexed from 0, so --row 5 reads index 4. The range check above guarantees
    // that the value fits an int.
    const int row = int(options.row - 1);
    const TCubeDrillRows drilled = live ? live->drillRows(row) : TCubeDrill::rowsOf(cube, row);
    // The note goes to err so that it cannot mix with CSV written to out.
    if (drilled.more)
        err << u"zyr-tool: drill: only the first %1 rows; the source has more\n"_s.arg(drilled.rows.size());

    if (options.output.isEmpty()) {
        out << QString::fromUtf8(TDrillReport::csv(drilled));
        return 0;
    }
    // Only the last suffix counts and its case does not: "a.b.XLSX" gives a workbook. Whatever
    // else passed checkToolOutput is written as CSV.
    if (QFileInfo(options.output).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) == 0) {
        TBrowserReport report;
        TDrillReport::makeReport(report, cube, drilled, TCubeDrill::title(cube, row));
        exportBrowserReportToFile(report, options.output, TExportFormat::Xlsx);
    } else {
        writeFileAtomically(options.output, TDrillReport::csv(drilled));
    }
    // The rows went to a file on this path, so out is free for a one-line summary.
    out << options.output << u": "_s << drilled.rows.size()
        << (drilled.rows.size() == 1 ? u" row\n"_s : u" rows\n"_s);
    return 0;
}
