// The cube file reader: container, cube stream and data block. A file it
// takes is written back, and that writing reads back to the same bytes.
#include "fuzz_support.h"

#include "cube/cubefile.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    TUniCube cube;
    TMemTable source;
    try {
        readCubeFileBytes(fuzzsupport::bytesOf(data, size), QStringLiteral("fuzz.qmx"), cube, source);
    } catch (const EZyrError &) {
        return 0;
    }
    QByteArray written;
    try {
        written = cubeFileBytes(cube, &source);
    } catch (const EZyrError &) {
        // A cube name too long for a stream is the writer's one refusal.
        return 0;
    }
    TUniCube cube2;
    TMemTable source2;
    try {
        readCubeFileBytes(written, QStringLiteral("again.qmx"), cube2, source2);
    } catch (const EZyrError &e) {
        fuzzsupport::require(false, e.what());
    }
    fuzzsupport::require(cubeFileBytes(cube2, &source2) == written, "cube file round trip is not stable");
    return 0;
}
