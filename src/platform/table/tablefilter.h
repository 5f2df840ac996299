#pragma once

#include "platform/table/memtable.h"

#include <memory>
#include <vector>

// One operand of a filter condition: a column or a literal.
struct TFilterOperand {
    enum Kind { Field, Text, Number, Null, Boolean };
    Kind kind = Null;
    QString text; // field name, text literal, or a number as written
    double number = 0; // Number
    bool boolean = false;
    int position = 0; // in the filter text, for messages
    int column = -1; // Field, once bound
};

// A parsed filter expression. Parsing happens once, when the filter text is
// set; binding resolves field names and converts literals to the columns'
// types whenever the table's columns change; evaluation is then per row.
class TFilterNode
{
public:
    enum Kind { Or, And, Not, Compare, Like, IsNull, Constant };
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };

    // Raises EZyrError naming the problem and its position. Empty text: nullptr.
    static std::shared_ptr<TFilterNode> parse(const QString &text);

    // Raises EZyrError for an unknown field or a literal the field's type cannot take.
    void bind(const TMemTable &table, TFilterOptions options);
    bool matches(const TMemTable &table, int row) const;

    Kind kind = Constant;
    Op op = Eq;
    bool negate = false; // NOT LIKE, IS NOT NULL
    bool constant = true; // Constant
    std::vector<std::shared_ptr<TFilterNode>> children;
    TFilterOperand left;
    TFilterOperand right;

private:
    enum Mode { TextCodes, TextRows, Numbers, Stamps, FieldIsNull, FieldNotNull, FieldField, Fixed };
    bool compareTexts(const QString &value) const;
    bool likeText(const QString &value) const;
    bool fieldFieldMatches(const TMemTable &table, int row) const;

    Mode m_mode = Fixed;
    bool m_fixed = false;
    Qt::CaseSensitivity m_cs = Qt::CaseSensitive;
    bool m_partial = false;
    QString m_text; // bound text literal (case-folded for LIKE when insensitive)
    double m_number = 0;
    qint64 m_stamp = 0;
    mutable std::vector<qint8> m_codeCache; // per dictionary code: -1 unknown, 0/1 result
};
