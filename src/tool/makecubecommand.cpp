/*
 * Makes a cube file from CSV data or a database query, or a live cube file that keeps only the
 * definition and the source. Options are checked first, then the output name, and only then is a
 * TRowSource opened. The cube's fields come from a definition file, from the listed choices or
 * from the columns themselves. From there a live cube is test-opened and written without reading
 * rows, while an ordinary cube reads its rows into a table, adjusts sizes and saved values by
 * them, and is written with that table. Both paths can print the definition, with or without an
 * output file.
 */
#include "tool/makecubecommand.h"

#include "cube/cubedefinition.h"
#include "cube/cubefilewriter.h"
#include "cube/livecubefile.h"
#include "cube/savedlists.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/inputfile.h"
#include "platform/table/memtable.h"
#include "source/csvsource.h"
#include "source/databasesource.h"
#include "source/newcube.h"
#include "tool/outputfile.h"
#include "tool/toolcube.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonParseError>

#include <optional>
#include <unistd.h>

QString TMakeCubeCommand::name() const
{
    return QStringLiteral("make-cube");
}

QString TMakeCubeCommand::summary() const
{
    return QStringLiteral("make a cube file from CSV data or a database query");
}

QString TMakeCubeCommand::usage() const
{
    return QStringLiteral(
        "usage: zyr-tool make-cube [DEFINITION.json] (DATA.csv | --db URL --sql QUERY) -o OUT.qmx|OUT.qmc\n"
        "                          [--dimensions LIST] [--summaries LIST] [--print-definition]\n"
        "\n"
        "DEFINITION is a JSON object keyed by the cube's property names: ShowSummaries,\n"
        "TotalString, FinalTotalString, Tag, Dimensions and Summaries (arrays of objects\n"
        "with the fields' properties; enumerations as identifiers such as \"ooDescending\";\n"
        "SavedValues and SavedFilters as arrays of texts), and Columns, the data's columns\n"
        "in order: [{\"name\": ..., \"type\": \"ftString\", \"size\": 40}, ...]. Columns may be\n"
        "left out: a query gives its columns, and a CSV file's are inferred.\n"
        "Without a DEFINITION, text, date and boolean columns become dimensions and\n"
        "numeric columns summaries (sums), in column order; --dimensions A,B,... and\n"
        "--summaries X[:sum|avg|max|min|avgsum],... choose and order them.\n"
        "DATA is CSV (RFC 4180, UTF-8) with a header row naming the columns. An empty\n"
        "field is null; numbers use \".\" as decimal point; dates and times are ISO 8601.\n"
        "Without a definition a column is an integer, float, date, date-time or boolean\n"
        "column when every value reads as one, else text.\n"
        "URL is sqlite:PATH (opened read-only) or postgresql://user@host:port/dbname\n"
        "[?sslmode=...]; QUERY is one statement, run in a read-only transaction. A\n"
        "password never goes in the URL: libpq reads it from ~/.pgpass or PGPASSWORD.\n"
        "--print-definition writes the definition used as JSON to standard output (the\n"
        "form DEFINITION takes); without -o no cube is written.\n"
        "Nothing is written unless every value fits its column.\n"
        "OUT.qmc writes a live cube instead: the definition and the PostgreSQL URL and\n"
        "query, no rows (none are read); every build of it runs one aggregate query on\n"
        "the server. A live cube needs a postgresql:// source.\n");
}

namespace {

// Blank parts are dropped and the rest trimmed, so "A, ,B" gives A and B, and an empty text gives
// an empty list. Names holding a comma can't be listed this way.
QStringList listOf(const QString &text)
{
    QStringList list;
    for (const QString &part : text.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            list << part.trimmed();
    return list;
}

} // namespace

int TMakeCubeCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList files;
    QString output, url, query;
    bool haveUrl = false, haveQuery = false, printDefinition = false;
    // An optional tells an option that was not given from one given with an empty list.
    std::optional<QStringList> dimensions, summaries;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // Takes the next argument and moves i past it, so the loop doesn't see it again. Whatever
        // follows is taken, even a text that begins with "-". The reference a still names the
        // option itself, which the messages use.
        const auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw EUsageError(QStringLiteral("%1 needs a value").arg(a));
            return arguments.at(++i);
        };
        // The caller says whether the option was seen. --db and --sql have flags of their own
        // because an empty value couldn't be told from none.
        const auto once = [&](bool seen) {
            if (seen)
                throw EUsageError(QStringLiteral("%1 is given twice").arg(a));
        };
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            once(!output.isEmpty());
            output = value();
            // Output has no flag, its being non-empty marks it as given, so an empty name must be
            // refused at once.
            if (output.isEmpty())
                throw EUsageError(QStringLiteral("%1 needs a file name").arg(a));
        } else if (a == QLatin1String("--db")) {
            once(haveUrl);
            url = value();
            haveUrl = true;
        } else if (a == QLatin1String("--sql")) {
            once(haveQuery);
            query = value();
            haveQuery = true;
        } else if (a == QLatin1String("--dimensions")) {
            once(dimensions.has_value());
            dimensions = listOf(value());
        } else if (a == QLatin1String("--summaries")) {
            once(summaries.has_value());
            summaries = listOf(value());
        } else if (a == QLatin1String("--print-definition")) {
            printDefinition = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // A lone "-" is no option and falls through to the file names.
            throw EUsageError(QStringLiteral("unknown option %1").arg(a));
        } else {
            files << a;
        }
    }
    // From here on haveUrl alone stands for a complete database source.
    if (haveUrl != haveQuery)
        throw EUsageError(QStringLiteral("--db and --sql go together"));
    if (haveQuery && query.trimmed().isEmpty())
        throw EUsageError(QStringLiteral("--sql needs a query"));
    // The largest number of file names: with a database only the definition, otherwise the
    // definition and the CSV file.
    const qsizetype expected = haveUrl ? 1 : 2;
    if (files.size() > expected || (!haveUrl && files.isEmpty()))
        throw EUsageError(haveUrl ? QStringLiteral("expected at most DEFINITION.json besides --db and --sql")
                                  : QStringLiteral("expected [DEFINITION.json] DATA.csv"));
    if (output.isEmpty() && !printDefinition)
        throw EUsageError(QStringLiteral("expected -o OUT.qmx"));
    // A full set of names means the first is the definition. "data.csv" alone is 1 of 2, so there
    // is none; "def.json data.csv" is 2 of 2. With --db a single name is 1 of 1 and is the
    // definition.
    const bool haveDefinition = files.size() == expected;
    if (haveDefinition && (dimensions || summaries))
        throw EUsageError(QStringLiteral("--dimensions and --summaries choose the fields of a cube without a "
                                         "DEFINITION; edit the definition instead"));

    // The output may not replace an input: the definition, the CSV file or
    // the SQLite file; checked before anything is read.
    std::optional<TSourceUrl> database;
    if (haveUrl)
        database = parseSourceUrl(url);
    if (!output.isEmpty()) {
        // files covers the definition and the CSV file. The SQLite path is inside the URL and has
        // to be added separately; a PostgreSQL source has no local file to protect.
        QStringList inputs = files;
        if (database && database->kind == TSourceUrl::skSqlite)
            inputs << database->path;
        checkToolOutput(output, inputs, { QStringLiteral(".qmx"), QStringLiteral(".qmc") });
    }
    // A live cube keeps its source and reads no rows; its builds run on the server.
    const bool live = isLiveCubeFile(output);
    // Tested before the source is opened, so a CSV file or an SQLite URL with a .qmc output ends
    // as a usage error.
    if (live && (!database || database->kind != TSourceUrl::skPostgres))
        throw EUsageError(
            QStringLiteral("a live cube (.qmc) runs its query on a PostgreSQL server: give --db "
                           "postgresql://... and --sql, or write a cube file (.qmx)"));
    // Both kinds are used through TRowSource from here on. The CSV file is the last name, whether
    // or not a definition comes before it.
    std::unique_ptr<TRowSource> source;
    if (database)
        source = openDatabaseSource(*database, query);
    else
        source = std::make_unique<TCsvSource>(files.last());

    TUniCube cube;
    QList<TFieldDef> columns;
    bool givenColumns = false;
    if (haveDefinition) {
        const QString &definitionFile = files.first();
        QJsonParseError parseError;
        const QJsonDocument document
            = QJsonDocument::fromJson(TInputFile::readWhole(definitionFile), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw EZyrError(QStringLiteral("%1: offset %2: %3")
                                .arg(definitionFile)
                                .arg(parseError.offset)
                                .arg(parseError.errorString()));
        if (!document.isObject())
            throw EZyrError(QStringLiteral("%1: the definition must be a JSON object").arg(definitionFile));
        // The callback lets the source supply the columns when the definition leaves them out.
        // givenColumns records which case it was, and decides further down whether text columns
        // are sized from the data.
        columns = applyCubeDefinition(
            document.object(), cube, definitionFile, [&] { return source->columns(TReadControl()); },
            &givenColumns);
    } else {
        columns = source->columns(TReadControl());
        // A list that was not given is passed as null, not as an empty list, so listedChoices can
        // tell the two apart. With neither option the choice rests on the columns alone.
        applyChoices(dimensions || summaries ? listedChoices(
                         columns, dimensions ? &*dimensions : nullptr, summaries ? &*summaries : nullptr)
                                             : inferredChoices(columns),
            columns, cube);
    }

    if (live) {
        const TLiveCubeFile file = liveCubeFileOf(cube, database->url, query);
        // Opened once as the viewer would, so that a definition the live
        // cube refuses (a summary of text, say) is never written.
        {
            // Both objects exist just for this test and are gone before anything is printed or
            // written; an exception from the opening ends the run here.
            TUniCube check;
            TLiveCube opened(file, check, output);
        }
        if (printDefinition)
            out << QString::fromUtf8(QJsonDocument(file.definition).toJson(QJsonDocument::Indented))
                << Qt::flush;
        if (output.isEmpty())
            return 0;
        writeLiveCubeFile(output, file);
        (printDefinition ? err : out) << QStringLiteral("%1: live cube, %2 dimensions, %3 summaries\n")
                                             .arg(output)
                                             .arg(cube.Dimensions()->Count())
                                             .arg(cube.Summaries()->Count());
        return 0;
    }

    // Rows so far on a terminal, for a long read.
    TReadControl control;
    QElapsedTimer clock;
    clock.start();
    const bool showProgress = isatty(STDERR_FILENO);
    // Without a terminal on standard error no callback is set, so a log file isn't filled with
    // counts.
    if (showProgress)
        control.onProgress = [&](qint64 rows) {
            // At most one count each half second: the clock restarts at every print, and the
            // carriage return makes the new count overwrite the last one.
            if (clock.elapsed() >= 500) {
                clock.restart();
                err << QStringLiteral("\r%1 rows").arg(rows) << Qt::flush;
            }
            return true;
        };
    TMemTable table;
    source->read(columns, table, control);
    // Puts the cursor back at the start of the line, so that the next message doesn't begin after
    // the count.
    if (showProgress)
        err << QStringLiteral("\r") << Qt::flush;
    // Sizes the definition states are kept; columns that came from the source are sized by the
    // rows just read, which is why this follows the read.
    if (!givenColumns)
        sizeTextColumns(cube, table);
    // Date texts the definition gives in older forms are written as the
    // build writes them.
    normalizeSavedDateTexts(cube, table);
    // Printed after the read so that Columns shows the table's final field definitions. It comes
    // before the saved values are filled in, so the lists taken from the data are not part of the
    // printed definition.
    if (printDefinition) {
        QJsonObject definition = cubeDefinitionJson(cube);
        definition.insert(QStringLiteral("Columns"), columnsJson(table.fieldDefs()));
        out << QString::fromUtf8(QJsonDocument(definition).toJson(QJsonDocument::Indented)) << Qt::flush;
    }
    // A run that just prints the definition ends here, after reading all rows.
    if (output.isEmpty())
        return 0;
    // Lists the definition leaves empty come from the data, so that a new
    // cube's filter windows list its values.
    fillMissingSavedValues(cube, table);
    WriteCubeFile(output, cube, &table);
    (printDefinition ? err : out) << QStringLiteral("%1: %2 rows, %3 dimensions, %4 summaries\n")
                                         .arg(output)
                                         .arg(table.recordCount())
                                         .arg(cube.Dimensions()->Count())
                                         .arg(cube.Summaries()->Count());
    return 0;
}
