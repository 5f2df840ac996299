// The filter text to its parse tree: a lexer and a recursive-descent parser.

#include "platform/table/tablefiltertree.h"

#include "platform/base/error.h"

#include <QLocale>
#include <QStringList>

namespace {

// One lexeme. The default kind is End, so a token left untouched by the lexer serves as the end
// marker; number means something only for NumberLit.
struct Token {
    enum Kind { End, LParen, RParen, Comma, Op, TextLit, NumberLit, Name, Word };
    Kind kind = End;
    QString text; // operator, literal text, name, or keyword in upper case
    double number = 0;
    // Zero-based index of the token's first character; filterError adds one for the message.
    int position = 0;
};

// Being [[noreturn]], this lets value-returning functions such as parsePredicate end in an error
// without a return statement. Every lexing and parsing error goes through here, so each message
// quotes the whole filter.
[[noreturn]] void filterError(const QString &filter, int position, const QString &problem)
{
    throw EZyrError(
        QStringLiteral("Invalid filter \"%1\": %2 at position %3").arg(filter, problem).arg(position + 1));
}

class Lexer
{
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    {
    }

    // One token per round, with i as the cursor. Each branch must move i forward or throw, or the
    // loop would not end. The list closes with a single End token placed just past the text, and
    // the parser relies on it to look ahead without a bounds check.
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
                // Only '<' may be followed by '>', so "<>" is one operator while "><" gives two
                // tokens, which the parser then rejects.
                if (i < n && (m_text[i] == u'=' || (c == u'<' && m_text[i] == u'>'))) {
                    op += m_text[i];
                    ++i;
                }
                if (op == u"!")
                    filterError(m_text, t.position, QStringLiteral("unexpected '!'"));
                // Both spellings of "not equal" become one here, so opOf needs to know only "<>".
                if (op == u"!=")
                    op = QStringLiteral("<>");
                t.kind = Token::Op, t.text = op;
            } else if (c == u'\'') {
                t.kind = Token::TextLit;
                ++i;
                // A doubled quote stands for one quote: 'it''s' gives it's, and '' alone gives an
                // empty text. If the text ends first, the error points at the opening quote, not
                // at the end.
                while (true) {
                    if (i >= n)
                        filterError(m_text, t.position, QStringLiteral("unterminated text literal"));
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
                const QChar close = c == u'[' ? QChar(u']') : QChar(u'"');
                t.kind = Token::Name;
                ++i;
                // The closing character doubled stands for itself: [a]]b]
                // and "a""b" name a]b and a"b.
                while (true) {
                    while (i < n && m_text[i] != close)
                        t.text += m_text[i++];
                    if (i >= n)
                        filterError(m_text, t.position, QStringLiteral("unterminated field name"));
                    // Now past a closing character. If another follows at once the pair was an
                    // escape, so one is kept and the name goes on; otherwise the name is complete.
                    ++i;
                    if (i >= n || m_text[i] != close)
                        break;
                    t.text += m_text[i++];
                }
                // The token keeps any outer spaces, which parseOperand trims later; a name of
                // spaces only is refused here. Keywords are not looked up in this branch, so [and]
                // is a field name.
                if (t.text.trimmed().isEmpty())
                    filterError(m_text, t.position, QStringLiteral("empty field name"));
            } else if (c.isDigit()
                || ((c == u'-' || c == u'.') && i + 1 < n
                    && (m_text[i + 1].isDigit() || m_text[i + 1] == u'.'))) {
                // A minus belongs to the number only when a digit or point follows it directly, as
                // in -5 or -.5; there is no arithmetic in this grammar. Any run of digits and
                // points is taken, and the conversion below rejects forms such as 1.2.3.
                const qsizetype start = i;
                if (c == u'-')
                    ++i;
                while (i < n && (m_text[i].isDigit() || m_text[i] == u'.'))
                    ++i;
                if (i < n && (m_text[i] == u'e' || m_text[i] == u'E')) {
                    // Looks ahead with j and accepts the exponent only if it has a digit: 2e-3 is
                    // read whole, while in 2e the cursor stays on the e, which the letter check
                    // below reports.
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
                // The C locale keeps the point as decimal sign whatever the user's locale is, and
                // leaves the comma free to separate IN items.
                t.number = QLocale::c().toDouble(t.text, &ok);
                if (!ok)
                    filterError(m_text, t.position, QStringLiteral("malformed number '%1'").arg(t.text));
                // Without this, 12abc would split silently into a number and a name. It also means
                // that a keyword needs a space after a number: 1AND is an error.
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
                // Keywords match in any case and are stored in upper case, the form isWord
                // compares with. A column named like a keyword has to be written in brackets or
                // double quotes.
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

// Recursive descent with one method per level of precedence: parseOr calls parseAnd, that calls
// parseNot, and that parsePredicate. So a=1 OR b=2 AND NOT c=3 becomes Or(a=1, And(b=2,
// Not(c=3))). m_pos only moves forward; no method backtracks.
class Parser
{
public:
    // The whole text is lexed here, so a lexical error is raised before any parsing starts.
    explicit Parser(const QString &text)
        : m_text(text)
        , m_tokens(Lexer(text).run())
    {
    }

    std::shared_ptr<TFilterNode> run()
    {
        auto node = parseOr(0);
        // The grammar stops at the first token it cannot use, so leftovers must be checked: in a=1
        // b=2 the second condition would otherwise be dropped without notice.
        if (peek().kind != Token::End)
            unexpected();
        return node;
    }

private:
    // Deep nesting is an error rather than a stack overflow.
    static constexpr int maxDepth = 200;

    // No bounds check: End is the last token, and take() is called only after the current token is
    // known to be something else. A new caller must keep to that.
    const Token &peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }
    // The kind is compared as well as the text, so the literal 'AND' or the field [AND] is not
    // taken for the keyword. The argument must be in upper case.
    bool isWord(const char *word) const
    {
        return peek().kind == Token::Word && peek().text == QLatin1String(word);
    }

    [[noreturn]] void unexpected() const
    {
        const Token &t = peek();
        if (t.kind == Token::End)
            filterError(m_text, t.position, QStringLiteral("unexpected end of filter"));
        // Parentheses and commas carry no text, and literals have lost their quotes, so their
        // written form is rebuilt for the message.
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

    // Each parenthesis passes through four levels of methods and so costs four: 49 nested pairs
    // fit under the limit of 200 and the 50th fails. A NOT costs one.
    void checkDepth(int depth) const
    {
        if (depth > maxDepth)
            filterError(m_text, peek().position, QStringLiteral("nested too deeply"));
    }

    // A lone operand is returned as it is, without an Or node around it. Chains are collected in a
    // loop into one flat node, so a OR b OR c has three children and its length does not count
    // towards the depth.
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

    // NOT covers just the next predicate: NOT a=1 AND b=2 is And(Not(a=1), b=2). Repeated NOTs
    // recurse and nest.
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

    // The token is taken only after the switch has accepted it, so unexpected() still sees the
    // offending token as the current one.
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
        // The lexer yields six operator spellings and five are tested above, so what remains is
        // ">=".
        return TFilterNode::Ge;
    }

    // The operator for swapped operands, not the negated one: 5 < a turns into a > 5. Eq and Ne
    // read the same both ways.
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

    // The operands come by value because they may be swapped here. Two fields or two literals keep
    // their written order.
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
        // Parentheses leave no node of their own; they only restart at the lowest precedence.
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
        // A copy of the token after the left operand. At the end of this method it is still the
        // current token, since every branch that takes another one returns or throws.
        const Token t = peek();
        if (t.kind == Token::Op) {
            take();
            // Comparisons do not chain: in a < b < c the second '<' is left over, and run()
            // reports it.
            return comparison(left, opOf(t.text), parseOperand());
        }
        bool negate = false;
        if (isWord("NOT")) {
            take();
            negate = true;
            // Once NOT is taken here, LIKE or IN has to follow, so negate cannot reach the IS
            // branch or the code after it.
            if (!isWord("LIKE") && !isWord("IN"))
                unexpected();
        }
        if (isWord("LIKE")) {
            take();
            auto node = std::make_shared<TFilterNode>();
            node->kind = TFilterNode::Like;
            node->negate = negate;
            node->left = left;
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
            // IN is rewritten as equalities: a IN (1, 2) becomes Or(a=1, a=2), and NOT IN wraps
            // that in a Not node. An empty list fails, since parseOperand refuses ')'. A single
            // item still gets its Or node.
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
        // An operand alone is no condition, apart from TRUE and FALSE above: the filter "a" ends
        // here with its own message.
        if (t.kind == Token::End)
            filterError(m_text, t.position, QStringLiteral("condition expected after '%1'").arg(left.text));
        unexpected();
    }

    // Only a reference, kept for error messages; the caller's text must outlive the parser.
    const QString &m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

} // namespace

std::shared_ptr<TFilterNode> TFilterNode::parse(const QString &text)
{
    // Blank text gives no tree at all, so callers have to expect a null pointer.
    if (text.trimmed().isEmpty())
        return nullptr;
    return Parser(text).run();
}
