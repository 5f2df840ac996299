#include "tool/prtarguments.h"

#include "platform/base/error.h"

using namespace Qt::StringLiterals;

TPrtArguments parsePrtArguments(const QStringList &arguments, bool allowPage, bool allowOutput)
{
    TPrtArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        bool hasValue = false;
        if (option.startsWith(u"--"_s) && option.contains(u'=')) {
            value = option.section(u'=', 1);
            option = option.section(u'=', 0, 0);
            hasValue = true;
        }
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
            if (!ok || parsed.page < 1)
                throw EUsageError(u"--page needs a page number from 1 on, not '%1'"_s.arg(number));
        } else if (allowOutput && (option == u"-o"_s || option == u"--output"_s)) {
            parsed.outputName = takeValue();
            if (parsed.outputName.isEmpty())
                throw EUsageError(u"-o needs a file name"_s);
        } else if (option.startsWith(u'-') && option.size() > 1) {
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
