/*
 * Turns the arguments of the print-file commands into one TPrtArguments value, or throws
 * EUsageError at the first argument it can't accept. A loop over TArgumentCursor sorts options
 * from the file name, and the checks for a missing file or output wait until the loop has ended,
 * so arguments may come in either order.
 */
#include "tool/prtarguments.h"

#include "platform/base/error.h"
#include "tool/argumentcursor.h"

using namespace Qt::StringLiterals;

TPrtArguments parsePrtArguments(const QStringList &arguments, bool allowPage, bool allowOutput)
{
    TPrtArguments parsed;
    TArgumentCursor cursor(arguments);
    while (cursor.next()) {
        const QString &option = cursor.option();
        if (option == u"--codepage"_s) {
            const QString page = cursor.value();
            if (page == u"437"_s)
                parsed.codePage = TPrintCodePage::cp437;
            else if (page == u"928"_s)
                parsed.codePage = TPrintCodePage::cp928;
            else
                throw EUsageError(u"unknown code page '%1' (437 or 928)"_s.arg(page));
        } else if (allowPage && option == u"--page"_s) {
            // With allowPage false this test fails and --page ends up as an unknown option.
            const QString number = cursor.value();
            bool ok = false;
            parsed.page = number.toInt(&ok);
            // Zero parses as a number but is refused too, since page 0 means that --page was not
            // given.
            if (!ok || parsed.page < 1)
                throw EUsageError(u"--page needs a page number from 1 on, not '%1'"_s.arg(number));
        } else if (allowOutput && (option == u"-o"_s || option == u"--output"_s)) {
            parsed.outputName = cursor.value();
            if (parsed.outputName.isEmpty())
                throw EUsageError(u"-o needs a file name"_s);
        } else if (cursor.isOption()) {
            throw EUsageError(u"unknown option '%1'"_s.arg(cursor.argument()));
        } else if (parsed.fileName.isEmpty()) {
            parsed.fileName = option;
        } else {
            throw EUsageError(u"expected one print file, got '%1' and '%2'"_s.arg(parsed.fileName, option));
        }
    }
    if (parsed.fileName.isEmpty())
        throw EUsageError(u"expected a print file"_s);
    if (allowOutput && parsed.outputName.isEmpty())
        throw EUsageError(u"expected -o OUT.pdf"_s);
    return parsed;
}
