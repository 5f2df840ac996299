#pragma once

#include <QString>
#include <QStringList>

// Walks a command's arguments the way every command reads them: an option
// is "-o" or "--name", and "--name=value" carries its value; value() takes
// that, or else the next argument. Anything else is an operand.
class TArgumentCursor
{
public:
    explicit TArgumentCursor(const QStringList &arguments);

    // Moves to the next argument; false past the last.
    bool next();
    // The argument, without its "=value".
    const QString &option() const { return m_option; }
    // The argument as given.
    const QString &argument() const { return m_arguments.at(m_index); }
    bool isOption() const { return m_option.startsWith(u'-') && m_option.size() > 1; }
    bool hasInlineValue() const { return m_hasValue; }
    // The option's value; EUsageError "OPTION needs WHAT" when there is none.
    QString value(const QString &what = QStringLiteral("a value"));

private:
    const QStringList &m_arguments;
    qsizetype m_index = -1;
    QString m_option;
    QString m_value;
    bool m_hasValue = false;
};

// The arguments of a command that reads one FILE and writes "-o OUT", both
// required: "expected a NOUN", "expected one NOUN", "expected -o OUTPUTS"
// (OUTPUTS such as "OUT.pdf or -o OUT.rps") otherwise.
struct TFileAndOutput {
    QString file;
    QString output;
};
TFileAndOutput readFileAndOutput(const QStringList &arguments, const QString &noun, const QString &outputs);
