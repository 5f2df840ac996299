/*
 * Turns a saved cube into a workbook, CSV or PDF of its result table. The command line is parsed
 * and the output name checked first, so a bad call stops before the cube file is read.
 * ReadCubeFile then fills a cube and its source table, SetDecisionDataset joins the two, and
 * TCubeExport writes the result. The row count printed at the end is taken from the cube's result,
 * not from the source table.
 */
#include "tool/exportcubecommand.h"

#include "cube/cubefile.h"
#include "cube/unicube.h"
#include "cubeexport/cubeexport.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "tool/outputfile.h"
#include "tool/printcubecommand.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString TExportCubeCommand::name() const
{
    return u"export-cube"_s;
}

QString TExportCubeCommand::summary() const
{
    return u"export a cube file's result table as a workbook, a CSV file or a PDF"_s;
}

QString TExportCubeCommand::usage() const
{
    return u"usage: zyr-tool export-cube FILE.qmx -o OUT.xlsx|OUT.csv|OUT.pdf\n"
           "                            [--title T] [--landscape] [--font FAMILY,POINTS] [--path]\n"
           "\n"
           "Builds the cube as the viewer opens it (its saved state) and writes its result\n"
           "table as the viewer's \"Εξαγωγή…\" does; the kind goes by OUT's extension:\n"
           "  .xlsx  a workbook: the shown dimensions and the active summaries under their\n"
           "         captions, summaries as numbers in their format, subtotal rows bold,\n"
           "         the grand total bold and italic, the caption row frozen; rows past a\n"
           "         sheet's limit continue on further sheets;\n"
           "  .csv   RFC 4180 (comma, UTF-8), a header of captions, numbers with \".\" and\n"
           "         no grouping, every dimension value on every row, and a last column\n"
           "         \"Είδος γραμμής\": 0 detail, 1 subtotal, 2 grand total;\n"
           "  .pdf   print-cube's report; --title, --landscape, --font and --path as there.\n"
           "A character device or a pipe without one of these endings gets CSV. OUT is\n"
           "replaced only once it is complete, and never the cube file.\n"_s;
}

int TExportCubeCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    const TCubePrintOptions options
        = parseCubePrintOptions(arguments, u"OUT.xlsx, -o OUT.csv or -o OUT.pdf"_s);
    checkToolOutput(options.output, { options.file }, { u".xlsx"_s, u".csv"_s, u".pdf"_s });
    // Csv is the starting value for a character device or a pipe, which checkToolOutput lets
    // through whatever its name ends in; "-o /dev/stdout" has no ending to choose by.
    TCubeExport::Kind kind = TCubeExport::Kind::Csv;
    TCubeExport::kindOfFileName(options.output, &kind);
    // printOption holds the print option that was given, so the message can name it. It is refused
    // for a workbook or CSV instead of being dropped silently.
    if (kind != TCubeExport::Kind::Pdf && !options.printOption.isEmpty())
        throw EUsageError(u"%1 goes with -o OUT.pdf"_s.arg(options.printOption));
    TUniCube cube;
    TMemTable source;
    ReadCubeFile(options.file, cube, source);
    // The cube gets the table's address, so source has to stay alive until the export is done.
    cube.SetDecisionDataset(&source);

    TCubeExport::Options exportOptions;
    exportOptions.print = options.settings;
    exportOptions.documentPath = QFileInfo(options.file).absoluteFilePath();
    TCubeExport::write(cube, options.output, kind, exportOptions);
    // An inactive result counts as 0 rows, and the wording follows the number: "0 rows", "1 row",
    // "2 rows".
    const int rows = cube.DataSet()->active() ? cube.DataSet()->rowCount() : 0;
    out << options.output << u": "_s << rows << (rows == 1 ? u" row\n"_s : u" rows\n"_s);
    return 0;
}
