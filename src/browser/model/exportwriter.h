#pragma once

#include "platform/table/fieldtype.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// The rows an export is made of, and the writers that put them into a file.
// A grid (or the tool) walks what it shows and hands each row to a writer;
// the writer decides the file's form.

enum class TExportRowKind {
    Captions, // the column captions of a level
    Data, // one row of a level's table
    Group, // a group row: "caption: value" in its first cell
    Footer, // the summaries of a level or of a group
    Subtotal, // a cube's subtotal row: bold, as the cube grid draws it
    Total, // a cube's grand total row: bold and italic
};

struct TExportCell {
    QVariant value; // typed: a number, a date, a text; null for an empty cell
    QString text; // as the grid shows it (filled for writers that want text)
    TFieldType type = ftUnknown; // the column's type, for dates and times
    QString numberFormat; // a picture such as "#,##0.00", or empty
};

struct TExportRow {
    TExportRowKind kind = TExportRowKind::Data;
    int indent = 0; // empty cells before the first, one per detail level
    QList<TExportCell> cells;
};

class TMemColumn;

// The cells the walks of a report (the tool's and the window's) are made
// of, filled alike. A text writer wants the texts as the grid shows them; a
// typed one the values with their type and number format.
TExportCell textCell(const QString &text);
void fillDataCell(TExportCell &cell, const TMemColumn &column, int physicalRow, bool text);
TExportCell summaryCell(const QVariant &value, const QString &format, bool text);

class TExportWriter
{
public:
    virtual ~TExportWriter() = default;
    // Whether the cells need their text (a text file) or only their values.
    virtual bool wantsText() const = 0;
    // Pixel widths of the top level's columns, before the first row.
    virtual void setColumnWidths(const QList<int> &pixels) = 0;
    virtual void writeRow(const TExportRow &row) = 0;
    // Completes the file and puts it in place; a writer destroyed without
    // finish() leaves no file behind. Throws EZyrError naming the file.
    virtual void finish() = 0;
};

enum class TExportFormat { Text, Xlsx };

// ".txt" gives Text, ".xlsx" Xlsx (any case); false for anything else.
bool exportFormatOfFileName(const QString &fileName, TExportFormat *format);

// A writer of the format into fileName (written atomically; an existing file
// is replaced by finish()). Throws EZyrError when the file cannot be made.
std::unique_ptr<TExportWriter> openExportWriter(TExportFormat format, const QString &fileName);
