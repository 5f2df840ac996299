/*
 * Prints a cube's result table into a PDF, which an .rps output holds as well. parseOptions turns
 * the command line into a file, an output and print settings, and throws a usage error before any
 * file is touched. openToolCube then fills the cube, TCubeReport lays it out, and the finished
 * document is written in one step.
 */
#include "tool/printcubecommand.h"

#include "cube/cubefile.h"
#include "cube/unicube.h"
#include "cubereport/cubereport.h"
#include "platform/base/error.h"
#include "platform/base/savefile.h"
#include "platform/table/memtable.h"
#include "tool/argumentcursor.h"
#include "tool/outputfile.h"
#include "tool/toolcube.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Settings that no option touches keep the defaults of TCubePrintSettings.
struct Options {
    QString file;
    QString output;
    TCubePrintSettings settings;
};

// "FAMILY,POINTS"; the family may itself hold commas, the size follows the last.
QFont parseFont(const QString &text)
{
    // "A,B,12" splits at the last comma into the family "A,B" and 12 points. The comma must have
    // something before it: ",12" has it at position 0 and is refused, as is a text without a
    // comma, since ok then stays false.
    const qsizetype comma = text.lastIndexOf(u',');
    bool ok = false;
    const double points = comma > 0 ? text.mid(comma + 1).trimmed().toDouble(&ok) : 0;
    if (!ok || points <= 0 || points > 200)
        throw EUsageError(u"--font needs FAMILY,POINTS with a size from 1 to 200, not '%1'"_s.arg(text));
    QFont font(text.left(comma).trimmed());
    font.setPointSizeF(points);
    return font;
}

Options parseOptions(const QStringList &arguments)
{
    Options options;
    TArgumentCursor cursor(arguments);
    while (cursor.next()) {
        const QString &option = cursor.option();

        if (option == u"-o"_s || option == u"--output"_s) {
            options.output = cursor.value();
            if (options.output.isEmpty())
                throw EUsageError(u"-o needs a file name"_s);
        } else if (option == u"--title"_s) {
            options.settings.PrintTitle = cursor.value();
        } else if (option == u"--font"_s) {
            options.settings.PrintFont = parseFont(cursor.value());
        } else if (option == u"--landscape"_s && !cursor.hasInlineValue()) {
            // These switches take no value. "--landscape=1" fails the hasInlineValue test, passes
            // on to the isOption branch and is reported as unknown.
            options.settings.PrintOrientation = 1;
        } else if (option == u"--path"_s && !cursor.hasInlineValue()) {
            options.settings.PrintFileName = true;
        } else if (cursor.isOption()) {
            throw EUsageError(u"unknown option '%1'"_s.arg(cursor.argument()));
        } else if (options.file.isEmpty()) {
            // The first argument that is no option is the cube file; a second one is refused with
            // both names in the message.
            options.file = option;
        } else {
            throw EUsageError(u"expected one cube file, got '%1' and '%2'"_s.arg(options.file, option));
        }
    }
    if (options.file.isEmpty())
        throw EUsageError(u"expected a cube file"_s);
    if (options.output.isEmpty())
        throw EUsageError(u"expected -o OUT.pdf or -o OUT.rps"_s);
    return options;
}

} // namespace

QString TPrintCubeCommand::name() const
{
    return u"print-cube"_s;
}

QString TPrintCubeCommand::summary() const
{
    return u"print a cube file's report into a PDF or a saved report (.rps)"_s;
}

QString TPrintCubeCommand::usage() const
{
    return u"usage: zyr-tool print-cube FILE.qmx|FILE.qmc -o OUT.pdf|OUT.rps [--title T] [--landscape]\n"
           "                           [--font FAMILY,POINTS] [--path]\n"
           "\n"
           "Builds the cube as the viewer opens it and prints its result table as the\n"
           "viewer's print command does: one column per active dimension and summary,\n"
           "A4 with 10 mm margins, the page number in the footer. --title adds a title\n"
           "band (the report then prints bold), --landscape turns the page, --font\n"
           "replaces the report's font (\"Arial\", 6 points), --path prints the cube\n"
           "file's full path in the page header. A saved report (OUT.rps) is the same\n"
           "PDF. The file replaces OUT only once it is complete, and never the cube file.\n"_s;
}

int TPrintCubeCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    const Options options = parseOptions(arguments);
    checkToolOutput(options.output, { options.file }, { u".pdf"_s, u".rps"_s });
    TUniCube cube;
    TMemTable source;
    // The pointer isn't used again, but it owns the live cube and so keeps it alive until the
    // report is built and written.
    const std::unique_ptr<TLiveCube> live = openToolCube(options.file, cube, source);

    TCubeReport report;
    // The path is made absolute because --path prints the full path, even when the file was given
    // by a relative name.
    report.BuildReport(cube, QFileInfo(options.file).absoluteFilePath(), options.settings);
    // The whole PDF is built in memory before the output is touched, so a failure while printing
    // leaves the old file in place.
    writeFileAtomically(options.output, report.Report().PdfDocument());
    out << options.output << u": "_s << pageCountText(report.Report().PageCount()) << u'\n';
    return 0;
}
