#include "cube/unicube.h"

#include "platform/base/error.h"

// Placeholder until the build pass lands.
void TUniCube::BuildCube()
{
    throw EZyrError(QStringLiteral("cube building is not available yet"));
}
