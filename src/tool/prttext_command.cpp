/*
 * Reads the command's arguments, loads the print file and writes its decoded lines to out, either
 * for the whole file or for one page. The parser fills TPrtArguments, and run turns its page
 * number into a half-open range of line indexes that a single loop prints. Bad arguments leave as
 * EUsageError, while a page beyond the last one leaves as EZyrError.
 */
#include "tool/prttext_command.h"

#include "platform/base/error.h"
#include "printview/model/printfile.h"

using namespace Qt::StringLiterals;

TPrtArguments parsePrtArguments(const QStringList &arguments, bool allowPage, bool allowOutput)
{
    TPrtArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        bool hasValue = false;
        // Splits only at the first equals sign: "--output=a=b.pdf" gives the option "--output" and
        // the value "a=b.pdf". The short form is not split, so "-o=x.pdf" is an unknown option.
        if (option.startsWith(u"--"_s) && option.contains(u'=')) {
            value = option.section(u'=', 1);
            option = option.section(u'=', 0, 0);
            hasValue = true;
        }
        // Gives the value after the equals sign, or else takes the next argument. It captures i by
        // reference, so advancing it here keeps the loop from reading the value again as an option
        // or file name. A following argument is taken even if it starts with a dash.
        auto takeValue = [&]() {
            if (hasValue)
                return value;
            if (i + 1 >= arguments.size())
                throw EUsageError(u"%1 needs a value"_s.arg(option));
            return arguments[++i];
        };
        if (option == u"--codepage"_s) {
            const QString page = takeValue();
            if (page == u"437"_s)
                parsed.codePage = TPrintCodePage::cp437;
            else if (page == u"928"_s)
                parsed.codePage = TPrintCodePage::cp928;
            else
                throw EUsageError(u"unknown code page '%1' (437 or 928)"_s.arg(page));
        } else if (allowPage && option == u"--page"_s) {
            const QString number = takeValue();
            bool ok = false;
            parsed.page = number.toInt(&ok);
            // Text that is no number clears ok, and 0 or a negative number fails the second test;
            // 0 has to stay free to mean "not given".
            if (!ok || parsed.page < 1)
                throw EUsageError(u"--page needs a page number from 1 on, not '%1'"_s.arg(number));
        } else if (allowOutput && (option == u"-o"_s || option == u"--output"_s)) {
            parsed.outputName = takeValue();
            // An empty value can come from "--output=" and is refused here, before the later test
            // would report -o as missing.
            if (parsed.outputName.isEmpty())
                throw EUsageError(u"-o needs a file name"_s);
        } else if (option.startsWith(u'-') && option.size() > 1) {
            // Quotes the argument as typed, with its "=value" part, which option has lost by now.
            throw EUsageError(u"unknown option '%1'"_s.arg(arguments[i]));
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
        while (file.PageNo() < args.page) {
            const int before = file.PageNo();
            file.NextPage();
            // An unchanged page number means the last page is reached. Without this test a request
            // for page 5 of 3 would loop for ever; instead the error names 3 as the last page.
            if (file.PageNo() == before)
                throw EZyrError(u"%1: there is no page %2 (the last page is %3)"_s.arg(args.fileName)
                                    .arg(args.page)
                                    .arg(before));
        }
        first = file.PageStart();
        end = file.PageEnd(first);
    }
    for (qsizetype i = first; i < end; ++i) {
        // The first printed line gets no form feed before it, even though it starts a page, so the
        // separators stand only between pages.
        if (i > first && file.IsPageStart(i))
            out << u"\f\n"_s;
        out << LineText(file.Line(i), args.codePage) << u'\n';
    }
    return 0;
}
