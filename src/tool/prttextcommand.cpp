/*
 * Writes the text of a print file to out, line by line, through LineText and the chosen code page.
 * The shared parser is called with pages allowed and output refused, so -o is a usage error here.
 * Without a page number the range covers the whole file; with one, run steps the file forward to
 * that page and narrows the range to its lines.
 */
#include "tool/prttextcommand.h"

#include "platform/base/error.h"
#include "printview/model/printfile.h"
#include "tool/prtarguments.h"

using namespace Qt::StringLiterals;

QString TPrtTextCommand::name() const
{
    return u"prt-text"_s;
}

QString TPrtTextCommand::summary() const
{
    return u"print the text of a print file (.prt) in UTF-8, page by page"_s;
}

QString TPrtTextCommand::usage() const
{
    return u"usage: zyr-tool prt-text FILE.prt [--codepage 437|928] [--page N]\n"
           "\n"
           "Prints the text of a character-mode print file in UTF-8, one output line\n"
           "per line of the file, with the printer's control bytes and sequences\n"
           "dropped as the viewer drops them, and a line holding only a form feed\n"
           "between pages. --codepage 437 (the default) reads the Greek OEM code page\n"
           "737, 928 reads ISO 8859-7. With --page N only page N is printed, counted\n"
           "as the viewer's next-page button reaches it.\n"_s;
}

int TPrtTextCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    const TPrtArguments args = parsePrtArguments(arguments, true, false);
    TPrintFile file;
    file.LoadPrintFile(args.fileName);

    qsizetype first = 0;
    qsizetype end = file.LineCount();
    if (args.page > 0) {
        // Pages are reached one NextPage at a time; a call that leaves PageNo unchanged shows
        // there are no more, and the wanted page is reported as missing.
        while (file.PageNo() < args.page) {
            const int before = file.PageNo();
            file.NextPage();
            if (file.PageNo() == before)
                throw EZyrError(u"%1: there is no page %2 (the last page is %3)"_s.arg(args.fileName)
                                    .arg(args.page)
                                    .arg(before));
        }
        first = file.PageStart();
        // The end index is exclusive, like LineCount above.
        end = file.PageEnd(first);
    }
    for (qsizetype i = first; i < end; ++i) {
        if (i > first && file.IsPageStart(i))
            out << u"\f\n"_s;
        out << LineText(file.Line(i), args.codePage) << u'\n';
    }
    return 0;
}
