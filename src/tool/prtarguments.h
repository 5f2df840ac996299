#pragma once

#include "printview/model/printline.h"

#include <QString>
#include <QStringList>

// The arguments of zyr-tool prt-text and prt-pdf, read by one parser:
// FILE.prt, --codepage 437|928, and --page N or -o OUT where the command
// takes it.
struct TPrtArguments {
    QString fileName;
    QString outputName; // -o, only where allowed
    TPrintCodePage codePage = TPrintCodePage::cp437;
    int page = 0; // --page, 0 when not given
};

// Throws EUsageError for anything the command does not take, and for a
// missing -o where it takes one.
TPrtArguments parsePrtArguments(const QStringList &arguments, bool allowPage, bool allowOutput);
