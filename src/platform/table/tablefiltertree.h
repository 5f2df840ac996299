#pragma once

// The parse tree of a filter expression, as written: names and literals
// unresolved. TFilterPlan binds it to a table.

#include <QString>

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
};

// A node of a parsed filter expression. Parsing happens once, when the
// filter text is set; the tree does not change after.
class TFilterNode
{
public:
    enum Kind { Or, And, Not, Compare, Like, IsNull, Constant };
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };

    // Raises EZyrError naming the problem and its position. Empty text: nullptr.
    static std::shared_ptr<TFilterNode> parse(const QString &text);

    Kind kind = Constant;
    Op op = Eq;
    bool negate = false; // NOT LIKE, IS NOT NULL
    bool constant = true; // Constant
    std::vector<std::shared_ptr<TFilterNode>> children;
    TFilterOperand left;
    TFilterOperand right;
};
