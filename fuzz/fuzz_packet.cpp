// The data packet reader. A packet it takes is written back, and that
// writing reads back to the same bytes.
#include "fuzz_support.h"

#include "platform/base/error.h"
#include "platform/table/memtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    TMemTable table;
    try {
        table.setData(fuzzsupport::bytesOf(data, size));
    } catch (const EZyrError &) {
        return 0;
    }
    const QByteArray written = table.data();
    TMemTable again;
    try {
        again.setData(written);
    } catch (const EZyrError &) {
        fuzzsupport::require(false, "a packet we wrote does not read back");
    }
    fuzzsupport::require(again.data() == written, "packet round trip is not stable");
    fuzzsupport::require(again.recordCount() == table.recordCount(), "row count changed in the round trip");
    return 0;
}
