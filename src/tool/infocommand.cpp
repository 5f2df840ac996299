/*
 * Describes a cube file as JSON on standard output, along one of two paths. A live cube file gives
 * its definition, URL and query, read from the file alone. Another cube file is loaded with its
 * source table, whose columns and row count are added to the definition. On both paths the
 * definition goes through a TUniCube and comes back from cubeDefinitionJson, so what is printed is
 * the definition as the cube holds it, not the file's own text.
 */
#include "tool/infocommand.h"

#include "cube/cubedefinition.h"
#include "cube/cubefile.h"
#include "cube/livecubefile.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "tool/toolcube.h"

#include <QJsonDocument>

QString TInfoCommand::name() const
{
    return QStringLiteral("info");
}

QString TInfoCommand::summary() const
{
    return QStringLiteral("print a cube file's definition, columns and row count as JSON");
}

QString TInfoCommand::usage() const
{
    return QStringLiteral("usage: zyr-tool info FILE.qmx|FILE.qmc\n"
                          "\n"
                          "Prints the cube's definition as JSON in the form make-cube reads, with the\n"
                          "source table's Columns and its RowCount. For a live cube (.qmc) it prints\n"
                          "the file's Definition and Source without connecting to the server.\n");
}

int TInfoCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    // A leading "-" is refused here because the command has no options; otherwise "--help" would
    // be taken for a file name.
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1Char('-')))
        throw EUsageError(QStringLiteral("expected one cube file"));
    if (isLiveCubeFile(arguments.first())) {
        // The file's definition is checked as a cube would apply it, with
        // the columns its fields name, since the query's are not asked for.
        const TLiveCubeFile file = readLiveCubeFile(arguments.first());
        TUniCube cube;
        // The callback stands in for the query's columns. It collects the CubeFieldName of each
        // entry under Dimensions and Summaries, skipping empty names, and gives them all as
        // ftString of size 0. A definition with dimension City and summary Amount thus yields two
        // text columns; the types are placeholders and are not printed. A missing key reads as an
        // empty array and adds nothing.
        applyCubeDefinition(file.definition, cube, arguments.first(), [&] {
            QList<TFieldDef> columns;
            for (const char *key : { "Dimensions", "Summaries" })
                for (const QJsonValue &field : file.definition.value(QLatin1String(key)).toArray())
                    if (const QString name
                        = field.toObject().value(QStringLiteral("CubeFieldName")).toString();
                        !name.isEmpty())
                        columns << TFieldDef { name, ftString, 0 };
            return columns;
        });
        QJsonObject source;
        source.insert(QStringLiteral("Url"), file.url);
        source.insert(QStringLiteral("Query"), file.query);
        QJsonObject info;
        info.insert(QStringLiteral("Definition"), cubeDefinitionJson(cube));
        info.insert(QStringLiteral("Source"), source);
        out << QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Indented));
        return 0;
    }
    TUniCube cube;
    TMemTable source;
    ReadCubeFile(arguments.first(), cube, source);
    // Comes before any output, so a formula that makes this throw leaves no partial JSON behind.
    checkFormulas(cube, arguments.first());
    QJsonObject info = cubeDefinitionJson(cube);
    QList<TFieldDef> columns;
    // Without an active source table the output still has both keys: Columns is empty and RowCount
    // is 0.
    if (source.active())
        for (int i = 0; i < source.fieldCount(); ++i)
            columns << source.column(i).definition();
    info.insert(QStringLiteral("Columns"), columnsJson(columns));
    info.insert(QStringLiteral("RowCount"), source.active() ? source.recordCount() : 0);
    out << QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Indented));
    return 0;
}
