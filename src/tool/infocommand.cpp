#include "tool/infocommand.h"

#include "cube/cubefile.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "tool/cubedefinition.h"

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
    return QStringLiteral("usage: zyr-tool info FILE.qmx\n"
                          "\n"
                          "Prints the cube's definition as JSON in the form make-cube reads, with the\n"
                          "source table's Columns and its RowCount.\n");
}

int TInfoCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1Char('-')))
        throw EUsageError(QStringLiteral("expected one cube file"));
    TUniCube cube;
    TMemTable source;
    ReadCubeFile(arguments.first(), cube, source);
    checkFormulas(cube, arguments.first());
    QJsonObject info = cubeDefinitionJson(cube);
    QList<TFieldDef> columns;
    if (source.active())
        for (int i = 0; i < source.fieldCount(); ++i)
            columns << source.column(i).definition();
    info.insert(QStringLiteral("Columns"), columnsJson(columns));
    info.insert(QStringLiteral("RowCount"), source.active() ? source.recordCount() : 0);
    out << QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Indented));
    return 0;
}
