/*
 * Exports a whole browser report file to text or to a workbook. run takes the two file names,
 * checks the output name, derives the format from it, and only then loads the report and hands it
 * to the exporter.
 */
#include "tool/exportbrowsercommand.h"

#include "browser/model/browserexport.h"
#include "platform/base/error.h"
#include "tool/argumentcursor.h"
#include "tool/outputfile.h"

using namespace Qt::StringLiterals;

QString TExportBrowserCommand::name() const
{
    return u"export-browser"_s;
}

QString TExportBrowserCommand::summary() const
{
    return u"export a browser report file as text or a workbook"_s;
}

QString TExportBrowserCommand::usage() const
{
    return u"usage: zyr-tool export-browser FILE.pbw -o OUT.txt|OUT.xlsx\n"
           "\n"
           "Writes what the browser window exports, every level expanded and nothing\n"
           "filtered: each row followed by its detail level's captions and rows, and\n"
           "the footers under the columns. The form goes by OUT's extension: .txt is\n"
           "text (UTF-8, \";\" between cells, a cell with \";\", a quote or a line break\n"
           "quoted), .xlsx a workbook (a further sheet past 1,048,576 rows); a device\n"
           "or a pipe with neither ending (-o /dev/stdout) gets text. OUT is replaced\n"
           "without asking, only once it is complete, and never when it is FILE.\n"_s;
}

int TExportBrowserCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    const auto [file, output] = readFileAndOutput(arguments, u"browser file"_s, u"OUT.txt or -o OUT.xlsx"_s);
    // Comes before the load, so an unsuitable output name is refused without reading the report.
    checkToolOutput(output, { file }, { u".txt"_s, u".xlsx"_s });
    // A device or a pipe named without either ending gets text.
    TExportFormat format = TExportFormat::Text;
    // The result is not looked at: when the name has neither ending, the Text set above has to
    // stand.
    exportFormatOfFileName(output, &format);

    TBrowserReport report;
    report.LoadBrowserFile(file);
    exportBrowserReportToFile(report, output, format);
    // Reached only when the export has returned without throwing. The number counts levels, not
    // rows.
    out << u"%1: %2 levels exported\n"_s.arg(output).arg(report.LevelCount());
    return 0;
}
