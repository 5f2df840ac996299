// A bound filter evaluated on a row.

#include "platform/table/tablefilterplan.h"

#include "platform/table/tablevalues.h"

using namespace tablevalues;

namespace {

// % any run, _ one character (a surrogate pair is one); iterative with one
// backtrack point, so no pattern can make it slower than length(value) *
// length(pattern). A "%" or "_" of the pattern is always a wildcard, also
// where the value holds the same character.
bool wildcardMatch(QStringView value, QStringView pattern)
{
    // Returns the position after the character at v, which must be inside the value. An unpaired
    // surrogate counts as one character.
    const auto nextCharacter = [&value](qsizetype v) {
        const bool pair = value[v].isHighSurrogate() && v + 1 < value.size() && value[v + 1].isLowSurrogate();
        return v + (pair ? 2 : 1);
    };
    qsizetype v = 0, p = 0, starP = -1, starV = 0;
    while (v < value.size()) {
        // The wildcard first stands for an empty run; starP and starV remember where to resume if
        // that proves too short.
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starV = v;
        } else if (p < pattern.size() && pattern[p] == u'_') {
            v = nextCharacter(v), ++p;
        } else if (p < pattern.size() && pattern[p] == value[v]) {
            ++v, ++p;
        } else if (starP >= 0) {
            // On a mismatch the latest % takes one more character and the rest of the pattern is
            // tried again. For "abcbd" against "a%bd", the b at index 1 matches but c is not d, so
            // the run grows to "b", then to "bc", after which "bd" fits. Earlier % signs need no
            // second try, as the latest one can absorb whatever they would have.
            p = starP + 1;
            v = starV = nextCharacter(starV);
        } else {
            return false;
        }
    }
    // The value is used up, so only % signs, which accept an empty run, may remain: "ab" matches
    // "ab%%" but not "ab_".
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

bool isNumericKind(TColumnKind k)
{
    return k == TColumnKind::Integer || k == TColumnKind::Real || k == TColumnKind::Boolean;
}

} // namespace
// Only the sign of c counts: a negative c satisfies Ne, Lt and Le, and zero satisfies Eq, Le and
// Ge.
bool TFilterPlan::opHolds(TFilterNode::Op op, int c)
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

// Compares value, as the left side, with the bound literal in m_text. With partial comparison on,
// a trailing * turns = and <> into a prefix test: 'Ath*' equals "Athens", so <> fails for it. The
// ordering operators treat the * as an ordinary character.
bool TFilterPlan::compareTexts(const QString &value) const
{
    if (m_op == TFilterNode::Eq || m_op == TFilterNode::Ne) {
        bool equal;
        if (m_partial && m_text.endsWith(u'*'))
            equal = value.startsWith(QStringView(m_text).chopped(1), m_cs);
        else
            equal = value.compare(m_text, m_cs) == 0;
        return equal == (m_op == TFilterNode::Eq);
    }
    return opHolds(m_op, ::compareTexts(value, m_text, m_cs));
}

// Leaves m_negate to the callers, which must deal with null before they apply it. Only the value
// is folded, as bindNode() has already folded m_text.
bool TFilterPlan::likeText(const QString &value) const
{
    if (m_cs == Qt::CaseInsensitive)
        return wildcardMatch(value.toCaseFolded(), m_text);
    return wildcardMatch(value, m_text);
}

bool TFilterPlan::fieldFieldMatches(const TMemTable &table, int row) const
{
    // Here the pattern changes with the row, so nothing can be prepared or cached. A null value or
    // pattern returns false before the negation, hence NOT LIKE does not select such rows either.
    if (m_kind == TFilterNode::Like) {
        QString value;
        if (m_left.kind == TFilterOperand::Field) {
            if (table.column(m_leftColumn).isNull(row))
                return false;
            value = table.column(m_leftColumn).text(row);
        } else {
            value = m_left.kind == TFilterOperand::Boolean ? booleanText(m_left.boolean) : m_left.text;
        }
        const TMemColumn &p = table.column(m_rightColumn);
        if (p.isNull(row))
            return false;
        QString pattern = p.text(row);
        if (m_cs == Qt::CaseInsensitive) {
            pattern = pattern.toCaseFolded();
            value = value.toCaseFolded();
        }
        return wildcardMatch(value, pattern) != m_negate;
    }
    const TMemColumn &a = table.column(m_leftColumn);
    const TMemColumn &b = table.column(m_rightColumn);
    // Two nulls are not equal here, and <> fails as well when one side is null, unlike a
    // comparison with a literal NULL, which bindNode() turns into a null test.
    if (a.isNull(row) || b.isNull(row))
        return false;
    int c;
    if (isNumericKind(a.kind()) && isNumericKind(b.kind())) {
        // Integers and booleans are compared without going through double, which cannot tell apart
        // some neighbouring integers above 2^53. One Real side is enough to bring both to double.
        if (a.kind() != TColumnKind::Real && b.kind() != TColumnKind::Real)
            c = compareOrdered(a.integer(row), b.integer(row));
        else
            c = compareReal(a.number(row), b.number(row));
    } else if (a.kind() == TColumnKind::DateTime && b.kind() == TColumnKind::DateTime) {
        c = compareOrdered(a.dateTime(row), b.dateTime(row));
    } else {
        // Any other mix of kinds is compared as text. For = and <> the 1 only means "different"
        // and gives no order, and a trailing * has no special meaning between two columns.
        const QString x = a.text(row), y = b.text(row);
        if (m_op == TFilterNode::Eq || m_op == TFilterNode::Ne)
            c = x.compare(y, m_cs) == 0 ? 0 : 1;
        else
            c = ::compareTexts(x, y, m_cs);
    }
    return opHolds(m_op, c);
}

// Group nodes combine their children and stop at the first one that decides; all other nodes
// follow the mode chosen by bindNode(). The table must be the one the plan was bound to, since
// columns are addressed by index.
bool TFilterPlan::matches(const TMemTable &table, int row) const
{
    switch (m_kind) {
    case TFilterNode::Or:
        for (const auto &child : m_children)
            if (child->matches(table, row))
                return true;
        return false;
    case TFilterNode::And:
        for (const auto &child : m_children)
            if (!child->matches(table, row))
                return false;
        return true;
    case TFilterNode::Not:
        // Logic is two-valued, so NOT also turns a false caused by null into true: NOT (Price > 5)
        // selects rows where Price is null, although Price > 5 does not.
        return !m_children.front()->matches(table, row);
    case TFilterNode::Constant:
        return m_constant;
    default:
        break;
    }
    switch (m_mode) {
    case Fixed:
        return m_fixed;
    case FieldIsNull:
        return table.column(m_leftColumn).isNull(row);
    case FieldNotNull:
        return !table.column(m_leftColumn).isNull(row);
    case FieldField:
        return fieldFieldMatches(table, row);
    case TextRows: {
        const TMemColumn &col = table.column(m_leftColumn);
        if (col.isNull(row))
            return false;
        return likeText(col.text(row)) != m_negate;
    }
    case TextCodes: {
        const TMemColumn &col = table.column(m_leftColumn);
        if (col.isNull(row))
            return false;
        // Each distinct text is tested once.
        const quint32 code = col.stringCode(row);
        // The cache grows on demand to the dictionary's current size; results already found stay,
        // and new entries start at -1, meaning not tested yet.
        if (code >= m_codeCache.size())
            m_codeCache.resize(size_t(col.dictionary().size()), -1);
        qint8 &cached = m_codeCache[code];
        // A column with 12 distinct texts needs at most 12 tests, however many rows it has. The
        // stored 0 or 1 already includes the operator, the negation and the case setting, so none
        // of these may change once rows have been evaluated.
        if (cached < 0) {
            const QString &value = col.dictionary()[qsizetype(code)];
            cached = m_kind == TFilterNode::Like ? qint8(likeText(value) != m_negate)
                                                 : qint8(compareTexts(value));
        }
        return cached != 0;
    }
    case Numbers: {
        const TMemColumn &col = table.column(m_leftColumn);
        if (col.isNull(row))
            return false;
        // The literal was bound as a double, so integer and boolean values are widened to match
        // it.
        const double v = col.kind() == TColumnKind::Real ? col.real(row) : double(col.integer(row));
        return opHolds(m_op, compareReal(v, m_number));
    }
    case Stamps: {
        const TMemColumn &col = table.column(m_leftColumn);
        if (col.isNull(row))
            return false;
        return opHolds(m_op, compareOrdered(col.dateTime(row), m_stamp));
    }
    }
    return false;
}
