#pragma once

// The table's filter expression, in two forms:
//
// tablefiltertree.h, tablefilterparser.cpp: the parse tree (TFilterNode),
// made once from the filter text by a lexer and a recursive-descent parser;
// tablefilterplan.h, tablefilterbind.cpp: the plan (TFilterPlan), the tree
// bound to a table's columns with its literals converted, made again
// whenever the columns or the filter options change;
// tablefiltermatch.cpp: the plan evaluated on a row.

#include "platform/table/tablefilterplan.h"
#include "platform/table/tablefiltertree.h"
