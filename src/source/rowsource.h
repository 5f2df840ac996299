#pragma once

// Where the rows of a new cube come from. A source knows its columns (a
// database describes its query without running it; a CSV file is read
// through once to infer them) and streams its rows into a table: a row is
// written into the table as it comes and never held a second time.

#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/table/memtable.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A read stopped by the user. The table is left closed and empty.
class ESourceCancelled : public EZyrError
{
public:
    using EZyrError::EZyrError;
};

// Progress and cancel of a read.
struct TReadControl {
    // Called with the rows read so far, every few thousand rows and, while
    // a server works before its first row, every tenth of a second; false
    // stops the read (a database is sent a cancel request), which then
    // throws ESourceCancelled.
    std::function<bool(qint64 rows)> onProgress;
    // Stop after this many rows (a preview); -1 reads them all.
    qint64 rowLimit = -1;
};

class TRowSource
{
public:
    virtual ~TRowSource();

    // The source as messages name it: "SQLite database x.db",
    // "PostgreSQL postgresql://u@host/db", "x.csv".
    virtual QString description() const = 0;
    // The same as a phrase of messages, for the viewer's text too.
    virtual TProblem descriptionPhrase() const { return { description(), {} }; }
    // The columns, named and typed as the source gives them; text columns
    // have size 0 (no limit). Failures throw EZyrError naming the source
    // and the step. Where the values must be looked at (a CSV file, a
    // SQLite expression without a declared type), control reports progress
    // and may cancel.
    virtual QList<TFieldDef> columns(const TReadControl &control) = 0;
    // Recreates table with columns (those of columns(), sizes may be set)
    // and fills it with the rows, leaving it open. A value that does not
    // fit its column, a failing source or a cancel throws, and table is
    // then closed and empty.
    virtual void read(const QList<TFieldDef> &columns, TMemTable &table, const TReadControl &control) = 0;
};

// Writes rows into a table a batch at a time: the reader sets the cells of
// a row and ends it; every batch of rows goes into the table at once.
class TTableFiller
{
public:
    // table: recreated with columns and opened here.
    TTableFiller(TMemTable &table, const QList<TFieldDef> &columns, const TReadControl &control);
    ~TTableFiller();
    TTableFiller(const TTableFiller &) = delete;
    TTableFiller &operator=(const TTableFiller &) = delete;

    const TFieldDef &column(int c) const { return m_defs[size_t(c)]; }
    int columnCount() const { return int(m_defs.size()); }

    void setNull(int c) { m_cells[size_t(c)].nulls[size_t(m_row)] = 1; }
    // Integer and boolean columns: the value is checked against the type.
    // What is wrong with a value that does not fit, otherwise empty.
    TProblem setInteger(int c, qint64 value);
    void setReal(int c, double value) { m_cells[size_t(c)].reals[size_t(m_row)] = value; }
    void setStamp(int c, qint64 stamp) { m_cells[size_t(c)].ints[size_t(m_row)] = stamp; }
    // Text columns: UTF-8. A problem when it is not valid UTF-8 or longer
    // than the column's size.
    TProblem setText(int c, std::string_view utf8);

    // Ends the row; false when the row limit is reached. Reports progress and
    // throws ESourceCancelled when the reader is told to stop.
    bool endRow();
    qint64 rowLimit() const { return m_control.rowLimit; }
    // The rows so far, including those of the batch not yet written.
    qint64 rows() const { return m_written + m_row; }
    // Asks whether to go on while no row comes; throws ESourceCancelled on a
    // cancel unless cancelRequested is given, which is then set instead (a
    // database reader sends its cancel request and waits for the server).
    void idle(bool *cancelRequested = nullptr);
    // Writes the last batch and opens the table for use.
    void finish();

private:
    struct TTextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    struct TCells {
        std::vector<qint64> ints;
        std::vector<double> reals;
        std::vector<quint32> codes;
        std::vector<char> nulls;
        // Texts already in the column's dictionary, by their UTF-8 form, so
        // that a repeated text is neither decoded nor hashed as UTF-16 again
        // (up to a number of texts: a column of millions of distinct texts
        // would hold them twice).
        std::unordered_map<std::string, quint32, TTextHash, std::equal_to<>> known;
    };
    void flush();

    TMemTable &m_table;
    std::vector<TFieldDef> m_defs;
    std::vector<TColumnKind> m_kinds;
    TReadControl m_control;
    std::vector<TCells> m_cells;
    int m_row = 0; // row within the batch
    qint64 m_written = 0;
    bool m_finished = false;
};

// A reader's step ("connecting", "preparing the query", "reading the rows",
// "opening") as the interface names it; another step as it is.
QString sourceStepText(const QString &step);

// The problems of values that every reader finds alike.
TProblem outOfRange(qint64 value, TFieldType type);
TProblem invalidUtf8();
TProblem textTooLong(qsizetype length, int size);
// Column c (from 0) of a query without a name, or with one an earlier
// column has.
TProblem unnamedColumn(int c, const QString &name);
// A column of a type no cube holds; cast: how the query would convert it.
TProblem unheldType(const QString &name, const QString &type, const QString &cast);

// Columns given by a definition for a source's columns: the same names
// (ignoring case) and types in the same order, sizes free. Throws EZyrError
// naming the source (its description, or a phrase of both languages) and
// the first difference.
void checkColumnsMatch(
    const TProblemValue &source, const QList<TFieldDef> &given, const QList<TFieldDef> &wanted);

// The longest text of each text column of a table, in characters (0 for
// other columns).
QList<int> longestTexts(const TMemTable &table);
// Sets the size of a text column after its texts were read; every text must
// fit.
void setTextColumnSize(TMemTable &table, int column, int size);
