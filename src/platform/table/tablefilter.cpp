/*
 * Turns the text of a row filter into a tree of conditions and tests table rows against it. The
 * lexer cuts the whole text into tokens, and the parser builds the tree from them by recursive
 * descent, one method for each level of precedence. bind then looks up the columns, converts the
 * literals to the column's kind and picks a mode for each condition, so that matches has little
 * left to decide for a row. The order is parse, bind, matches, with a new bind when the table or
 * the options change. Errors in the text, in field names and in literals are raised as EZyrError
 * before a row is tested.
 */
#include "platform/table/tablefilter.h"

#include "platform/base/error.h"
#include "platform/table/tablevalues.h"

#include <cmath>

using namespace tablevalues;

namespace {

// The default kind is End, so a token that the lexer leaves untouched marks the end of the text.
// Brackets and commas carry no text; their kind says it all.
struct Token {
    enum Kind { End, LParen, RParen, Comma, Op, TextLit, NumberLit, Name, Word };
    Kind kind = End;
    QString text; // operator, literal text, name, or keyword in upper case
    double number = 0;
    int position = 0;
};

// position counts from 0, as the lexer does; the message counts from 1.
[[noreturn]] void filterError(const QString &filter, int position, const QString &problem)
{
    throw EZyrError(
        QStringLiteral("Invalid filter \"%1\": %2 at position %3").arg(filter, problem).arg(position + 1));
}

// Splits the text into tokens in one pass. It keeps a reference to the text, which must outlive
// it.
class Lexer
{
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    {
    }

    // The list ends with an End token placed just past the text, even when the text is blank. The
    // parser relies on that token to look ahead without checking bounds.
    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        while (true) {
            while (i < n && m_text[i].isSpace())
                ++i;
            Token t;
            t.position = int(i);
            if (i >= n) {
                tokens.push_back(t);
                return tokens;
            }
            const QChar c = m_text[i];
            if (c == u'(') {
                t.kind = Token::LParen, ++i;
            } else if (c == u')') {
                t.kind = Token::RParen, ++i;
            } else if (c == u',') {
                t.kind = Token::Comma, ++i;
            } else if (c == u'=') {
                t.kind = Token::Op, t.text = QStringLiteral("="), ++i;
            } else if (c == u'<' || c == u'>' || c == u'!') {
                QString op(c);
                ++i;
                // Joins "<=", ">=", "!=" and "<>" when nothing stands between the two characters.
                // "< =" gives two operators, which the parser then refuses.
                if (i < n && (m_text[i] == u'=' || (c == u'<' && m_text[i] == u'>'))) {
                    op += m_text[i];
                    ++i;
                }
                if (op == u"!")
                    filterError(m_text, t.position, QStringLiteral("unexpected '!'"));
                // One spelling for inequality from here on, so that opOf need not know the other.
                if (op == u"!=")
                    op = QStringLiteral("<>");
                t.kind = Token::Op, t.text = op;
            } else if (c == u'\'') {
                t.kind = Token::TextLit;
                ++i;
                while (true) {
                    if (i >= n)
                        filterError(m_text, t.position, QStringLiteral("unterminated text literal"));
                    // A doubled quote stands for one quote inside the literal: 'it''s' gives it's.
                    // A quote followed by anything else ends it. An unterminated literal is
                    // reported at its opening quote, since t.position was set there.
                    if (m_text[i] == u'\'') {
                        if (i + 1 < n && m_text[i + 1] == u'\'') {
                            t.text += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    t.text += m_text[i++];
                }
            } else if (c == u'[' || c == u'"') {
                // The name runs to the first closing character, with no way to escape it. Blanks,
                // operators and keywords may stand inside, so [Order No] and [Like] both reach a
                // column.
                const QChar close = c == u'[' ? QChar(u']') : QChar(u'"');
                t.kind = Token::Name;
                ++i;
                while (i < n && m_text[i] != close)
                    t.text += m_text[i++];
                if (i >= n)
                    filterError(m_text, t.position, QStringLiteral("unterminated field name"));
                ++i;
                if (t.text.trimmed().isEmpty())
                    filterError(m_text, t.position, QStringLiteral("empty field name"));
            } else if (c.isDigit()
                || ((c == u'-' || c == u'.') && i + 1 < n
                    && (m_text[i + 1].isDigit() || m_text[i + 1] == u'.'))) {
                // There is no arithmetic in a filter, so a minus sign belongs to the number after
                // it: "a = -5" gives a name, an operator and the number -5.
                const qsizetype start = i;
                if (c == u'-')
                    ++i;
                while (i < n && (m_text[i].isDigit() || m_text[i] == u'.'))
                    ++i;
                // The exponent is taken when at least one digit follows it, after an optional
                // sign. In "2e" the "e" stays behind and is refused by the letter check below,
                // with its own position.
                if (i < n && (m_text[i] == u'e' || m_text[i] == u'E')) {
                    qsizetype j = i + 1;
                    if (j < n && (m_text[j] == u'+' || m_text[j] == u'-'))
                        ++j;
                    if (j < n && m_text[j].isDigit()) {
                        i = j;
                        while (i < n && m_text[i].isDigit())
                            ++i;
                    }
                }
                t.kind = Token::NumberLit;
                t.text = m_text.mid(start, i - start);
                bool ok = false;
                // The scan above lets through any run of digits and points; the conversion refuses
                // forms such as "1.2.3". The C locale keeps the point as the decimal sign whatever
                // the user's settings are.
                t.number = QLocale::c().toDouble(t.text, &ok);
                if (!ok)
                    filterError(m_text, t.position, QStringLiteral("malformed number '%1'").arg(t.text));
                // Without this check "12abc" would become a number followed by a name, and the
                // error would speak of something the user did not write.
                if (i < n && (m_text[i].isLetter() || m_text[i] == u'_'))
                    filterError(m_text, int(i), QStringLiteral("unexpected '%1'").arg(m_text[i]));
            } else if (c.isLetter() || c == u'_') {
                const qsizetype start = i;
                while (i < n && (m_text[i].isLetterOrNumber() || m_text[i] == u'_'))
                    ++i;
                const QString word = m_text.mid(start, i - start);
                static const QStringList keywords
                    = { QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                          QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("NULL"),
                          QStringLiteral("IN"), QStringLiteral("TRUE"), QStringLiteral("FALSE") };
                // Keywords count in any mix of cases, while a name keeps its spelling for the
                // column look-up.
                const QString upper = word.toUpper();
                if (keywords.contains(upper)) {
                    t.kind = Token::Word;
                    t.text = upper;
                } else {
                    t.kind = Token::Name;
                    t.text = word;
                }
            } else {
                filterError(m_text, t.position, QStringLiteral("unexpected '%1'").arg(c));
            }
            tokens.push_back(t);
        }
    }

private:
    const QString &m_text;
};

// Builds the tree by recursive descent over the tokens. OR binds loosest, then AND, then NOT, then
// a single condition: "a=1 OR b=2 AND c=3" becomes Or(a=1, And(b=2, c=3)). The lexer runs in the
// constructor, so its errors come before any parsing. The text is held by reference for the error
// messages.
class Parser
{
public:
    explicit Parser(const QString &text)
        : m_text(text)
        , m_tokens(Lexer(text).run())
    {
    }

    std::shared_ptr<TFilterNode> run()
    {
        auto node = parseOr(0);
        // A complete condition may be followed by leftovers, as in "a=1 b=2"; they are an error
        // rather than ignored.
        if (peek().kind != Token::End)
            unexpected();
        return node;
    }

private:
    // Deep nesting is an error rather than a stack overflow.
    static constexpr int maxDepth = 200;

    const Token &peek() const { return m_tokens[m_pos]; }
    // The End token must not be taken: callers look at the kind first, so that m_pos stays inside
    // the list.
    Token take() { return m_tokens[m_pos++]; }
    bool isWord(const char *word) const
    {
        return peek().kind == Token::Word && peek().text == QLatin1String(word);
    }

    [[noreturn]] void unexpected() const
    {
        const Token &t = peek();
        if (t.kind == Token::End)
            filterError(m_text, t.position, QStringLiteral("unexpected end of filter"));
        // Shows the token as the user wrote it: brackets and commas carry no text of their own,
        // and a text literal has lost its quotes.
        QString shown = t.text;
        if (t.kind == Token::LParen)
            shown = QStringLiteral("(");
        else if (t.kind == Token::RParen)
            shown = QStringLiteral(")");
        else if (t.kind == Token::Comma)
            shown = QStringLiteral(",");
        else if (t.kind == Token::TextLit)
            shown = u'\'' + t.text + u'\'';
        filterError(m_text, t.position, QStringLiteral("unexpected '%1'").arg(shown));
    }

    // The depth grows by 4 for each pair of parentheses, once in each of the four parse methods,
    // and by 1 for each NOT. So 49 nested pairs pass, the innermost condition being at 4 * 49 + 3
    // = 199, and the 50th pair fails. Long chains of AND or OR are loops and add no depth. The
    // limit also bounds the recursion of bind and matches over the finished tree.
    void checkDepth(int depth) const
    {
        if (depth > maxDepth)
            filterError(m_text, peek().position, QStringLiteral("nested too deeply"));
    }

    // A single operand is returned as it is, without an Or node around it. A chain becomes one
    // node with all its operands side by side, in the order written, which is also the order
    // matches tries them in.
    std::shared_ptr<TFilterNode> parseOr(int depth)
    {
        checkDepth(depth);
        auto first = parseAnd(depth + 1);
        if (!isWord("OR"))
            return first;
        auto node = std::make_shared<TFilterNode>();
        node->kind = TFilterNode::Or;
        node->children.push_back(first);
        while (isWord("OR")) {
            take();
            node->children.push_back(parseAnd(depth + 1));
        }
        return node;
    }

    std::shared_ptr<TFilterNode> parseAnd(int depth)
    {
        checkDepth(depth);
        auto first = parseNot(depth + 1);
        if (!isWord("AND"))
            return first;
        auto node = std::make_shared<TFilterNode>();
        node->kind = TFilterNode::And;
        node->children.push_back(first);
        while (isWord("AND")) {
            take();
            node->children.push_back(parseNot(depth + 1));
        }
        return node;
    }

    // NOT takes the next NOT or a single condition, so "NOT a=1 AND b=2" is And(Not(a=1), b=2).
    std::shared_ptr<TFilterNode> parseNot(int depth)
    {
        checkDepth(depth);
        if (isWord("NOT")) {
            take();
            auto node = std::make_shared<TFilterNode>();
            node->kind = TFilterNode::Not;
            node->children.push_back(parseNot(depth + 1));
            return node;
        }
        return parsePredicate(depth + 1);
    }

    // Reads one field or literal. The token is taken after the switch, so that unexpected() still
    // sees the offending one. A number keeps its written text beside its value, because bind
    // compares that text when the column holds texts.
    TFilterOperand parseOperand()
    {
        const Token t = peek();
        TFilterOperand o;
        o.position = t.position;
        switch (t.kind) {
        case Token::Name:
            o.kind = TFilterOperand::Field;
            o.text = t.text.trimmed();
            break;
        case Token::TextLit:
            o.kind = TFilterOperand::Text;
            o.text = t.text;
            break;
        case Token::NumberLit:
            o.kind = TFilterOperand::Number;
            o.text = t.text;
            o.number = t.number;
            break;
        case Token::Word:
            if (t.text == u"NULL") {
                o.kind = TFilterOperand::Null;
            } else if (t.text == u"TRUE" || t.text == u"FALSE") {
                o.kind = TFilterOperand::Boolean;
                o.boolean = t.text == u"TRUE";
                o.text = t.text;
            } else {
                unexpected();
            }
            break;
        default:
            unexpected();
        }
        take();
        return o;
    }

    // The lexer makes six operator texts, so what falls through to the end is ">=".
    static TFilterNode::Op opOf(const QString &text)
    {
        if (text == u"=")
            return TFilterNode::Eq;
        if (text == u"<>")
            return TFilterNode::Ne;
        if (text == u"<")
            return TFilterNode::Lt;
        if (text == u">")
            return TFilterNode::Gt;
        if (text == u"<=")
            return TFilterNode::Le;
        return TFilterNode::Ge;
    }

    // The operator for swapped sides, not the opposite condition: "5 < a" becomes "a > 5", not "a
    // >= 5". Equality and inequality read the same both ways.
    static TFilterNode::Op mirrored(TFilterNode::Op op)
    {
        switch (op) {
        case TFilterNode::Lt:
            return TFilterNode::Gt;
        case TFilterNode::Gt:
            return TFilterNode::Lt;
        case TFilterNode::Le:
            return TFilterNode::Ge;
        case TFilterNode::Ge:
            return TFilterNode::Le;
        default:
            return op;
        }
    }

    // Takes the operands by value, since it may swap them. bind counts on the result: when the
    // left side is no field, the right side is none either, and the comparison can be decided at
    // once.
    static std::shared_ptr<TFilterNode> comparison(
        TFilterOperand left, TFilterNode::Op op, TFilterOperand right)
    {
        auto node = std::make_shared<TFilterNode>();
        node->kind = TFilterNode::Compare;
        // Keep the column on the left where there is one.
        if (left.kind != TFilterOperand::Field && right.kind == TFilterOperand::Field) {
            std::swap(left, right);
            op = mirrored(op);
        }
        node->op = op;
        node->left = left;
        node->right = right;
        return node;
    }

    std::shared_ptr<TFilterNode> parsePredicate(int depth)
    {
        checkDepth(depth);
        // Parentheses group conditions, not operands: "(a) = 1" fails, because a whole condition
        // is expected inside.
        if (peek().kind == Token::LParen) {
            take();
            auto inner = parseOr(depth + 1);
            if (peek().kind != Token::RParen) {
                if (peek().kind == Token::End)
                    filterError(m_text, peek().position, QStringLiteral("missing ')'"));
                unexpected();
            }
            take();
            return inner;
        }
        const TFilterOperand left = parseOperand();
        const Token t = peek();
        if (t.kind == Token::Op) {
            take();
            return comparison(left, opOf(t.text), parseOperand());
        }
        // After an operand NOT may stand before LIKE or IN alone; "a NOT = 1" is refused here.
        bool negate = false;
        if (isWord("NOT")) {
            take();
            negate = true;
            if (!isWord("LIKE") && !isWord("IN"))
                unexpected();
        }
        if (isWord("LIKE")) {
            take();
            auto node = std::make_shared<TFilterNode>();
            node->kind = TFilterNode::Like;
            node->negate = negate;
            node->left = left;
            // The pattern may be a literal or a field. NULL is refused here, as no text could be
            // compared with it.
            node->right = parseOperand();
            if (node->right.kind == TFilterOperand::Null)
                filterError(m_text, node->right.position, QStringLiteral("LIKE needs a pattern"));
            return node;
        }
        if (isWord("IN")) {
            take();
            if (peek().kind != Token::LParen)
                unexpected();
            take();
            // IN is rewritten as equalities joined by OR: "a IN (1, 2)" becomes Or(a=1, a=2). Each
            // entry thus follows the rules of "=", so NULL in the list is a null test and a text
            // ending in "*" may match by its beginning. An empty list fails in parseOperand, which
            // meets the closing bracket.
            auto any = std::make_shared<TFilterNode>();
            any->kind = TFilterNode::Or;
            while (true) {
                any->children.push_back(comparison(left, TFilterNode::Eq, parseOperand()));
                if (peek().kind == Token::Comma) {
                    take();
                    continue;
                }
                if (peek().kind == Token::RParen) {
                    take();
                    break;
                }
                if (peek().kind == Token::End)
                    filterError(m_text, peek().position, QStringLiteral("missing ')'"));
                unexpected();
            }
            if (!negate)
                return any;
            // The negation wraps the whole list, since the negate flag is read for LIKE and IS
            // NULL and not for an Or node.
            auto node = std::make_shared<TFilterNode>();
            node->kind = TFilterNode::Not;
            node->children.push_back(any);
            return node;
        }
        if (isWord("IS")) {
            take();
            auto node = std::make_shared<TFilterNode>();
            node->kind = TFilterNode::IsNull;
            node->left = left;
            // The flag is set here and NULL must still follow, so both "IS NULL" and "IS NOT NULL"
            // pass through the check below.
            if (isWord("NOT")) {
                take();
                node->negate = true;
            }
            if (!isWord("NULL"))
                unexpected();
            take();
            return node;
        }
        if (left.kind == TFilterOperand::Boolean) {
            // A bare TRUE or FALSE stands for itself.
            auto node = std::make_shared<TFilterNode>();
            node->kind = TFilterNode::Constant;
            node->constant = left.boolean;
            return node;
        }
        // An operand alone is no condition. t is still the token after it, since nothing has been
        // taken since.
        if (t.kind == Token::End)
            filterError(m_text, t.position, QStringLiteral("condition expected after '%1'").arg(left.text));
        unexpected();
    }

    const QString &m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

// c is the sign of a three-way comparison, negative when the left value is the smaller. Every
// ordering in this code is brought to that form, so the operators are interpreted in one place.
bool opHolds(TFilterNode::Op op, int c)
{
    switch (op) {
    case TFilterNode::Eq:
        return c == 0;
    case TFilterNode::Ne:
        return c != 0;
    case TFilterNode::Lt:
        return c < 0;
    case TFilterNode::Gt:
        return c > 0;
    case TFilterNode::Le:
        return c <= 0;
    case TFilterNode::Ge:
        return c >= 0;
    }
    return false;
}

// Compares rather than subtracts, as the difference of two far apart integers could overflow.
template <typename T> int cmp(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// % any run, _ one character; iterative with one backtrack point, so no
// pattern can make it slower than length(value) * length(pattern).
bool wildcardMatch(QStringView value, QStringView pattern)
{
    qsizetype v = 0, p = 0, starP = -1, starV = 0;
    while (v < value.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == value[v])) {
            ++v, ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starV = v;
        } else if (starP >= 0) {
            // Lets the last % swallow one more character and tries the rest of the pattern again
            // from there. With "abcb" and "%b", the "b" at index 1 matches but leaves "cb" over;
            // the retries move on to index 2 and then 3, where value and pattern end together.
            p = starP + 1;
            v = ++starV;
        } else {
            return false;
        }
    }
    // The value is used up, so what remains of the pattern may be nothing but %, each standing for
    // no characters. An empty value thus matches "%" but not "_".
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

// Booleans count as numbers, so a boolean column can be compared with an integer one.
bool isNumericKind(TColumnKind k)
{
    return k == TColumnKind::Integer || k == TColumnKind::Real || k == TColumnKind::Boolean;
}

} // namespace

// A blank text gives a null pointer, not a node that holds for every row, so callers must test for
// it. The tree copies the strings it needs and does not depend on text afterwards, but it must be
// bound before rows are tested.
std::shared_ptr<TFilterNode> TFilterNode::parse(const QString &text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    return Parser(text).run();
}

// Prepares the tree for one table: children first, then the columns, the literals and the mode of
// this node. It may be called again, and replaces what the last call set. Column positions are
// stored, so a change of the table's columns calls for a new bind.
void TFilterNode::bind(const TMemTable &table, TFilterOptions options)
{
    m_cs = options.testFlag(foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    m_partial = !options.testFlag(foNoPartialCompare);
    // The results are filed under the dictionary codes of one column and depend on the options, so
    // neither a new table nor new options may reuse them.
    m_codeCache.clear();
    for (auto &child : children)
        child->bind(table, options);

    auto bindField = [&](TFilterOperand &o) {
        if (o.kind != TFilterOperand::Field)
            return;
        o.column = table.fieldIndex(o.text);
        if (o.column < 0)
            throw EZyrError(QStringLiteral("Field '%1' not found").arg(o.text));
    };
    bindField(left);
    bindField(right);

    // A number gives the text as written, so on a text column "a = 1.0" looks for "1.0" and not
    // for "1".
    auto literalText = [](const TFilterOperand &o) {
        return o.kind == TFilterOperand::Boolean ? booleanText(o.boolean) : o.text;
    };

    switch (kind) {
    // These have no mode: matches decides them by their kind.
    case Or:
    case And:
    case Not:
    case Constant:
        return;
    case IsNull:
        if (left.kind == TFilterOperand::Field) {
            m_mode = negate ? FieldNotNull : FieldIsNull;
        } else {
            m_mode = Fixed;
            // Equal to negate means false: "NULL IS NULL" holds, "NULL IS NOT NULL" does not, and
            // "'a' IS NOT NULL" does.
            m_fixed = (left.kind == TFilterOperand::Null) != negate;
        }
        return;
    case Like:
        m_text = right.kind == TFilterOperand::Field ? QString() : literalText(right);
        // The pattern is folded once here, and likeText folds just the value. Both sides must be
        // folded the same way.
        if (m_cs == Qt::CaseInsensitive)
            m_text = m_text.toCaseFolded();
        if (right.kind == TFilterOperand::Field) {
            m_mode = FieldField;
        } else if (left.kind == TFilterOperand::Field) {
            // A text column has a dictionary, so results can be kept for each distinct text. Other
            // kinds are turned into text row by row.
            m_mode = table.column(left.column).kind() == TColumnKind::String ? TextCodes : TextRows;
        } else {
            m_mode = Fixed;
            const QString value = left.kind == TFilterOperand::Null ? QString() : literalText(left);
            // likeText reads m_cs and m_text, which are therefore set above. A null on the left
            // holds for neither LIKE nor NOT LIKE.
            m_fixed = left.kind != TFilterOperand::Null && (likeText(value) != negate);
        }
        return;
    case Compare:
        break;
    }

    // Comparisons.
    if (left.kind == TFilterOperand::Field && right.kind == TFilterOperand::Field) {
        m_mode = FieldField;
        return;
    }
    if (left.kind != TFilterOperand::Field) {
        // Two literals: decided now.
        m_mode = Fixed;
        if (left.kind == TFilterOperand::Null || right.kind == TFilterOperand::Null) {
            const bool bothNull = left.kind == right.kind;
            // Two nulls are equal and a null differs from any other literal; the ordering
            // operators give false.
            m_fixed = (op == Eq && bothNull) || (op == Ne && !bothNull);
        } else if (left.kind != TFilterOperand::Text && right.kind != TFilterOperand::Text) {
            // Booleans take part as 0 and 1, so "TRUE = 1" holds.
            const double a = left.kind == TFilterOperand::Boolean ? double(left.boolean) : left.number;
            const double b = right.kind == TFilterOperand::Boolean ? double(right.boolean) : right.number;
            m_fixed = opHolds(op, compareReal(a, b));
        } else {
            // At least one side is a text, so both are compared as texts. compareTexts takes its
            // right side from m_text, which must be set first.
            m_text = literalText(right);
            m_fixed = compareTexts(literalText(left));
        }
        return;
    }
    if (right.kind == TFilterOperand::Null) {
        // "Field = NULL" reads as a null test; ordering against null holds nowhere.
        m_mode = op == Eq ? FieldIsNull : (op == Ne ? FieldNotNull : Fixed);
        m_fixed = false;
        return;
    }
    const TMemColumn &col = table.column(left.column);
    const QString lit = literalText(right);
    auto badLiteral = [&]() {
        throw EZyrError(
            QStringLiteral("Filter: '%1' is not a valid value for field '%2'").arg(lit, col.name()));
    };
    switch (col.kind()) {
    case TColumnKind::String:
        // The literal is kept unfolded, as compareTexts passes the case option on to the
        // comparison itself.
        m_mode = TextCodes;
        m_text = lit;
        return;
    case TColumnKind::Integer:
    case TColumnKind::Real:
    case TColumnKind::Boolean:
        m_mode = Numbers;
        if (right.kind == TFilterOperand::Number) {
            m_number = right.number;
        } else if (right.kind == TFilterOperand::Boolean) {
            m_number = right.boolean ? 1 : 0;
        } else {
            bool b = false;
            bool ok = false;
            // A word for true or false is accepted on a boolean column alone; elsewhere the text
            // has to be a number.
            if (col.kind() == TColumnKind::Boolean && parseBoolean(lit, &b)) {
                m_number = b ? 1 : 0;
            } else if (!parseReal(lit, &m_number)) {
                // A quoted number may be written either way.
                m_number = QLocale::c().toDouble(lit.trimmed(), &ok);
                if (!ok)
                    badLiteral();
            }
        }
        return;
    case TColumnKind::DateTime:
        m_mode = Stamps;
        if (right.kind == TFilterOperand::Number) {
            // Written as a negated "less than" so that NaN fails as well. The bound keeps the
            // stamp far inside 64 bits: 1e8 days of 86400000 ms are 8.64e15.
            if (!(std::fabs(right.number) < 1e8))
                badLiteral();
            // A bare number on a date column is a day serial: 25569 is 1970-01-01, and 25569.5 is
            // noon of that day.
            m_stamp = serialToStamp(right.number);
        } else if (right.kind != TFilterOperand::Text || !parseStamp(col.dataType(), lit, &m_stamp)) {
            badLiteral();
        }
        return;
    }
}

// Compares value with m_text on the right. With partial comparison on, a literal ending in "*"
// tests the beginning: 'Ab*' equals "Ab" and "Abc", and '*' alone equals every text. The ordering
// operators treat "*" as a plain character and follow the collator's order, not the order of
// character codes.
bool TFilterNode::compareTexts(const QString &value) const
{
    if (op == Eq || op == Ne) {
        bool equal;
        if (m_partial && m_text.endsWith(u'*'))
            equal = value.startsWith(QStringView(m_text).chopped(1), m_cs);
        else
            equal = value.compare(m_text, m_cs) == 0;
        // For "<>" the comparison is turned round, so <> 'Ab*' holds for texts that do not begin
        // with "Ab".
        return equal == (op == Eq);
    }
    return opHolds(op, collator(m_cs).compare(value, m_text));
}

bool TFilterNode::likeText(const QString &value) const
{
    if (m_cs == Qt::CaseInsensitive)
        return wildcardMatch(value.toCaseFolded(), m_text);
    return wildcardMatch(value, m_text);
}

// Used when the right side is a field, so that nothing could be prepared in bind. A null on either
// side gives false whatever the operator, including "<>" and NOT LIKE.
bool TFilterNode::fieldFieldMatches(const TMemTable &table, int row) const
{
    if (kind == Like) {
        QString value;
        if (left.kind == TFilterOperand::Field) {
            if (table.column(left.column).isNull(row))
                return false;
            value = table.column(left.column).text(row);
        } else {
            value = left.kind == TFilterOperand::Boolean ? booleanText(left.boolean) : left.text;
        }
        const TMemColumn &p = table.column(right.column);
        if (p.isNull(row))
            return false;
        QString pattern = p.text(row);
        // The pattern differs from row to row, so it is folded here and m_text plays no part.
        if (m_cs == Qt::CaseInsensitive) {
            pattern = pattern.toCaseFolded();
            value = value.toCaseFolded();
        }
        return wildcardMatch(value, pattern) != negate;
    }
    const TMemColumn &a = table.column(left.column);
    const TMemColumn &b = table.column(right.column);
    if (a.isNull(row) || b.isNull(row))
        return false;
    int c;
    if (isNumericKind(a.kind()) && isNumericKind(b.kind())) {
        // Two whole-number columns are compared without passing through double, which cannot tell
        // all integers apart beyond 2 to the 53rd.
        if (a.kind() != TColumnKind::Real && b.kind() != TColumnKind::Real)
            c = cmp(a.integer(row), b.integer(row));
        else
            c = compareReal(a.number(row), b.number(row));
    } else if (a.kind() == TColumnKind::DateTime && b.kind() == TColumnKind::DateTime) {
        c = cmp(a.dateTime(row), b.dateTime(row));
    } else {
        // Mixed kinds meet as texts. A trailing "*" in a cell has no special meaning here, unlike
        // in a literal.
        const QString x = a.text(row), y = b.text(row);
        // Equality needs no order, so 1 merely says that the texts differ.
        if (op == Eq || op == Ne)
            c = x.compare(y, m_cs) == 0 ? 0 : 1;
        else
            c = collator(m_cs).compare(x, y);
    }
    return opHolds(op, c);
}

// Needs a bound tree and the table it was bound to. Although const, it fills m_codeCache as it
// goes.
bool TFilterNode::matches(const TMemTable &table, int row) const
{
    switch (kind) {
    case Or:
        for (const auto &child : children)
            if (child->matches(table, row))
                return true;
        return false;
    case And:
        for (const auto &child : children)
            if (!child->matches(table, row))
                return false;
        return true;
    case Not:
        // The logic has two values, not SQL's three: a comparison on a null cell is false, so NOT
        // around it is true. "NOT (a = 1)" therefore holds where a is null.
        return !children.front()->matches(table, row);
    case Constant:
        return constant;
    default:
        break;
    }
    switch (m_mode) {
    case Fixed:
        return m_fixed;
    case FieldIsNull:
        return table.column(left.column).isNull(row);
    case FieldNotNull:
        return !table.column(left.column).isNull(row);
    case FieldField:
        return fieldFieldMatches(table, row);
    case TextRows: {
        const TMemColumn &col = table.column(left.column);
        if (col.isNull(row))
            return false;
        // The null test above comes before the negation, so a null cell fails NOT LIKE too.
        return likeText(col.text(row)) != negate;
    }
    case TextCodes: {
        const TMemColumn &col = table.column(left.column);
        if (col.isNull(row))
            return false;
        // Each distinct text is tested once.
        const quint32 code = col.stringCode(row);
        // The cache is sized on first use, and again if a code beyond it turns up because the
        // dictionary has grown. Results already found stay; new places get -1, for not tested yet.
        if (code >= m_codeCache.size())
            m_codeCache.resize(size_t(col.dictionary().size()), -1);
        qint8 &cached = m_codeCache[code];
        if (cached < 0) {
            const QString &value = col.dictionary()[qsizetype(code)];
            // What is kept is the final answer, with the operator or the negation already applied.
            // A column of a million rows with three distinct texts runs the comparison at most
            // three times.
            cached = kind == Like ? qint8(likeText(value) != negate) : qint8(compareTexts(value));
        }
        return cached != 0;
    }
    case Numbers: {
        const TMemColumn &col = table.column(left.column);
        if (col.isNull(row))
            return false;
        const double v = col.kind() == TColumnKind::Real ? col.real(row) : double(col.integer(row));
        return opHolds(op, compareReal(v, m_number));
    }
    case Stamps: {
        const TMemColumn &col = table.column(left.column);
        if (col.isNull(row))
            return false;
        // Stamps are whole milliseconds, so the comparison is exact: a date literal equals a cell
        // at midnight, not one later that day.
        return opHolds(op, cmp(col.dateTime(row), m_stamp));
    }
    }
    return false;
}
