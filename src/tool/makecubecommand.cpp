#include "tool/makecubecommand.h"

#include "cube/cubefilewriter.h"
#include "cube/savedlists.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/inputfile.h"
#include "platform/table/memtable.h"
#include "tool/csvimport.h"
#include "tool/cubedefinition.h"
#include "tool/outputfile.h"

#include <QJsonDocument>
#include <QJsonParseError>

QString TMakeCubeCommand::name() const
{
    return QStringLiteral("make-cube");
}

QString TMakeCubeCommand::summary() const
{
    return QStringLiteral("make a cube file from a JSON definition and CSV data");
}

QString TMakeCubeCommand::usage() const
{
    return QStringLiteral(
        "usage: zyr-tool make-cube DEFINITION.json DATA.csv -o OUT.qmx\n"
        "\n"
        "DEFINITION is a JSON object keyed by the cube's property names: ShowSummaries,\n"
        "TotalString, FinalTotalString, Tag, Dimensions and Summaries (arrays of objects\n"
        "with the fields' properties; enumerations as identifiers such as \"ooDescending\";\n"
        "SavedValues and SavedFilters as arrays of texts), and Columns, DATA's columns in\n"
        "order: [{\"name\": ..., \"type\": \"ftString\", \"size\": 40}, ...].\n"
        "DATA is CSV (RFC 4180, UTF-8) with a header row naming the columns. An empty\n"
        "field is null; numbers use \".\" as decimal point; dates and times are ISO 8601.\n"
        "Nothing is written unless every value fits its column.\n");
}

int TMakeCubeCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    QStringList files;
    QString output;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (i + 1 >= arguments.size())
                throw EUsageError(QStringLiteral("%1 needs a file name").arg(a));
            if (!output.isEmpty())
                throw EUsageError(QStringLiteral("only one output file"));
            output = arguments.at(++i);
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            throw EUsageError(QStringLiteral("unknown option %1").arg(a));
        } else {
            files << a;
        }
    }
    if (files.size() != 2)
        throw EUsageError(QStringLiteral("expected DEFINITION.json and DATA.csv"));
    if (output.isEmpty())
        throw EUsageError(QStringLiteral("expected -o OUT.qmx"));

    checkToolOutput(output, files, { QStringLiteral(".qmx") });
    const QString &definitionFile = files.at(0);
    const QString &dataFile = files.at(1);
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

    TUniCube cube;
    const QList<TFieldDef> columns = applyCubeDefinition(document.object(), cube, definitionFile);
    TMemTable source;
    importCsv(dataFile, TInputFile::readWhole(dataFile), columns, source);
    // Date texts the definition gives in older forms are written as the
    // build writes them; lists it leaves empty come from the data, so that
    // a new cube's filter windows list its values.
    normalizeSavedDateTexts(cube, source);
    fillMissingSavedValues(cube, source);
    WriteCubeFile(output, cube, &source);
    out << QStringLiteral("%1: %2 rows, %3 dimensions, %4 summaries\n")
               .arg(output)
               .arg(source.recordCount())
               .arg(cube.Dimensions()->Count())
               .arg(cube.Summaries()->Count());
    return 0;
}
