// The component stream: first every value the low-level reader can walk,
// then the stream as a cube's definition (in a container without data),
// written back and read again to the same stream.
#include "fuzz_support.h"

#include "cube/componentstream.h"
#include "cube/cubefile.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"

#include <QtEndian>

namespace {

// Reads tags and their payloads until the bytes end or one does not read.
void walkValues(const QByteArray &bytes)
{
    TComponentStreamReader reader(bytes, QStringLiteral("fuzz"));
    try {
        while (!reader.atEnd()) {
            const TValueTag tag = reader.readTag();
            if (isIntegerTag(tag))
                reader.readIntegerPayload(tag);
            else if (isStringTag(tag))
                reader.readStringPayload(tag);
            else if (tag == TValueTag::Ident)
                reader.readName();
        }
    } catch (const EZyrError &) {
    }
}

QByteArray container(const QByteArray &stream)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<qint32>(qint32(stream.size()), bytes.data() + 4);
    bytes += stream;
    bytes += QByteArray(4, '\0'); // no data block
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    const QByteArray stream = fuzzsupport::bytesOf(data, size);
    walkValues(stream);

    TUniCube cube;
    TMemTable source;
    try {
        readCubeFileBytes(container(stream), QStringLiteral("fuzz.qmx"), cube, source);
    } catch (const EZyrError &) {
        return 0;
    }
    QByteArray written;
    try {
        written = cubeStreamBytes(cube);
    } catch (const EZyrError &) {
        return 0;
    }
    TUniCube cube2;
    TMemTable source2;
    try {
        readCubeFileBytes(container(written), QStringLiteral("again.qmx"), cube2, source2);
    } catch (const EZyrError &e) {
        fuzzsupport::require(false, e.what());
    }
    fuzzsupport::require(cubeStreamBytes(cube2) == written, "cube stream round trip is not stable");
    return 0;
}
