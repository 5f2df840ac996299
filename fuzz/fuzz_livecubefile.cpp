// The live cube file's reader (.qmc, JSON). A file it reads writes back to
// bytes that read as the same definition and source, and those bytes are
// written the same way again.
#include "fuzz_support.h"

#include "cube/livecubefile.h"
#include "platform/base/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    const QString name = QStringLiteral("fuzz.qmc");
    TLiveCubeFile file;
    try {
        file = parseLiveCubeFile(fuzzsupport::bytesOf(data, size), name);
    } catch (const EZyrError &) {
        return 0;
    }
    fuzzsupport::require(
        !file.url.isEmpty() && !file.query.isEmpty(), "a live cube without its source was read");
    const QByteArray once = liveCubeFileBytes(file);
    const TLiveCubeFile reread = parseLiveCubeFile(once, name);
    fuzzsupport::require(
        reread.url == file.url && reread.query == file.query && reread.definition == file.definition,
        "a live cube file does not read back what it wrote");
    fuzzsupport::require(
        liveCubeFileBytes(reread) == once, "a live cube file is not written the same way twice");
    return 0;
}
