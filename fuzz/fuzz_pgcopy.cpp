// PostgreSQL's binary COPY rows, as a whole read parses the server's
// messages. The first byte gives the number of columns; then each message
// is a 2-byte length and its bytes. Every value handed on lies inside its
// message and belongs to a column that exists; a row ends after exactly
// `columns` values; nothing follows the end mark.
#include "fuzz_support.h"

#include "source/pgbinarycopy.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    if (size < 1)
        return 0;
    TBinaryCopy copy;
    copy.columns = data[0] % 9;
    size_t at = 1;
    int valuesInRow = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
        at += 2;
        const char *message = reinterpret_cast<const char *>(data + at);
        const TProblem problem = copy.take(
            message, length,
            [&](int c, const char *value, int bytes) {
                fuzzsupport::require(c == valuesInRow && c < copy.columns, "a value of no column");
                fuzzsupport::require(!value || (value >= message && value + bytes <= message + length),
                    "a value outside its message");
                // Touch every byte, so that a value past its message is seen.
                volatile char sum = 0;
                for (int i = 0; value && i < bytes; ++i)
                    sum = char(sum + value[i]);
                ++valuesInRow;
            },
            [&] {
                fuzzsupport::require(valuesInRow == copy.columns, "a row of the wrong number of values");
                valuesInRow = 0;
            });
        at += length;
        if (!problem.isEmpty())
            return 0;
        fuzzsupport::require(valuesInRow == 0, "a message that ends inside a row was taken");
    }
    return 0;
}
