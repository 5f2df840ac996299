/*
 * Builds a browser report file from a JSON layout and one CSV file per level. The arguments are
 * sorted into an output name and a list of files, the first being the layout and the rest the
 * levels in order. Each CSV is imported into its own table by the columns its level declares, and
 * the tables with their shown columns go to browserFileBytes. Writing is the last step, so an
 * error in the layout or in any CSV leaves the output untouched.
 */
#include "tool/makebrowsercommand.h"

#include "browser/model/browserwriter.h"
#include "platform/base/error.h"
#include "platform/base/inputfile.h"
#include "platform/base/savefile.h"
#include "source/csvimport.h"
#include "tool/argumentcursor.h"
#include "tool/browserlayout.h"
#include "tool/outputfile.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <memory>

using namespace Qt::StringLiterals;

QString TMakeBrowserCommand::name() const
{
    return u"make-browser"_s;
}

QString TMakeBrowserCommand::summary() const
{
    return u"make a browser report file from a JSON layout and CSV data"_s;
}

QString TMakeBrowserCommand::usage() const
{
    return u"usage: zyr-tool make-browser LAYOUT.json LEVEL0.csv [LEVEL1.csv ...] -o OUT.pbw\n"
           "\n"
           "LAYOUT is a JSON object: {\"Title\": ..., \"Levels\": [...]}, one level per CSV\n"
           "file in order, each {\"Columns\": [{\"name\", \"type\", \"size\"}, ...], \"Shown\":\n"
           "[{\"Caption\", \"Width\", \"Field\", \"Summary\", \"Decimals\"}, ...]}: Columns are the\n"
           "CSV's columns as for make-cube; Shown are the grid's columns in display\n"
           "order, Field naming a column, Summary \"sum\", \"average\" or absent, Width\n"
           "100 and Decimals 0 when absent. A level after the first is the detail of\n"
           "the one before it by its column MID = the master's column LID.\n"
           "The CSV rules are those of make-cube (RFC 4180, UTF-8, a header row).\n"
           "The title and captions are stored in code page 1253 (at most 247 and 63\n"
           "bytes). The output of dump-browser is a layout too.\n"
           "Nothing is written unless every value fits.\n"_s;
}

int TMakeBrowserCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    QStringList files;
    QString output;
    TArgumentCursor cursor(arguments);
    while (cursor.next()) {
        const QString &a = cursor.option();
        if (a == u"-o" || a == u"--output") {
            // An empty name given with -o counts as no output yet, and the check after the loop
            // refuses it.
            if (!output.isEmpty())
                throw EUsageError(u"only one output file"_s);
            output = cursor.value(u"a file name"_s);
        } else if (cursor.isOption()) {
            throw EUsageError(u"unknown option %1"_s.arg(cursor.argument()));
        } else {
            files << a;
        }
    }
    if (files.size() < 2)
        throw EUsageError(u"expected LAYOUT.json and at least one CSV file"_s);
    if (output.isEmpty())
        throw EUsageError(u"expected -o OUT.pbw"_s);

    // files still holds the layout and the CSV files together, so the output can replace none of
    // them.
    checkToolOutput(output, files, { u".pbw"_s });
    const QString &layoutFile = files.at(0);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(TInputFile::readWhole(layoutFile), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw EZyrError(
            u"%1: offset %2: %3"_s.arg(layoutFile).arg(parseError.offset).arg(parseError.errorString()));
    if (!document.isObject())
        throw EZyrError(u"%1: the layout must be a JSON object"_s.arg(layoutFile));
    const TBrowserLayout layout = readBrowserLayout(document.object(), layoutFile);
    // The layout takes one place in files, so a layout of 2 levels needs 3 files. The loop below
    // relies on this match when it reads files.at(k + 1).
    if (layout.levels.size() != files.size() - 1)
        throw EUsageError(u"%1 describes %2 levels but %3 CSV files were given"_s.arg(layoutFile)
                              .arg(layout.levels.size())
                              .arg(files.size() - 1));

    // levels keeps plain pointers to the tables. Each table is allocated on its own, so its
    // address holds when the vector grows, and tables must outlive the call to browserFileBytes.
    std::vector<std::unique_ptr<TMemTable>> tables;
    QList<TBrowserLevelSource> levels;
    qint64 rows = 0;
    for (int k = 0; k < layout.levels.size(); ++k) {
        const QString &csv = files.at(k + 1);
        tables.push_back(std::make_unique<TMemTable>());
        importCsv(csv, TInputFile::readWhole(csv), layout.levels[k].columns, *tables.back());
        levels << TBrowserLevelSource { tables.back().get(), layout.levels[k].shown };
        rows += tables.back()->recordCount();
    }
    // The bytes are complete before the writer is called, so a value that fails to fit throws
    // while the old output is still in place.
    writeFileAtomically(output, browserFileBytes(layout.title, levels));
    out << u"%1: %2 levels, %3 rows\n"_s.arg(output).arg(levels.size()).arg(rows);
    return 0;
}
