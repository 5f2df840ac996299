// The print file model: lines, pages and page moves, and every line through
// the line interpreter and both code pages.
#include "fuzz_support.h"

#include "platform/base/error.h"
#include "printview/model/printfile.h"
#include "printview/model/printline.h"

// Loads the input as a print file, returning quietly if the loader throws EZyrError, then reads
// every line and moves through the pages. Decoded text is dropped, so a finding is a crash or a
// failed require.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    TPrintFile file;
    try {
        file.LoadPrintBytes(fuzzsupport::bytesOf(data, size));
    } catch (const EZyrError &) {
        return 0;
    }
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < file.LineCount(); ++i) {
        const QByteArrayView line = file.Line(i);
        bytes += line.size();
        // Made anew for each line, so attributes set in one line do not carry into the next.
        TPrintAttributes attributes;
        TLineInterpreter interpreter(line, attributes);
        TLineItem item;
        while (interpreter.Next(item))
            if (item.Kind == TLineItemKind::liRun) {
                DecodeRun(item.Bytes, TPrintCodePage::cp437);
                DecodeRun(item.Bytes, TPrintCodePage::cp928);
            }
    }
    fuzzsupport::require(bytes <= qsizetype(size), "lines hold more bytes than the file");
    fuzzsupport::require(file.PageCount() >= 1, "no page");
    file.LastPage();
    fuzzsupport::require(file.PageNo() >= 1 && file.PageNo() <= file.PageCount(), "page number out of range");
    // In a file of one page these moves have nowhere to go, and the page number must still stay in
    // range.
    file.PriorPage();
    file.NextPage();
    file.FirstPage();
    fuzzsupport::require(file.PageNo() >= 1 && file.PageNo() <= file.PageCount(), "page number out of range");
    return 0;
}
