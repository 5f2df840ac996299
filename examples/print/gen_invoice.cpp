// Writes the example Greek invoice printout: gen_invoice OUT.prt [737|928] [ITEMS]
// 737 (the default) prints box-drawing frames in the Greek OEM code page;
// 928 prints ISO 8859-7 with ASCII frames.
#include "platform/base/error.h"
#include "platform/base/savefile.h"
#include "printview/model/invoice_fixture.h"

#include <QCoreApplication>

#include <cstdio>

// Turns the arguments into a TInvoiceOptions, has makeInvoicePrintout build the whole printout in
// memory and writes its bytes out. Bad arguments end with 2 before the output is touched; an
// EZyrError from building or writing ends with 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: gen_invoice OUT.prt [737|928] [ITEMS]\n");
        return 2;
    }
    TInvoiceOptions options;
    if (args.size() > 2) {
        if (args[2] == QLatin1String("928"))
            options.CodePage = TCodePage::Iso8859_7;
        else if (args[2] != QLatin1String("737")) {
            std::fprintf(stderr, "gen_invoice: code page 737 or 928\n");
            return 2;
        }
    }
    // The arguments go by position, so a code page must be given before ITEMS can be.
    if (args.size() > 3) {
        bool ok = false;
        options.ItemCount = args[3].toInt(&ok);
        // toInt clears ok for text that is no whole number or does not fit an int.
        if (!ok || options.ItemCount < 1) {
            std::fprintf(stderr, "gen_invoice: ITEMS must be a positive number\n");
            return 2;
        }
    }
    try {
        writeFileAtomically(args[1], makeInvoicePrintout(options).Bytes);
    } catch (const EZyrError &e) {
        std::fprintf(stderr, "gen_invoice: %s\n", e.what());
        return 1;
    }
    return 0;
}
