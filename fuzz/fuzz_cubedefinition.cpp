// The JSON cube definition of make-cube. A definition it takes is printed
// back as info prints it, and that reads back to the same definition.
#include "fuzz_support.h"

#include "cube/cubedefinition.h"
#include "cube/unicube.h"
#include "platform/base/error.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    const QJsonDocument document = QJsonDocument::fromJson(fuzzsupport::bytesOf(data, size));
    if (!document.isObject())
        return 0;
    TUniCube cube;
    QList<TFieldDef> columns;
    try {
        columns = applyCubeDefinition(document.object(), cube, QStringLiteral("fuzz.json"));
    } catch (const EZyrError &) {
        return 0;
    }
    QJsonObject printed = cubeDefinitionJson(cube);
    printed.insert(QStringLiteral("Columns"), columnsJson(columns));
    TUniCube cube2;
    try {
        const QList<TFieldDef> columns2 = applyCubeDefinition(printed, cube2, QStringLiteral("again.json"));
        fuzzsupport::require(
            columnsJson(columns2) == columnsJson(columns), "columns changed in the round trip");
    } catch (const EZyrError &e) {
        fuzzsupport::require(false, e.what());
    }
    fuzzsupport::require(
        cubeDefinitionJson(cube2) == cubeDefinitionJson(cube), "definition round trip is not stable");
    return 0;
}
