#pragma once

// A new cube from a source's columns, without a definition written by hand:
// which column becomes a dimension or a summary, and the sizes of the text
// columns once the rows are read.

#include "cube/cubefields.h"
#include "platform/table/memtable.h"

#include <QList>
#include <QString>
#include <QStringList>

class TUniCube;

enum TColumnUse { cuUnused, cuDimension, cuSummary };

// What becomes of one source column.
struct TColumnChoice {
    QString column;
    TColumnUse use = cuUnused;
    TSummaryType summaryType = stSummary;
    QString caption;
};

// Whether a column of this type is a number (a summary by default).
bool isNumericColumn(TFieldType type);

// The choices made when nobody chose: text, date, time and boolean columns
// become dimensions and numeric columns summaries (sums), in column order,
// captioned with the column names.
QList<TColumnChoice> inferredChoices(const QList<TFieldDef> &columns);

// The choices of make-cube's --dimensions and --summaries: the columns each
// names, in that order, a summary with its kind after ":" (sum, avg, max,
// min, avgsum). A list left out (null) takes the inferred fields of its kind
// among the columns the other list does not name. An unknown column, a
// column named twice or an unknown kind throws EUsageError.
QList<TColumnChoice> listedChoices(
    const QList<TFieldDef> &columns, const QStringList *dimensions, const QStringList *summaries);

// Fills an empty cube from choices: dimensions and summaries in the order
// of the choices, a new cube's totals on ("Σύνολο", "Γενικό σύνολο"). A
// choice naming no column, or no field chosen at all, throws EZyrError.
void applyChoices(const QList<TColumnChoice> &choices, const QList<TFieldDef> &columns, TUniCube &cube);

// The size of each text column once its rows are read: the longest text
// plus TotalString and a blank (a subtotal label is "TotalString value"),
// at least 255 for a dimension's column. Columns are changed in the table
// and returned.
QList<TFieldDef> sizeTextColumns(const TUniCube &cube, TMemTable &table);
