// A filter's parse tree bound to a table's columns (TFilterPlan).

#include "platform/table/tablefilterplan.h"

#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/table/tablevalues.h"

#include <cmath>

using namespace tablevalues;

// Carries over only what the parse tree says about this one node. Children, column indexes,
// converted literals and the mode are still missing, so a plan fresh from here cannot be evaluated
// until bind() and bindNode() have filled it.
TFilterPlan::TFilterPlan(const TFilterNode &node)
    : m_kind(node.kind)
    , m_op(node.op)
    , m_negate(node.negate)
    , m_constant(node.constant)
    , m_left(node.left)
    , m_right(node.right)
{
}

// Mirrors the tree recursively: each child is bound to the same table and options and keeps its
// position, then the node binds its own operands. An error thrown at any depth leaves through
// here, and the unique_ptr releases the part already built, so the caller gets a complete plan or
// none.
std::unique_ptr<TFilterPlan> TFilterPlan::bind(
    const TFilterNode &tree, const TMemTable &table, TFilterOptions options)
{
    std::unique_ptr<TFilterPlan> plan(new TFilterPlan(tree));
    for (const auto &child : tree.children)
        plan->m_children.push_back(bind(*child, table, options));
    plan->bindNode(table, options);
    return plan;
}

void TFilterPlan::bindNode(const TMemTable &table, TFilterOptions options)
{
    m_cs = options.testFlag(foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    m_partial = !options.testFlag(foNoPartialCompare);

    // Column indexes are looked up once here, so that matches() can use them for every row without
    // a name search or a check for -1. This holds only while the table keeps the columns it was
    // bound with.
    auto bindField = [&](const TFilterOperand &o, int &column) {
        if (o.kind != TFilterOperand::Field)
            return;
        column = table.fieldIndex(o.text);
        if (column < 0)
            throw EZyrError(QStringLiteral("Field '%1' not found").arg(o.text));
    };
    bindField(m_left, m_leftColumn);
    bindField(m_right, m_rightColumn);

    auto literalText = [](const TFilterOperand &o) {
        return o.kind == TFilterOperand::Boolean ? booleanText(o.boolean) : o.text;
    };

    switch (m_kind) {
    case TFilterNode::Or:
    case TFilterNode::And:
    case TFilterNode::Not:
    case TFilterNode::Constant:
        return;
    case TFilterNode::IsNull:
        if (m_left.kind == TFilterOperand::Field) {
            m_mode = m_negate ? FieldNotNull : FieldIsNull;
        } else {
            m_mode = Fixed;
            // The inequality with m_negate flips the result for IS NOT NULL. NULL IS NULL gives
            // true != false, so true; 'x' IS NOT NULL gives false != true, also true.
            m_fixed = (m_left.kind == TFilterOperand::Null) != m_negate;
        }
        return;
    case TFilterNode::Like:
        m_text = m_right.kind == TFilterOperand::Field ? QString() : literalText(m_right);
        // The pattern is folded once here because likeText() folds only the value and the matcher
        // compares characters exactly. A pattern that comes from a column is folded row by row in
        // fieldFieldMatches() instead.
        if (m_cs == Qt::CaseInsensitive)
            m_text = m_text.toCaseFolded();
        if (m_right.kind == TFilterOperand::Field) {
            m_mode = FieldField;
        } else if (m_left.kind == TFilterOperand::Field) {
            // The dictionary codes read by the cached mode are used for String columns only; other
            // kinds have their value turned into text on each row.
            m_mode = table.column(m_leftColumn).kind() == TColumnKind::String ? TextCodes : TextRows;
        } else {
            m_mode = Fixed;
            const QString value = m_left.kind == TFilterOperand::Null ? QString() : literalText(m_left);
            // A null left side fails both LIKE and NOT LIKE, which is why it is tested outside the
            // negation. Null rows get the same answer in matches().
            m_fixed = m_left.kind != TFilterOperand::Null && (likeText(value) != m_negate);
        }
        return;
    case TFilterNode::Compare:
        break;
    }

    // Comparisons.
    if (m_left.kind == TFilterOperand::Field && m_right.kind == TFilterOperand::Field) {
        m_mode = FieldField;
        return;
    }
    if (m_left.kind != TFilterOperand::Field) {
        // Two literals: decided now.
        m_mode = Fixed;
        if (m_left.kind == TFilterOperand::Null || m_right.kind == TFilterOperand::Null) {
            const bool bothNull = m_left.kind == m_right.kind;
            // Null equals only null: NULL = NULL and NULL <> 5 hold, while NULL < 5 and NULL >=
            // NULL do not.
            m_fixed = (m_op == TFilterNode::Eq && bothNull) || (m_op == TFilterNode::Ne && !bothNull);
        } else if (m_left.kind != TFilterOperand::Text && m_right.kind != TFilterOperand::Text) {
            // Booleans count as 1 and 0 beside numbers, so TRUE = 1 holds.
            const double a = m_left.kind == TFilterOperand::Boolean ? double(m_left.boolean) : m_left.number;
            const double b
                = m_right.kind == TFilterOperand::Boolean ? double(m_right.boolean) : m_right.number;
            m_fixed = opHolds(m_op, compareReal(a, b));
        } else {
            // One quoted side is enough to make this a text comparison, with a number taking part
            // as its literal text. m_text must be set first, since compareTexts() reads its right
            // side from there.
            m_text = literalText(m_right);
            m_fixed = compareTexts(literalText(m_left));
        }
        return;
    }
    if (m_right.kind == TFilterOperand::Null) {
        // "Field = NULL" reads as a null test; ordering against null holds nowhere.
        m_mode = m_op == TFilterNode::Eq ? FieldIsNull : (m_op == TFilterNode::Ne ? FieldNotNull : Fixed);
        // Matters for the ordering operators, which have just been given the Fixed mode; the two
        // null tests do not read it.
        m_fixed = false;
        return;
    }
    const TMemColumn &col = table.column(m_leftColumn);
    const QString lit = literalText(m_right);
    auto badLiteral = [&]() {
        throw ETranslated<EZyrError>(
            QStringLiteral("Filter: '%1' is not a valid value for field '%2'").arg(lit, col.name()),
            { QT_TRANSLATE_NOOP("TErrorTexts", "Φίλτρο: το «%1» δεν είναι έγκυρη τιμή για το πεδίο «%2»"),
                { lit, col.name() } });
    };
    switch (col.kind()) {
    case TColumnKind::String:
        m_mode = TextCodes;
        // An unquoted number or a boolean is also compared as text here, because the column holds
        // strings.
        m_text = lit;
        return;
    case TColumnKind::Integer:
    case TColumnKind::Real:
    case TColumnKind::Boolean:
        m_mode = Numbers;
        if (m_right.kind == TFilterOperand::Number) {
            m_number = m_right.number;
        } else if (m_right.kind == TFilterOperand::Boolean) {
            // Against an Integer or Real column TRUE therefore means exactly 1, not any nonzero
            // value.
            m_number = m_right.boolean ? 1 : 0;
        } else {
            bool b = false;
            bool ok = false;
            // Boolean words are accepted for Boolean columns only. Other text goes to parseReal()
            // and then to the C locale, where ' 2.5 ' is trimmed and read as 2.5; the literal is
            // rejected only when both fail.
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
        if (m_right.kind == TFilterOperand::Number) {
            // Written as a negated "less than" so that NaN, for which every such comparison is
            // false, is refused together with magnitudes of 1e8 and more. The check has to come
            // before the conversion to a stamp.
            if (!(std::fabs(m_right.number) < 1e8))
                badLiteral();
            m_stamp = serialToStamp(m_right.number);
        } else if (m_right.kind != TFilterOperand::Text || !parseStamp(col.dataType(), lit, &m_stamp)) {
            badLiteral();
        }
        return;
    }
}
