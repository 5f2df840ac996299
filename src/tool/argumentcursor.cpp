/*
 * Splits command-line arguments into options, their values and operands. next() steps through the
 * list and cuts "--name=value" in two; value() hands out the inline part or moves the cursor one
 * further. readFileAndOutput() drives such a cursor until one file and one output are collected.
 */
#include "tool/argumentcursor.h"

#include "platform/base/error.h"

using namespace Qt::StringLiterals;

// Only a reference to the list is kept, so the list must outlive the cursor.
TArgumentCursor::TArgumentCursor(const QStringList &arguments)
    : m_arguments(arguments)
{
}

bool TArgumentCursor::next()
{
    if (++m_index >= m_arguments.size())
        return false;
    m_option = m_arguments.at(m_index);
    m_hasValue = m_option.startsWith(u"--"_s) && m_option.contains(u'=');
    if (m_hasValue) {
        // "--name=a=b" splits at the first "=": the value is "a=b".
        m_value = m_option.section(u'=', 1);
        m_option = m_option.section(u'=', 0, 0);
    }
    return true;
}

QString TArgumentCursor::value(const QString &what)
{
    if (m_hasValue)
        return m_value;
    if (m_index + 1 >= m_arguments.size())
        throw EUsageError(u"%1 needs %2"_s.arg(m_option, what));
    // The argument is consumed whatever it looks like: "-o -x" gives "-x".
    return m_arguments.at(++m_index);
}

TFileAndOutput readFileAndOutput(const QStringList &arguments, const QString &noun, const QString &outputs)
{
    TFileAndOutput result;
    TArgumentCursor cursor(arguments);
    while (cursor.next()) {
        const QString &a = cursor.option();
        if (a == u"-o" || a == u"--output") {
            if (!result.output.isEmpty())
                throw EUsageError(u"only one output file"_s);
            result.output = cursor.value(u"a file name"_s);
        } else if (cursor.isOption()) {
            throw EUsageError(u"unknown option %1"_s.arg(cursor.argument()));
        } else if (result.file.isEmpty()) {
            result.file = a;
        } else {
            throw EUsageError(u"expected one %1"_s.arg(noun));
        }
    }
    if (result.file.isEmpty())
        throw EUsageError(u"expected a %1"_s.arg(noun));
    if (result.output.isEmpty())
        throw EUsageError(u"expected -o %1"_s.arg(outputs));
    return result;
}
