#pragma once

// A filter bound to a table: what a TFilterNode tree becomes once its field
// names are resolved and its literals converted to the columns' types.

#include "platform/table/memtable.h"
#include "platform/table/tablefiltertree.h"

#include <memory>
#include <vector>

// Made from the parse tree whenever the table's columns or the filter
// options change; evaluation is then per row. One plan node per tree node.
class TFilterPlan
{
public:
    // Raises EZyrError for an unknown field or a literal the field's type cannot take.
    static std::unique_ptr<TFilterPlan> bind(
        const TFilterNode &tree, const TMemTable &table, TFilterOptions options);
    bool matches(const TMemTable &table, int row) const;

private:
    enum Mode { TextCodes, TextRows, Numbers, Stamps, FieldIsNull, FieldNotNull, FieldField, Fixed };

    explicit TFilterPlan(const TFilterNode &node);
    void bindNode(const TMemTable &table, TFilterOptions options);
    static bool opHolds(TFilterNode::Op op, int c);
    bool compareTexts(const QString &value) const;
    bool likeText(const QString &value) const;
    bool fieldFieldMatches(const TMemTable &table, int row) const;

    // As parsed.
    TFilterNode::Kind m_kind;
    TFilterNode::Op m_op;
    bool m_negate;
    bool m_constant;
    TFilterOperand m_left;
    TFilterOperand m_right;
    std::vector<std::unique_ptr<TFilterPlan>> m_children;

    // As bound.
    int m_leftColumn = -1; // m_left is a Field
    int m_rightColumn = -1; // m_right is a Field
    Mode m_mode = Fixed;
    bool m_fixed = false;
    Qt::CaseSensitivity m_cs = Qt::CaseSensitive;
    bool m_partial = false;
    QString m_text; // bound text literal (case-folded for LIKE when insensitive)
    double m_number = 0;
    qint64 m_stamp = 0;
    mutable std::vector<qint8> m_codeCache; // per dictionary code: -1 unknown, 0/1 result
};
