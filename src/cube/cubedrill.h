#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <span>
#include <vector>

class TMemTable;
class TUniCube;

// Which source rows went into each row of a cube's result, as the last
// build merged them: the rows the pass processed, in the order it processed
// them (index order, without the rows the saved filters exclude), and for
// every result row the range of them it stands for. A detail row's range is
// its run; a subtotal's the runs of its group (they follow one another in
// that order); the grand total's every row. Nothing of the source is
// copied: 4 bytes a processed row and 8 a result row.
class TCubeDrillIndex
{
public:
    int resultRows() const { return int(m_begin.size()); }
    // The source rows behind a result row (physical rows of the result
    // table); empty for a row outside the result.
    std::span<const quint32> sourceRows(int resultRow) const;
    // Every processed row, in order.
    const std::vector<quint32> &processedRows() const { return m_rows; }

private:
    friend class TCubeBuilder;
    std::vector<quint32> m_rows;
    std::vector<quint32> m_begin, m_end;
};

// The rows a drill-down shows: rows of a table, in order. For a file cube
// the table is the cube's source and the rows are an index into it. A cube
// whose rows live elsewhere (a database) fills `owned` with the rows it
// fetched and `more` when a limit cut them short.
struct TCubeDrillRows {
    const TMemTable *table = nullptr;
    std::vector<int> rows;
    std::shared_ptr<TMemTable> owned;
    bool more = false;
};

class TCubeDrill
{
public:
    // The source rows of a result row (physical row of the cube's result
    // table, which dump-cube prints in that order). Throws EZyrError when
    // the cube has no result of a build that kept its drill index, or when
    // the row is outside the result.
    static TCubeDrillRows rowsOf(const TUniCube &cube, int resultRow);
    // The row's values as the grid shows them, joined by " / ", with the
    // values of the groups it belongs to where the grid leaves a repeated
    // value blank; the grand total's label; "" when nothing shows.
    static QString title(const TUniCube &cube, int resultRow);

    // The failures of a drill, for a cube whose rows live elsewhere too.
    [[noreturn]] static void failNoRows();
    [[noreturn]] static void failOutside(int resultRow, int resultRows);
};
