// The CSV import into a table of one column of each kind; the header must
// name them as kColumns does. A table it makes is written as a packet and
// read back to the same bytes.
#include "fuzz_support.h"

#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "source/csvimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    static const QList<TFieldDef> columns = {
        { QStringLiteral("S"), ftString, 12, false },
        { QStringLiteral("I"), ftInteger, 0, false },
        { QStringLiteral("N"), ftSmallint, 0, false },
        { QStringLiteral("L"), ftLargeint, 0, false },
        { QStringLiteral("F"), ftFloat, 0, false },
        { QStringLiteral("B"), ftBoolean, 0, false },
        { QStringLiteral("D"), ftDate, 0, false },
        { QStringLiteral("T"), ftTime, 0, false },
        { QStringLiteral("DT"), ftDateTime, 0, false },
    };
    TMemTable table;
    try {
        importCsv(QStringLiteral("fuzz.csv"), fuzzsupport::bytesOf(data, size), columns, table);
    } catch (const EZyrError &) {
        fuzzsupport::require(!table.active(), "a refused import leaves the table open");
        return 0;
    }
    const QByteArray written = table.data();
    TMemTable again;
    again.setData(written);
    fuzzsupport::require(again.data() == written, "imported table does not round-trip as a packet");
    return 0;
}
