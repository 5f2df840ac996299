/*
 * Compiles a formula into postfix steps and runs them on a small stack of long doubles.
 * SetFormula() lower-cases the text, lets TCalcParser emit the steps, and works out how deep the
 * stack gets; Evaluate() then replays them without parsing again, so "2+3*x" runs as 2, 3, x,
 * multiply, add. Variables are bound to positions while parsing, so SetVariables() has to parse
 * again. Unknown names and literals that are too large pass the parser and fail in Evaluate(),
 * whereas wrong syntax throws from SetFormula().
 */
#include "cube/calcexpress.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

ECalcSyntaxError::ECalcSyntaxError()
    : EZyrError(u"Error in Expression."_s)
{
}

ECalcEvalError::ECalcEvalError(Kind kind, QString message)
    : EZyrError(std::move(message))
    , m_kind(kind)
{
}

namespace {

using OpCode = TCalcExpress::OpCode;

// Maps a spelling to its operation. Names must be lower case, as they are compared with words from
// the lower-cased formula.
struct FunctionName {
    const char *name;
    OpCode code;
};

// Several spellings may share one code. A name added here can no longer be used as a variable,
// since the parser then demands "(" after it.
constexpr FunctionName functionNames[] = {
    { "cos", OpCode::Cos },
    { "sin", OpCode::Sin },
    { "tg", OpCode::Tg },
    { "ctg", OpCode::Ctg },
    { "abs", OpCode::Abs },
    { "sgn", OpCode::Sgn },
    { "sign", OpCode::Sgn },
    { "sqrt", OpCode::Sqrt },
    { "ln", OpCode::Ln },
    { "exp", OpCode::Exp },
    { "arcsin", OpCode::ArcSin },
    { "arccos", OpCode::ArcCos },
    { "arctg", OpCode::ArcTg },
    { "arctan", OpCode::ArcTg },
    { "arcctg", OpCode::ArcCtg },
    { "sh", OpCode::Sh },
    { "sinh", OpCode::Sh },
    { "ch", OpCode::Ch },
    { "cosh", OpCode::Ch },
    { "th", OpCode::Th },
    { "tanh", OpCode::Th },
    { "cth", OpCode::Cth },
    { "coth", OpCode::Cth },
    { "heaviside", OpCode::Heaviside },
    { "h", OpCode::Heaviside },
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isIdentStart(QChar c)
{
    // Capitals need no test because the text is lower-cased beforehand. Letters outside ASCII
    // start no token and make the formula fail.
    return (c >= u'a' && c <= u'z') || c == u'_';
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || isDigit(c);
}

QString asciiLower(const QString &text)
{
    QString lower = text;
    for (QChar &c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lower;
}

} // namespace

// Recursive descent over the lower-cased formula with one token of
// look-ahead. Emits postfix code instead of a tree: the evaluator then walks
// a flat vector with a small stack.
class TCalcParser
{
public:
    TCalcParser(const QString &text, const QStringList &variables)
        : m_text(text)
        , m_variables(variables)
        , m_decimal(QLocale().decimalPoint())
    {
    }

    // Throws ECalcSyntaxError on any error.
    std::vector<TCalcExpress::Op> parse()
    {
        // Stops at the end of the text or at an unmatched ")". The depth shows which: "(1" leaves
        // 1 and "1)" leaves -1, and both are rejected.
        expression();
        if (m_depth != 0)
            fail();
        // Moves the steps out, so a parser object serves for one formula.
        return std::move(m_program);
    }

private:
    // Brackets and function calls nest at most this deep: each level costs
    // three frames of recursion, and a formula of tens of thousands of
    // brackets would otherwise overflow the stack.
    static constexpr int kMaxNesting = 256;

    enum class Tok { Start, End, LParen, RParen, Plus, Minus, Star, Slash, Caret, Number, Identifier };

    [[noreturn]] static void fail() { throw ECalcSyntaxError(); }

    void next()
    {
        // Kept because the meaning of "-" and "+" depends on the token before them.
        m_prev = m_cur;
        // Only the plain space is skipped; a tab or a line break is a character of no token and
        // fails.
        while (m_pos < m_text.size() && m_text.at(m_pos) == u' ')
            ++m_pos;
        if (m_pos >= m_text.size()) {
            m_cur = Tok::End;
            return;
        }
        const QChar c = m_text.at(m_pos);
        switch (c.unicode()) {
        case u'(':
            m_cur = Tok::LParen;
            ++m_pos;
            return;
        case u')':
            m_cur = Tok::RParen;
            ++m_pos;
            return;
        case u'+':
            m_cur = Tok::Plus;
            ++m_pos;
            return;
        case u'*':
            m_cur = Tok::Star;
            ++m_pos;
            return;
        case u'/':
            m_cur = Tok::Slash;
            ++m_pos;
            return;
        case u'^':
            m_cur = Tok::Caret;
            ++m_pos;
            return;
        case u'-':
            // A minus glued to a digit at the start or after "(" is part of
            // the literal: -2^2 is (-2)^2.
            if ((m_prev == Tok::Start || m_prev == Tok::LParen) && m_pos + 1 < m_text.size()
                && isDigit(m_text.at(m_pos + 1))) {
                readNumber();
                return;
            }
            m_cur = Tok::Minus;
            ++m_pos;
            return;
        default:
            break;
        }
        if (isDigit(c)) {
            readNumber();
        } else if (isIdentStart(c)) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && isIdentChar(m_text.at(m_pos)))
                ++m_pos;
            m_word = m_text.mid(start, m_pos - start);
            m_cur = Tok::Identifier;
        } else {
            // A character that belongs to no token.
            fail();
        }
    }

    void readDigits(QString &out)
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isDigit(m_text.at(m_pos)))
            out += m_text.at(m_pos++);
        if (m_pos == start)
            fail(); // "Wrong number.": a separator or "e" without digits
    }

    void readNumber()
    {
        QString literal; // in C syntax, for from_chars
        if (m_text.at(m_pos) == u'-') {
            literal += u'-';
            ++m_pos;
        }
        // Digits are required before the separator, so ".5" is rejected, and readDigits() demands
        // them after it too.
        readDigits(literal);
        // The separator comes from the locale and may be longer than one character; the literal
        // gets "." because from_chars ignores the locale.
        if (!m_decimal.isEmpty() && QStringView(m_text).mid(m_pos).startsWith(m_decimal)) {
            m_pos += m_decimal.size();
            literal += u'.';
            readDigits(literal);
        }
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'e') {
            ++m_pos;
            literal += u'e';
            if (m_pos < m_text.size() && (m_text.at(m_pos) == u'+' || m_text.at(m_pos) == u'-'))
                literal += m_text.at(m_pos++);
            readDigits(literal);
        }
        const QByteArray bytes = literal.toLatin1();
        long double value = 0;
        const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
        // from_chars leaves the value untouched in this case, so it is chosen here: "1e-99999"
        // becomes 0 and "1e99999" infinity, which checked() reports as an overflow during
        // evaluation.
        if (result.ec == std::errc::result_out_of_range) {
            // Too small reads as 0; too large fails when evaluated, as an
            // overflow of the literal.
            const bool tiny = bytes.contains("e-");
            value = tiny ? 0.0L : (bytes.startsWith('-') ? -HUGE_VALL : HUGE_VALL);
        }
        m_number = value;
        m_cur = Tok::Number;
    }

    void put(OpCode code)
    {
        TCalcExpress::Op op;
        op.code = code;
        m_program.push_back(std::move(op));
    }

    // The current token is a number or an identifier naming a variable.
    void emitLeaf()
    {
        TCalcExpress::Op op;
        if (m_cur == Tok::Number) {
            op.code = OpCode::Number;
            op.number = m_number;
        } else {
            op.code = OpCode::Variable;
            op.name = m_word;
            // An unknown name still parses and keeps -1, and Evaluate() throws on reaching it.
            // With duplicate names the first one wins. The comparison ignores case since the names
            // are stored as the caller wrote them.
            op.variable = -1;
            for (qsizetype i = 0; i < m_variables.size(); ++i) {
                if (m_variables.at(i).compare(m_word, Qt::CaseInsensitive) == 0) {
                    op.variable = int(i);
                    break;
                }
            }
        }
        m_program.push_back(std::move(op));
    }

    const FunctionName *function() const
    {
        // Compares the whole word, so "sinx" is a variable name and not the start of a call.
        if (m_cur != Tok::Identifier)
            return nullptr;
        for (const FunctionName &f : functionNames)
            if (m_word == QLatin1String(f.name))
                return &f;
        return nullptr;
    }

    bool isVariable() const { return m_cur == Tok::Identifier && !function(); }

    void expression()
    {
        // Each operator is emitted after its right-hand term, which makes equal ranks group from
        // the left: "5-2-1" becomes 5, 2, subtract, 1, subtract, giving 2.
        term();
        for (;;) {
            if (m_cur == Tok::End)
                return;
            // Closes the level opened by open(). The ")" stays the current token, and factor()
            // steps over it.
            if (m_cur == Tok::RParen) {
                --m_depth;
                return;
            }
            if (m_cur != Tok::Plus && m_cur != Tok::Minus)
                fail();
            const OpCode op = m_cur == Tok::Plus ? OpCode::Add : OpCode::Subtract;
            term();
            put(op);
        }
    }

    void term()
    {
        // Reads the first token of the term, so that m_prev is whatever stood before it: the
        // start, "(", or an operator of expression().
        next();
        bool negate = false;
        // A sign only opens the formula or a parenthesis: "-", "+" or "-+".
        if (m_prev == Tok::Start || m_prev == Tok::LParen) {
            if (m_cur == Tok::Minus) {
                negate = true;
                next();
            }
            if (m_cur == Tok::Plus)
                next();
        }
        factor();
        while (m_cur == Tok::Star || m_cur == Tok::Slash) {
            const OpCode op = m_cur == Tok::Star ? OpCode::Multiply : OpCode::Divide;
            // The current token is still the operator here, so factor() has to step past it first;
            // for the first factor term() has already done so.
            factor(/*advance=*/true);
            put(op);
        }
        // Emitted after the whole product, so "-x^2*y" is -(x^2*y). A space matters too: "-2^2" is
        // 4, but "- 2^2" is -4, because the sign is then not part of the literal.
        if (negate)
            put(OpCode::Negate);
    }

    void factor(bool advance = false)
    {
        if (advance)
            next();
        if (m_cur == Tok::LParen) {
            open();
            expression();
        } else if (m_cur == Tok::Number || isVariable()) {
            emitLeaf();
        } else if (const FunctionName *f = function()) {
            // f points into the static table, so it stays valid while next() replaces m_word.
            next();
            if (m_cur != Tok::LParen)
                fail();
            open();
            expression();
            put(f->code);
        } else {
            fail();
        }
        // Moves past the number, the name or the closing bracket, so on return the current token
        // is the first one after the factor.
        next();
        // Powers group from the left: "2^3^2" is (2^3)^2 = 64, not 2^9.
        while (m_cur == Tok::Caret) {
            exponent();
            put(OpCode::Power);
            next();
        }
    }

    void open()
    {
        // Counts plain brackets and calls alike. The count must be balanced by the ")" branch of
        // expression().
        if (++m_depth > kMaxNesting)
            fail();
    }

    // Only a number or a variable may follow "^", bare or in parentheses.
    void exponent()
    {
        // Takes its own parentheses without open(), so they do not touch m_depth. "2^(-2)" works
        // because the minus after "(" joins the literal; "2^-2" is rejected. The last token is
        // left current for factor().
        next();
        if (m_cur == Tok::Number || isVariable()) {
            emitLeaf();
            return;
        }
        if (m_cur != Tok::LParen)
            fail();
        next();
        if (m_cur != Tok::Number && !isVariable())
            fail();
        emitLeaf();
        next();
        if (m_cur != Tok::RParen)
            fail();
    }

    // Both references are to members of the TCalcExpress being set, so the parser must not outlive
    // that call.
    const QString &m_text;
    const QStringList &m_variables;
    const QString m_decimal;
    qsizetype m_pos = 0;
    Tok m_prev = Tok::Start;
    Tok m_cur = Tok::Start;
    QString m_word;
    long double m_number = 0;
    int m_depth = 0;
    std::vector<TCalcExpress::Op> m_program;
};

TCalcExpress::TCalcExpress()
{
    // Makes a new object valid from the start, with the value 0.
    SetFormula(u"0"_s);
}

void TCalcExpress::SetFormula(const QString &text)
{
    // The old formula is dropped before parsing, so if the parser throws, the object stays invalid
    // and keeps just the new text.
    m_program.clear();
    m_stackDepth = 0;
    m_valid = false;
    m_formula = asciiLower(text);

    TCalcParser parser(m_formula, m_variables);
    m_program = parser.parse();

    // Simulates the stack: a leaf pushes one value, a two-operand step takes one away, and the
    // rest replace the top. "1+2*3" needs 3 places. The range test relies on Add to Power standing
    // together in OpCode.
    int depth = 0;
    for (const Op &op : m_program) {
        if (op.code == OpCode::Number || op.code == OpCode::Variable)
            m_stackDepth = std::max(m_stackDepth, ++depth);
        else if (op.code >= OpCode::Add && op.code <= OpCode::Power)
            --depth;
    }
    m_valid = true;
}

bool TCalcExpress::ReferencesVariable(int index) const
{
    for (const Op &op : m_program)
        if (op.code == OpCode::Variable && op.variable == index)
            return true;
    return false;
}

void TCalcExpress::SetVariables(const QStringList &names)
{
    // The names stay replaced even if the formula then fails to parse again and SetFormula()
    // throws.
    m_variables = names;
    SetFormula(m_formula);
}

namespace {

[[noreturn]] void evalFail(ECalcEvalError::Kind kind)
{
    switch (kind) {
    case ECalcEvalError::Kind::DivisionByZero:
        throw ECalcEvalError(kind, u"Floating point division by zero."_s);
    case ECalcEvalError::Kind::InvalidOperation:
        throw ECalcEvalError(kind, u"Invalid floating point operation."_s);
    case ECalcEvalError::Kind::Overflow:
        throw ECalcEvalError(kind, u"Floating point overflow."_s);
    case ECalcEvalError::Kind::UnknownVariable:
        break;
    }
    // Placed after the switch so that the function throws for any kind. Evaluate() throws its own
    // message for an unknown variable, with the name in it.
    throw ECalcEvalError(kind, u"Unknown variable."_s);
}

// Every intermediate result must be a finite number.
long double checked(long double value)
{
    if (std::isnan(value))
        evalFail(ECalcEvalError::Kind::InvalidOperation);
    if (std::isinf(value))
        evalFail(ECalcEvalError::Kind::Overflow);
    return value;
}

long double divide(long double a, long double b)
{
    // Tested before dividing, so an infinity found by checked() means the quotient was too large
    // and not that the divisor was zero.
    if (b == 0)
        evalFail(a == 0 ? ECalcEvalError::Kind::InvalidOperation : ECalcEvalError::Kind::DivisionByZero);
    return checked(a / b);
}

long double power(long double x, long double y)
{
    // Comes before the test for x == 0, so 0^0 is 1.
    if (y == 0)
        return 1;
    if (x == 0 && y > 0)
        return 0;
    // Whole exponents take this path, which also lets a negative base work: (-2)^3 is -8, while
    // the logarithm below would reject it. The bound keeps the loop to 31 rounds at most.
    if (std::floor(y) == y && std::fabs(y) <= 2147483647.0L) {
        // Repeated multiplication, by squaring; the reciprocal for y < 0.
        unsigned long long n = static_cast<unsigned long long>(std::fabs(y));
        long double base = x;
        long double result = 1;
        // For 3^5, n = 5 sets result to 3, n = 2 only squares, and n = 1 multiplies by 81 to give
        // 243.
        while (n) {
            if (n & 1)
                result = checked(result * base);
            n >>= 1;
            // The last square would go unused, yet it could overflow and fail a power whose result
            // is finite.
            if (n)
                base = checked(base * base);
        }
        // 2^-2 is 1/4 = 0.25, and 0 to a negative whole power fails in divide() as a division by
        // zero.
        return y < 0 ? divide(1, result) : result;
    }
    if (x == 0)
        evalFail(ECalcEvalError::Kind::DivisionByZero); // ln 0
    if (x < 0)
        evalFail(ECalcEvalError::Kind::InvalidOperation); // ln of a negative
    return checked(std::exp(y * std::log(x)));
}

long double apply(OpCode code, long double x)
{
    switch (code) {
    case OpCode::Negate:
        return -x;
    case OpCode::Cos:
        return checked(std::cos(x));
    case OpCode::Sin:
        return checked(std::sin(x));
    case OpCode::Tg:
        return checked(std::tan(x));
    case OpCode::Ctg:
        // Goes through divide() so that ctg(0) fails as a division by zero; Cth does the same.
        return divide(1, checked(std::tan(x)));
    case OpCode::Abs:
        return std::fabs(x);
    case OpCode::Sgn:
        return x < 0 ? -1 : (x > 0 ? 1 : 0);
    case OpCode::Sqrt:
        if (x < 0)
            evalFail(ECalcEvalError::Kind::InvalidOperation);
        return std::sqrt(x);
    case OpCode::Ln:
        if (x == 0)
            evalFail(ECalcEvalError::Kind::DivisionByZero);
        if (x < 0)
            evalFail(ECalcEvalError::Kind::InvalidOperation);
        return std::log(x);
    case OpCode::Exp:
        return checked(std::exp(x));
    case OpCode::ArcSin:
        if (x < -1 || x > 1)
            evalFail(ECalcEvalError::Kind::InvalidOperation);
        return std::asin(x);
    case OpCode::ArcCos:
        if (x < -1 || x > 1)
            evalFail(ECalcEvalError::Kind::InvalidOperation);
        return std::acos(x);
    case OpCode::ArcTg:
        return std::atan(x);
    case OpCode::ArcCtg:
        // Gives values between 0 and pi without a jump at 0: arcctg(-1) is 3/4 pi, where the
        // arctangent of 1/x would be negative.
        return std::numbers::pi_v<long double> / 2 - std::atan(x);
    case OpCode::Sh:
        return checked(std::sinh(x));
    case OpCode::Ch:
        return checked(std::cosh(x));
    // tanh directly: the quotient of exponentials overflows for large |x|
    // although the value is plainly ±1.
    case OpCode::Th:
        return std::tanh(x);
    case OpCode::Cth:
        return divide(1, std::tanh(x));
    case OpCode::Heaviside:
        // The step is 1 at zero itself.
        return x >= 0 ? 1 : 0;
    default:
        break;
    }
    return checked(x);
}

} // namespace

long double TCalcExpress::Evaluate(const long double *values, qsizetype count) const
{
    if (!m_valid)
        throw ECalcSyntaxError();

    // Formulas that need up to 32 places avoid an allocation per evaluation; deeper ones use the
    // vector. Neither is bounds-checked below, so m_stackDepth must be right for m_program.
    long double small[32];
    std::vector<long double> large;
    long double *stack = small;
    if (m_stackDepth > 32) {
        large.resize(size_t(m_stackDepth));
        stack = large.data();
    }
    int top = 0;
    for (const Op &op : m_program) {
        switch (op.code) {
        case OpCode::Number:
            // An oversized literal was stored as infinity, and this is where it fails.
            stack[top++] = checked(op.number);
            break;
        case OpCode::Variable:
            // Covers both a name unknown to the parser and a caller that passes fewer values than
            // there are variables.
            if (op.variable < 0 || op.variable >= count)
                throw ECalcEvalError(ECalcEvalError::Kind::UnknownVariable,
                    u"Unknown variable '%1' in expression."_s.arg(op.name));
            stack[top++] = values[op.variable];
            break;
        case OpCode::Add:
            // After the decrement the right operand is at top and the left one below it, where the
            // result goes. The parser emits both operands before their operator, so two values are
            // there.
            --top;
            stack[top - 1] = checked(stack[top - 1] + stack[top]);
            break;
        case OpCode::Subtract:
            --top;
            stack[top - 1] = checked(stack[top - 1] - stack[top]);
            break;
        case OpCode::Multiply:
            --top;
            stack[top - 1] = checked(stack[top - 1] * stack[top]);
            break;
        case OpCode::Divide:
            --top;
            stack[top - 1] = divide(stack[top - 1], stack[top]);
            break;
        case OpCode::Power:
            --top;
            stack[top - 1] = power(stack[top - 1], stack[top]);
            break;
        default:
            // Steps with one operand replace the top value and leave the stack height alone.
            stack[top - 1] = apply(op.code, stack[top - 1]);
            break;
        }
    }
    // Also catches a formula that is a lone variable, whose value was pushed without a check.
    return checked(stack[0]);
}
