#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TDimensionField;
class TSummaryField;
class TUniCube;

// The cube's result table as the grid shows it, for whoever writes it out
// (exports, the drill-down's titles): the shown dimensions' and the active
// summaries' columns in order, each row's kind, and each row's dimension
// texts with the values the grid leaves blank where a row repeats the
// group above it. Reads the result as it is; the cube must not be rebuilt
// while this is used.
class TCubeResultRows
{
public:
    explicit TCubeResultRows(const TUniCube &cube);

    int rowCount() const { return m_rows; }
    // The shown dimensions and their result columns.
    const std::vector<const TDimensionField *> &dimensions() const { return m_dimensions; }
    const std::vector<int> &dimensionColumns() const { return m_dimensionColumns; }
    // The active summaries and their result columns.
    const std::vector<const TSummaryField *> &summaries() const { return m_summaries; }
    const std::vector<int> &summaryColumns() const { return m_summaryColumns; }

    // 0 detail, 1 subtotal, 2 grand total (a row without a kind is a detail).
    int rowKind(int row) const;
    // The texts of a row's dimensions. A detail row's blank cell that
    // repeats the row above gets that value; a subtotal row has the values
    // of its group before its label and nothing after it; the grand total
    // its label alone. Quickest when rows are asked in order.
    QStringList dimensionTexts(int row);

private:
    // Whether a detail row's null cell of level j repeats the row above
    // (rather than holding a null value of its own).
    bool repeats(int row, size_t j, int firstShown) const;

    const TUniCube &m_cube;
    int m_rows = 0;
    int m_kindColumn = -1;
    std::vector<const TDimensionField *> m_dimensions;
    std::vector<int> m_dimensionColumns;
    std::vector<int> m_sourceColumns; // of the dimensions, -1 when unknown
    std::vector<const TSummaryField *> m_summaries;
    std::vector<int> m_summaryColumns;
    // The last value each level showed on a detail row before m_scanned.
    int m_scanned = 0;
    QStringList m_last;
};
