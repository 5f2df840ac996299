#pragma once

#include "platform/base/error.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A formula that does not parse. The message is always "Error in Expression.".
class ECalcSyntaxError : public EZyrError
{
public:
    ECalcSyntaxError();
};

// A formula that parsed but could not be evaluated with the given values.
// The cube turns every one of these into the value 0.
class ECalcEvalError : public EZyrError
{
public:
    enum class Kind {
        DivisionByZero,
        InvalidOperation, // a function outside its domain, 0/0
        Overflow,
        UnknownVariable, // a name that is neither a function nor a variable
    };
    ECalcEvalError(Kind kind, QString message);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Arithmetic formula over named real variables: parsed once when Formula is
// assigned, evaluated many times with new variable values.
//
// The formula is read lower-cased (ASCII letters only). Numbers use the
// decimal separator of QLocale(); a "-" directly before a digit at the start
// or after "(" is part of the number, so -2^2 is 4 while -x^2 is -(x^2).
// Function names take precedence over variable names.
class TCalcExpress
{
public:
    TCalcExpress();

    // Lower-cased text of the last assignment, also when it was rejected.
    const QString &Formula() const { return m_formula; }
    // Parses the text; throws ECalcSyntaxError when it does not parse, and
    // then holds no formula until the next accepted assignment.
    void SetFormula(const QString &text);

    const QStringList &Variables() const { return m_variables; }
    // Replaces the names and parses the current formula again against them.
    void SetVariables(const QStringList &names);

    // True when the last assignment parsed.
    bool IsValid() const { return m_valid; }
    // True when the accepted formula reads the variable at this position.
    bool ReferencesVariable(int index) const;

    // values[i] is the value of Variables()[i]. Throws ECalcEvalError on a
    // floating-point failure; ECalcSyntaxError when no formula was accepted.
    long double Evaluate(const long double *values, qsizetype count) const;
    long double Evaluate(const std::vector<long double> &values) const
    {
        return Evaluate(values.data(), qsizetype(values.size()));
    }

    enum class OpCode : std::uint8_t {
        Number,
        Variable,
        Add,
        Subtract,
        Multiply,
        Divide,
        Power,
        Negate,
        // Functions of one argument.
        Cos,
        Sin,
        Tg,
        Ctg,
        Abs,
        Sgn,
        Sqrt,
        Ln,
        Exp,
        ArcSin,
        ArcCos,
        ArcTg,
        ArcCtg,
        Sh,
        Ch,
        Th,
        Cth,
        Heaviside,
    };

    // One step of the compiled formula, in postfix order.
    struct Op {
        OpCode code;
        int variable = -1; // Variable: position in Variables(), -1 when unknown
        long double number = 0; // Number: the literal's value
        QString name; // Variable: the name as written, for messages
    };

private:
    friend class TCalcParser;

    QString m_formula;
    QStringList m_variables;
    std::vector<Op> m_program;
    int m_stackDepth = 0;
    bool m_valid = false;
};
