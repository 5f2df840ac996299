/*
 * Opens a cube file and prints its result table, or the table of the chart derived from it, as CSV
 * or JSON. run picks one of the two cubes as the shown one, and everything printed after that
 * comes from it: the column names from its dimensions and summaries, the values from its data set.
 * The names are first resolved to column indexes, and both output forms then walk the rows through
 * that index list. Statistics go to the error stream, apart from the table.
 */
#include "tool/dumpcubecommand.h"

#include "cube/chartcube.h"
#include "cube/cubefields.h"
#include "cube/cubefile.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "tool/rawvalue.h"
#include "tool/toolcube.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Options {
    QString file;
    bool json = false;
    bool display = false;
    bool stats = false;
    bool chart = false;
    // Has a meaning only together with chart; parseOptions refuses it alone.
    bool threeDims = false;
};

// Returns options with a file name set, or throws EUsageError. The flags may come in any order and
// be repeated, and the last --format wins; a second file name is an error.
Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--format") {
            if (i + 1 >= arguments.size())
                throw EUsageError(u"--format needs csv or json"_s);
            // Moves the index past the value, so that "csv" or "json" is not read as the file name
            // on the next turn.
            const QString format = arguments[++i];
            if (format != u"csv" && format != u"json")
                throw EUsageError(u"unknown format '%1' (csv or json)"_s.arg(format));
            options.json = format == u"json";
        } else if (a == u"--display") {
            options.display = true;
        } else if (a == u"--stats") {
            options.stats = true;
        } else if (a == u"--chart") {
            options.chart = true;
        } else if (a == u"--three-dims") {
            options.threeDims = true;
        } else if (a.startsWith(u'-')) {
            throw EUsageError(u"unknown option '%1'"_s.arg(a));
        } else if (options.file.isEmpty()) {
            options.file = a;
        } else {
            throw EUsageError(u"expected one cube file"_s);
        }
    }
    if (options.file.isEmpty())
        throw EUsageError(u"expected a cube file"_s);
    // Has to wait until all arguments are read, because --three-dims may be typed before --chart.
    if (options.threeDims && !options.chart)
        throw EUsageError(u"--three-dims goes with --chart"_s);
    return options;
}

} // namespace

QString TDumpCubeCommand::name() const
{
    return u"dump-cube"_s;
}

QString TDumpCubeCommand::summary() const
{
    return u"build a cube file and print its result table"_s;
}

QString TDumpCubeCommand::usage() const
{
    return u"usage: zyr-tool dump-cube FILE.qmx|FILE.qmc [--format csv|json] [--display] [--stats]\n"
           "                          [--chart [--three-dims]]\n"
           "\n"
           "Reads the cube file as the viewer opens it (the saved filters apply), builds\n"
           "the cube and prints its result table: the shown dimensions, the active\n"
           "summaries and UniInternalSummaryType (0 detail, 1 subtotal, 2 grand total),\n"
           "one line per row. Values are printed as data (numbers with \".\" and the\n"
           "digits that read back the same number, null empty); --display prints the\n"
           "texts the grid shows instead. --chart prints the table the chart draws\n"
           "instead: the cube re-aggregated by its first shown dimension alone, or with\n"
           "--three-dims by that one and the last shown dimension (when it is another),\n"
           "in the grid's order and counting the rows the grid counts. --stats prints\n"
           "rows_in=... rows_out=... load_ms=... build_ms=... to standard error.\n"
           "A live cube (.qmc) is built on its server: one aggregate query, whose groups\n"
           "are rows_in; load_ms is then the connection and the query's description,\n"
           "build_ms the query and the build.\n"_s;
}

int TDumpCubeCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const Options options = parseOptions(arguments);
    TUniCube cube;
    TMemTable source;
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<TLiveCube> live = openToolCube(options.file, cube, source);
    const qint64 loadMs = timer.restart();
    // Left empty without --chart; it is then neither built nor read.
    TUniCube chart;
    if (options.chart) {
        const TChartAxes axes = chartAxes(cube);
        buildChartCube(chart, cube, axes, options.threeDims);
    }
    const qint64 buildMs = timer.elapsed();

    // Names, columns and rows below must all come from this one cube, since the column indexes are
    // valid only for its own data set.
    const TUniCube &shown = options.chart ? chart : cube;
    const TMemTable &result = *shown.DataSet();
    QStringList names;
    // The shown dimensions that make rows (the chart's other ones only filter).
    for (int i = 0; i < shown.Dimensions()->Count(); ++i) {
        const TDimensionField *d = shown.Dimensions()->Dimension(i);
        // A dimension must pass all four tests to become a column. The names are gathered in the
        // cube's dimension order, which is thus the order of the printed columns.
        if (d->Active() && d->Show() && d->OpenActive() && !d->filterOnly())
            names << d->CubeFieldName();
    }
    // The summary names come as one text separated by semicolons. Skipping empty parts matters
    // when there are no summaries: splitting an empty text would otherwise add one column with an
    // empty name.
    for (const QString &name : shown.SummaryFieldNames().split(u';', Qt::SkipEmptyParts))
        names << name;
    // Added last, so the row's type closes each line, after the dimensions and the summaries.
    names << u"UniInternalSummaryType"_s;
    // Runs parallel to names: columns[i] is the result's index for names[i], or -1 when the result
    // has no such column.
    std::vector<int> columns;
    // Taken by reference because a name that is found is replaced by the result's own spelling,
    // which the header then shows. A name that is not found stays in the list, so its column is
    // printed with empty values.
    for (QString &name : names) {
        const int column = result.active() ? result.fieldIndex(name) : -1;
        if (column >= 0)
            name = result.column(column).name();
        columns.push_back(column);
    }
    // An inactive result still prints its header, or its "columns" array, followed by no rows.
    const int rows = result.active() ? result.rowCount() : 0;

    // Gives one value as text, and an empty string both for a null and for a column the result
    // lacks. The index must be tested first, because -1 cannot be passed to column().
    auto cell = [&](size_t c, int row) -> QString {
        if (columns[c] < 0)
            return {};
        const TMemColumn &column = result.column(columns[c]);
        if (column.isNull(row))
            return {};
        return options.display ? column.displayText(row) : rawText(column, row);
    };
    if (options.json) {
        QJsonArray lines;
        for (int row = 0; row < rows; ++row) {
            QJsonArray line;
            for (size_t c = 0; c < columns.size(); ++c) {
                // The JSON form makes the null test itself instead of leaving it to cell, whose
                // empty string would be printed as "" and look like an empty text. A default
                // QJsonValue is written as null.
                if (columns[c] < 0 || result.column(columns[c]).isNull(row))
                    line.append(QJsonValue());
                else if (options.display)
                    line.append(cell(c, row));
                else
                    line.append(rawJson(result.column(columns[c]), row));
            }
            lines.append(line);
        }
        QJsonObject document;
        // The names are written once, and each row is a plain array in the same order, so a value
        // is matched to its name by position.
        document.insert(u"columns"_s, QJsonArray::fromStringList(names));
        document.insert(u"rows"_s, lines);
        out << QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
    } else {
        QStringList header;
        for (const QString &name : std::as_const(names))
            header << csvField(name);
        out << header.join(u',') << '\n';
        for (int row = 0; row < rows; ++row) {
            QStringList line;
            // Here a null and an empty text both start from an empty string, unlike in the JSON
            // form.
            for (size_t c = 0; c < columns.size(); ++c)
                line << csvField(cell(c, row));
            out << line.join(u',') << '\n';
        }
    }
    // rows_in is the live cube's group count, or else the number of source records, with 0 for an
    // inactive source. rows_out counts the printed table, so with --chart it is the chart's rows
    // while rows_in still describes the cube that was opened.
    if (options.stats)
        err << "rows_in="
            << (live                     ? live->lastGroupCount()
                       : source.active() ? source.recordCount()
                                         : 0)
            << " rows_out=" << rows << " load_ms=" << loadMs << " build_ms=" << buildMs << '\n';
    return 0;
}
