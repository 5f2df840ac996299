/*
 * Checks how TCalcExpress parses and evaluates formulas, and which errors it raises at which
 * stage. Most tests are tables of formulas with an expected outcome, and runCase takes each
 * through a new calculator: variables first, then the formula, then evaluation. Tests that need
 * several calls on one calculator, another locale or generated formulas drive the class directly.
 * Formulas with a decimal comma depend on the process-wide default locale, which one test asserts
 * and another switches for its own duration.
 */
#include "cube/calcexpress.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Syntax is expected from SetFormula; the other failures must pass parsing and appear only in
// Evaluate.
enum class Outcome { Value, Syntax, DivZero, Invalid, Overflow, Unknown };

struct Case {
    const char *formula;
    Outcome outcome;
    long double value = 0; // when outcome is Value
    // Variables a, b, x, h_ with these values unless the case says otherwise.
};

const QStringList kNames = { u"a"_s, u"b"_s, u"x"_s, u"h_"_s };
// Matched to kNames by position. b and x are both 2, which lets a/(b-x) divide by zero, and there
// is no y, so y+1 names an unknown variable.
const std::vector<long double> kValues = { 1, 2, 2, 5 };

void runCase(const Case &c)
{
    SCOPED_TRACE(c.formula);
    TCalcExpress calc;
    calc.SetVariables(kNames);
    const QString formula = QString::fromUtf8(c.formula);
    if (c.outcome == Outcome::Syntax) {
        try {
            calc.SetFormula(formula);
            // FAIL records the failure and returns from runCase, so the checks below run only
            // after the expected exception.
            FAIL() << "accepted";
        } catch (const ECalcSyntaxError &e) {
            EXPECT_EQ(e.message(), u"Error in Expression."_s);
        }
        EXPECT_FALSE(calc.IsValid());
        // A rejected formula leaves the calculator unusable: evaluating it raises the syntax error
        // again instead of computing an earlier or default formula.
        EXPECT_THROW(calc.Evaluate(kValues), ECalcSyntaxError);
        return;
    }
    // On an unexpected exception this leaves only runCase, so the calling loop goes on with its
    // next formula.
    ASSERT_NO_THROW(calc.SetFormula(formula));
    if (c.outcome == Outcome::Value) {
        const long double got = calc.Evaluate(kValues);
        // The tolerance is 1e-12 for expected values up to 1 in size and relative above that: an
        // expected 1000 allows a difference of 1e-9.
        EXPECT_NEAR(double(got), double(c.value), 1e-12 * std::max(1.0, std::fabs(double(c.value))));
        return;
    }
    try {
        calc.Evaluate(kValues);
        FAIL() << "evaluated";
    } catch (const ECalcEvalError &e) {
        // Value and Syntax have returned by now, so the last arm stands for Unknown. An outcome
        // added to the enum needs its own arm, or it would be checked as UnknownVariable.
        const auto expected = c.outcome == Outcome::DivZero ? ECalcEvalError::Kind::DivisionByZero
            : c.outcome == Outcome::Invalid                 ? ECalcEvalError::Kind::InvalidOperation
            : c.outcome == Outcome::Overflow                ? ECalcEvalError::Kind::Overflow
                                                            : ECalcEvalError::Kind::UnknownVariable;
        EXPECT_EQ(int(e.kind()), int(expected)) << e.what();
        EXPECT_FALSE(e.message().isEmpty());
    }
}

} // namespace

TEST(CalcExpress, OperatorsAndPrecedence)
{
    // Left association gives 2^3^2 = 8^2 = 64, where right association would give 512. A negative
    // exponent needs brackets: 2^-1 is refused, 2^(-1) is 0.5.
    const std::vector<Case> cases = {
        { "2+3*4", Outcome::Value, 14 },
        { "(2+3)*4", Outcome::Value, 20 },
        { "2^3^2", Outcome::Value, 64 }, // left-associative
        { "10-4-3", Outcome::Value, 3 },
        { "24/4/3", Outcome::Value, 2 },
        { "2*3^2", Outcome::Value, 18 },
        { "  7  ", Outcome::Value, 7 },
        { "((((1))))", Outcome::Value, 1 },
        { "a+b*x", Outcome::Value, 5 },
        { "A+B", Outcome::Value, 3 }, // lower-cased before reading
        { "h_*2", Outcome::Value, 10 }, // not the function h
        { "x^x", Outcome::Value, 4 },
        { "2^(3)", Outcome::Value, 8 },
        { "4^0,5", Outcome::Value, 2 }, // non-integer exponent through ln
        { "2^-1", Outcome::Syntax },
        { "2^(-1)", Outcome::Value, 0.5 },
        { "0^0", Outcome::Value, 1 },
        { "0^3", Outcome::Value, 0 },
        { "(-2)^3", Outcome::Value, -8 },
        { "(-8)^(-1)", Outcome::Value, -0.125 },
    };
    for (const Case &c : cases)
        runCase(c);
}

TEST(CalcExpress, SignsAndNegativeLiterals)
{
    // A minus directly before a number at the start belongs to the literal, so -2^2 is (-2)^2 = 4,
    // while -x^2 is -(2^2) = -4. After an operand it subtracts, as in 2-3. The leading sign covers
    // just the first term: -x*3+1 is -(2*3)+1 = -5. Directly after another operator a sign is
    // refused, with "-+" at the start as the exception.
    const std::vector<Case> cases = {
        { "-(2+3)", Outcome::Value, -5 },
        { "-2*3", Outcome::Value, -6 },
        { "-2^2", Outcome::Value, 4 }, // -2 is one literal
        { "-x^2", Outcome::Value, -4 }, // the sign negates the term
        { "- 2^2", Outcome::Value, -4 }, // a blank breaks the literal
        { "+5", Outcome::Value, 5 },
        { "-+5", Outcome::Value, -5 },
        { "-+x", Outcome::Value, -2 },
        { "+-5", Outcome::Syntax },
        { "--5", Outcome::Syntax },
        { "2*-3", Outcome::Syntax },
        { "2*(-3)", Outcome::Value, -6 },
        { "2+-3", Outcome::Syntax },
        { "2-3", Outcome::Value, -1 },
        { "(1)-2", Outcome::Value, -1 },
        { "-x*3+1", Outcome::Value, -5 },
        { "sin(-0)", Outcome::Value, 0 },
        { "abs(-x)", Outcome::Value, 2 },
    };
    for (const Case &c : cases)
        runCase(c);
}

TEST(CalcExpress, NumbersInTheGreekLocale)
{
    // Stops the test under another locale, where the comma formulas below would fail for a reason
    // unrelated to the parser.
    ASSERT_EQ(QLocale().decimalPoint(), u","_s);
    // A literal too small for the type reads as zero, but one too large is no syntax error: 1e5000
    // parses and reports the overflow on evaluation.
    const std::vector<Case> cases = {
        { "1,5", Outcome::Value, 1.5 },
        { "1,5*2", Outcome::Value, 3 },
        { "1e3", Outcome::Value, 1000 },
        { "1E3", Outcome::Value, 1000 },
        { "2,5e-1", Outcome::Value, 0.25 },
        { "1e+2", Outcome::Value, 100 },
        { "1e-5000", Outcome::Value, 0 },
        { "1.5", Outcome::Syntax }, // "." is no token here
        { "1,", Outcome::Syntax },
        { "1,e2", Outcome::Syntax },
        { "1e", Outcome::Syntax },
        { "1e+", Outcome::Syntax },
        { "2e", Outcome::Syntax },
        { "1e5000", Outcome::Overflow },
    };
    for (const Case &c : cases)
        runCase(c);
}

TEST(CalcExpress, NumbersFollowTheDefaultLocale)
{
    // A default-constructed QLocale holds the current default, which is put back at the end
    // because setDefault affects the whole process and so the tests that follow.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    TCalcExpress calc;
    calc.SetFormula(u"1.5*2"_s);
    EXPECT_EQ(double(calc.Evaluate({})), 3.0);
    EXPECT_THROW(calc.SetFormula(u"1,5"_s), ECalcSyntaxError);
    QLocale::setDefault(saved);
}

TEST(CalcExpress, Functions)
{
    const long double pi = 3.14159265358979323846L;
    // Several functions have two spellings, such as tg-style th beside tanh-style names, and a
    // blank may stand before the bracket. In th(20000) the exponential itself exceeds even an
    // 80-bit long double, so a plain quotient of exponentials would not give 1. The comma in
    // heaviside(-0,1) is the decimal sign, not an argument separator.
    const std::vector<Case> cases = {
        { "SIN(0)", Outcome::Value, 0 },
        { "cos(0)", Outcome::Value, 1 },
        { "tg(1)", Outcome::Value, std::tan(1.0L) },
        { "ctg(1)", Outcome::Value, 1 / std::tan(1.0L) },
        { "sgn(-4)", Outcome::Value, -1 },
        { "sgn(0)", Outcome::Value, 0 },
        { "sign(3)", Outcome::Value, 1 },
        { "h(0)", Outcome::Value, 1 },
        { "heaviside(-0,1)", Outcome::Value, 0 },
        { "sqrt(16)", Outcome::Value, 4 },
        { "ln(exp(2))", Outcome::Value, 2 },
        { "arcsin(1)", Outcome::Value, pi / 2 },
        { "arccos(1)", Outcome::Value, 0 },
        { "arctg(1)", Outcome::Value, pi / 4 },
        { "arctan(1)", Outcome::Value, pi / 4 },
        { "arcctg(0)", Outcome::Value, pi / 2 },
        { "sh(1)", Outcome::Value, (std::exp(1.0L) - std::exp(-1.0L)) / 2 },
        { "sinh(1)", Outcome::Value, std::sinh(1.0L) },
        { "ch(1)", Outcome::Value, (std::exp(1.0L) + std::exp(-1.0L)) / 2 },
        { "th(1)", Outcome::Value, std::tanh(1.0L) },
        { "cth(1)", Outcome::Value, 1 / std::tanh(1.0L) },
        { "coth(2)", Outcome::Value, 1 / std::tanh(2.0L) },
        { "th(20000)", Outcome::Value, 1 },
        { "sin (0)", Outcome::Value, 0 },
        { "sin", Outcome::Syntax }, // a function needs "("
        { "h+1", Outcome::Syntax }, // h is the function, not a variable
        { "sin 0", Outcome::Syntax },
        { "x^sin(1)", Outcome::Syntax },
    };
    for (const Case &c : cases)
        runCase(c);
}

TEST(CalcExpress, SyntaxErrors)
{
    // In "(1))+(2" the opening and closing brackets are equal in number, so counting them is not
    // enough; their order matters too. There is no implied multiplication, as 2x shows, and a
    // bracketed exponent may be a number, as in 2^(3), but not a sum.
    const std::vector<Case> cases = {
        { "", Outcome::Syntax },
        { "   ", Outcome::Syntax },
        { "(2+3", Outcome::Syntax },
        { "2+3)", Outcome::Syntax },
        { "(1))+(2", Outcome::Syntax },
        { "()", Outcome::Syntax },
        { "2+", Outcome::Syntax },
        { "2 3", Outcome::Syntax },
        { "2x", Outcome::Syntax },
        { "2^(1+2)", Outcome::Syntax },
        { "x^(y", Outcome::Syntax },
        { "2**3", Outcome::Syntax },
        { "2#3", Outcome::Syntax }, // no token
        { "2\t+3", Outcome::Syntax }, // only the blank separates
        { "αβ+1", Outcome::Syntax }, // Greek letters are no identifier
        { "a b", Outcome::Syntax },
        { "sin()", Outcome::Syntax },
    };
    for (const Case &c : cases)
        runCase(c);
}

// Brackets and function calls nest up to 256 levels; deeper formulas are
// refused as syntax errors instead of exhausting the stack.
TEST(CalcExpress, NestingIsLimitedTo256Levels)
{
    // The opening text must hold exactly one bracket for the result to balance: two levels of
    // "sin(" give sin(sin(x)).
    const auto nested = [](int levels, const char *open) {
        return QString::fromLatin1(open).repeated(levels) + u"x"_s + u")"_s.repeated(levels);
    };
    struct Nesting {
        QString formula;
        bool accepted;
    };
    // The limit applies to depth, not to the total: 128 levels plus 256 levels side by side are
    // accepted, because the first group has closed. Brackets and calls share one count, so 128 of
    // each make 256 and pass, while 128 and 129 make 257 and fail.
    const Nesting cases[] = {
        { nested(256, "("), true },
        { nested(256, "sin("), true },
        { nested(128, "(") + u"+"_s + nested(256, "abs("), true },
        { nested(128, "abs(") + u"+"_s + nested(128, "(1+"), true },
        { nested(257, "("), false },
        { nested(257, "sqrt("), false },
        { u"("_s.repeated(128) + u"abs("_s.repeated(128) + u"x"_s + u")"_s.repeated(256), true },
        { u"("_s.repeated(128) + u"abs("_s.repeated(129) + u"x"_s + u")"_s.repeated(257), false },
        { nested(32700, "("), false }, // 65 KB: crashed the program before
        { nested(200000, "sin("), false },
        { u"("_s.repeated(100000), false },
    };
    for (const Nesting &c : cases) {
        // Shortened because the longest formula here has 1,000,001 characters.
        SCOPED_TRACE(c.formula.left(40).toStdString());
        TCalcExpress calc;
        calc.SetVariables({ u"x"_s });
        if (c.accepted) {
            ASSERT_NO_THROW(calc.SetFormula(c.formula));
            EXPECT_TRUE(calc.IsValid());
            EXPECT_NO_THROW(calc.Evaluate({ 0.5L }));
        } else {
            EXPECT_THROW(calc.SetFormula(c.formula), ECalcSyntaxError);
            EXPECT_FALSE(calc.IsValid());
        }
    }
}

TEST(CalcExpress, EvaluationErrors)
{
    // A pole counts as division by zero, as in ln(0) and 0^(-1), whereas an argument outside the
    // domain is an invalid operation, as in ln(-1). 0/0 belongs to the second kind. The last entry
    // fails earlier, since a function name without a bracket does not parse.
    const std::vector<Case> cases = {
        { "1/0", Outcome::DivZero },
        { "a/(b-x)", Outcome::DivZero },
        { "0/0", Outcome::Invalid },
        { "ctg(0)", Outcome::DivZero },
        { "cth(0)", Outcome::DivZero },
        { "ln(0)", Outcome::DivZero },
        { "ln(-1)", Outcome::Invalid },
        { "sqrt(-1)", Outcome::Invalid },
        { "arcsin(2)", Outcome::Invalid },
        { "arccos(-1,5)", Outcome::Invalid },
        { "exp(100000)", Outcome::Overflow },
        { "10^5000", Outcome::Overflow },
        { "0^(-1)", Outcome::DivZero },
        { "(-8)^0,5", Outcome::Invalid },
        { "y+1", Outcome::Unknown },
        { "ln*2", Outcome::Syntax },
    };
    for (const Case &c : cases)
        runCase(c);
}

TEST(CalcExpress, FormulaReadsBackLowerCasedEvenWhenRejected)
{
    TCalcExpress calc;
    // A new calculator already holds the valid formula 0 and needs no variables.
    EXPECT_EQ(calc.Formula(), u"0"_s);
    EXPECT_TRUE(calc.IsValid());
    EXPECT_EQ(double(calc.Evaluate({})), 0.0);

    calc.SetFormula(u"SIN(X)"_s);
    EXPECT_EQ(calc.Formula(), u"sin(x)"_s);
    EXPECT_THROW(calc.SetFormula(u"ABC+(Ά"_s), ECalcSyntaxError);
    // The rejected text has replaced sin(x); the last good formula is not kept.
    EXPECT_EQ(calc.Formula(), u"abc+(Ά"_s); // non-ASCII letters keep their case
    EXPECT_FALSE(calc.IsValid());
}

TEST(CalcExpress, VariablesResolveWhenAssigned)
{
    TCalcExpress calc;
    calc.SetFormula(u"Sales/Qty"_s);
    // Unknown at parse time: an evaluation error, not a syntax error.
    EXPECT_THROW(calc.Evaluate({ 10, 4 }), ECalcEvalError);

    calc.SetVariables({ u"QTY"_s, u"SALES"_s });
    // Values follow the order of SetVariables, so qty is 4 and sales is 10, giving 10/4.
    EXPECT_EQ(double(calc.Evaluate({ 4, 10 })), 2.5);

    // Reassigning the variables re-resolves the same formula.
    calc.SetVariables({ u"sales"_s, u"qty"_s });
    // Names and values have both swapped places; a binding left from the earlier order would give
    // 4/10 = 0.4.
    EXPECT_EQ(double(calc.Evaluate({ 10, 4 })), 2.5);

    // Too few values for a known variable fails instead of reading past the end.
    EXPECT_THROW(calc.Evaluate({ 10 }), ECalcEvalError);

    // A rejected formula makes SetVariables throw too.
    calc.SetFormula(u"1"_s);
    EXPECT_THROW(calc.SetFormula(u"(1"_s), ECalcSyntaxError);
    EXPECT_THROW(calc.SetVariables({ u"a"_s }), ECalcSyntaxError);
    // The new names are stored even though the call threw.
    EXPECT_EQ(calc.Variables(), QStringList { u"a"_s });
}

TEST(CalcExpress, EvaluatesManyTimesWithNewValues)
{
    TCalcExpress calc;
    calc.SetVariables({ u"a"_s, u"b"_s });
    // Parsed once and evaluated eleven times, so a value left over from one round would show in
    // the next.
    calc.SetFormula(u"a*a-b"_s);
    for (int i = -5; i <= 5; ++i)
        EXPECT_EQ(double(calc.Evaluate({ (long double)i, 1 })), double(i * i - 1));
    // Deep nesting uses more than the small stack.
    QString deep = u"1"_s;
    // Each round wraps the text in another a+(...), 60 levels in all and well under the nesting
    // limit. With a = 2 the result is 60*2+1 = 121.
    for (int i = 0; i < 60; ++i)
        deep = u"a+(%1)"_s.arg(deep);
    calc.SetFormula(deep);
    EXPECT_EQ(double(calc.Evaluate({ 2, 0 })), 121.0);
}
