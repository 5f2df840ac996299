#pragma once

#include "platform/text/codepages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A realistic Greek invoice as a character-mode program prints it: printer
// set-up sequences, a double-width title, bold and italic lines, frames of
// box-drawing characters (code page 737) or of ASCII characters (ISO 8859-7,
// which has no box drawing), a condensed item table over several pages,
// carried totals, CR LF line ends and a form feed before every new page.
struct TInvoiceOptions {
    TCodePage CodePage = TCodePage::Cp737;
    int ItemCount = 60;
    int ItemsPerPage = 22;
    bool EndWithFormFeed = true; // the printer's final form feed
    unsigned Seed = 1;
};

struct TInvoicePrintout {
    QByteArray Bytes;
    int PrintedPages = 0; // pages of the invoice itself
    QString Title; // printed double width on every page
    QString GrandTotal; // printed in bold on the last page
    QStringList Descriptions; // item descriptions, in printed order
};

TInvoicePrintout makeInvoicePrintout(const TInvoiceOptions &options = {});
