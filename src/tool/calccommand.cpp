/*
 * Evaluates one formula from the command line and prints the result. The first argument is the
 * formula and the rest are assignments, which are parsed into parallel lists of names and values
 * before the evaluator is set up. A bad assignment is a usage error, while a finite result too
 * large for a double is an evaluation error.
 */
#include "tool/calccommand.h"

#include "cube/calcexpress.h"
#include "platform/base/error.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A value in the locale's form or with "." as the decimal point.
bool parseValue(const QString &text, long double *value)
{
    for (QLocale locale : { QLocale(), QLocale::c() }) {
        // Without this a locale that groups with "." would read "1.500" as 1500; refusing it lets
        // the second pass read 1.5.
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double v = locale.toDouble(text.trimmed(), &ok);
        if (ok) {
            *value = v;
            return true;
        }
    }
    return false;
}

} // namespace

QString TCalcCommand::name() const
{
    return u"calc"_s;
}

QString TCalcCommand::summary() const
{
    return u"evaluate a formula of calculated summaries"_s;
}

QString TCalcCommand::usage() const
{
    return u"usage: zyr-tool calc FORMULA [NAME=VALUE ...]\n"
           "\n"
           "Evaluates FORMULA as a calculated summary's Expression is evaluated, with\n"
           "the variables NAME set to VALUE, and prints the value. Numbers in FORMULA\n"
           "use the locale's decimal separator; a VALUE may use it or \".\".\n"
           "Exit code 1 when the formula does not parse (\"Error in Expression.\") or\n"
           "its evaluation fails.\n"_s;
}

int TCalcCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    if (arguments.isEmpty())
        throw EUsageError(u"expected a formula"_s);
    QStringList names;
    std::vector<long double> values;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &assignment = arguments[i];
        const qsizetype eq = assignment.indexOf(u'=');
        long double value = 0;
        // indexOf gives -1 without "=" and 0 for an empty name; both are refused.
        if (eq <= 0 || !parseValue(assignment.mid(eq + 1), &value))
            throw EUsageError(u"expected NAME=VALUE with a number, not '%1'"_s.arg(assignment));
        names << assignment.left(eq);
        // values[i] belongs to names[i], so both lists grow together.
        values.push_back(value);
    }
    TCalcExpress calc;
    calc.SetVariables(names);
    calc.SetFormula(arguments.first());
    const long double value = calc.Evaluate(values);
    // The evaluation runs in extended precision, where 1e308*10 is finite;
    // a value a double cannot hold is no result (a build stores 0 for it).
    const double result = double(value);
    // An infinite or NaN value fails the first test and is printed as it is; only a finite one,
    // such as 1e309, that becomes infinite in the cast is an error.
    if (std::isfinite(value) && !std::isfinite(result)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6Lg", value);
        throw EZyrError(
            u"Floating point overflow: the result %1 does not fit a double"_s.arg(QString::fromLatin1(text)));
    }
    out << QString::number(result, 'g', QLocale::FloatingPointShortest) << '\n';
    return 0;
}
