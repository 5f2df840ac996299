#pragma once

#include "platform/table/fieldtype.h"

#include <QString>
#include <QStringList>

// The order the filter window lists a dimension's values in, by the
// dimension's type: texts by the collation, case-sensitive (compareTexts:
// Greek by its alphabet under every locale); numbers, dates and times by value
// read in QLocale()'s format, empty texts first; other types as given.
//
// The window places each value in turn before the first listed value that is
// greater than it, so equal values keep their order; an empty number or date
// goes to the front. A value that does not read as a number or date counts
// as empty: it cannot be placed among the others.
QStringList filterValueOrder(const QStringList &values, TFieldType type);

// How the list orders a dimension of that type.
enum class TFilterOrderKind { Text, Number, DateTime, Given };
TFilterOrderKind filterOrderKind(TFieldType type);
