#pragma once

#include "cube/calcexpress.h"
#include "cube/cubebuilderkeys.h"
#include "cube/cubebuilderorder.h"
#include "cube/cubefields.h"
#include "cube/largeintsum.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One build of a cube's result table (TUniCube::BuildCube).
//
// The working table of the build is never made: the source rows are put in
// index order by packed integer keys (TSortedRows) and the pass walks them
// once. Rows of the result are collected here and written into the result
// table column by column at the end, also when the build fails, so that a
// failed build leaves the rows it built.
//
// cubebuilder.cpp: tables, preparation, ordering, clean-up, writing the
// result; cubebuilderorder.cpp: the rows in order (TSortedRows);
// cubebuilderpass.cpp: the walk over the rows, comparing and merging;
// cubebuildersubtotals.cpp: accumulators, subtotal and grand total rows, expressions.
class TCubeBuilder
{
public:
    explicit TCubeBuilder(TUniCube &cube);
    ~TCubeBuilder();
    TCubeBuilder(const TCubeBuilder &) = delete;
    TCubeBuilder &operator=(const TCubeBuilder &) = delete;

    void run();

private:
    // A shown dimension: one level of the cross-tab (or a dimension that
    // only filters, of which only the exclusions count).
    struct Level {
        TDimensionField *field = nullptr;
        TDimensionIds *ids = nullptr;
        int resultColumn = -1;
        bool subTotal = false;
        // Where the level's equality id sits in the sorted keys; when not
        // in them it is taken from the source row.
        bool inKey = false;
        int shift = 0;
        quint64 mask = 0;
        // bmNormal: equality ids whose text SavedFilters holds.
        std::vector<quint8> excluded;
        bool hasExclusions = false;
        // bmFull: equality ids met so far, in the order met.
        std::vector<quint8> seen;
        std::vector<quint32> seenOrder;
        // The value of the last row processed.
        quint32 previous = 0;
        bool previousEmpty = true;
    };

    // An active summary.
    struct Summary {
        TSummaryField *field = nullptr;
        int sourceColumn = -1;
        int resultColumn = -1;
        TSummaryType type = stSummary;
        bool flag = true; // Summary: aggregated into subtotal and total rows
        bool calculated = false; // flagged and with an Expression
        // Calculated, and no formula reads its value: its cells are its
        // formula's or its source row's, so the pass reads none of its numbers.
        bool unread = false;
        std::unique_ptr<TCalcExpress> calc;
        bool formulaValid = false;
        TFieldDef def; // the result column
        TColumnKind kind = TColumnKind::Real;
        double low = 0, high = 0; // an integer column's range, as far as the table takes doubles
        // A column of 64-bit integers, summed exactly (largeintsum.h):
        // its position among those summaries, -1 for the others.
        int large = -1;
        // Grouped rows (TCubeFeed): the columns of the group's extremes.
        int maxColumn = -1;
        int minColumn = -1;
    };

    // The result rows of the build, kept until they are written.
    struct Rows {
        static constexpr qint32 nullCell = -1;
        int levels = 0;
        int summaries = 0;
        // `levels` cells a row: nullCell, an equality id, or -2 - k for labels[k].
        std::vector<qint32> cells;
        // `summaries` numbers a row, as the cells read them back (writeNumber).
        std::vector<double> values;
        // `large` cells a row, one for each summary of 64-bit integers; their
        // places in `values` are unused.
        int large = 0;
        std::vector<qint64> largeValues;
        // A detail row that was not merged holds its source row's cells.
        std::vector<qint32> sourceRow;
        std::vector<qint8> type; // 0, 1, 2; -1 for a row that has none
        // The drill index's range of each row (cubedrill.h).
        std::vector<quint32> drillBegin, drillEnd;
        QStringList labels;
        int count() const { return int(type.size()); }
        // drillAt: where the row's range of processed rows begins.
        void append(qint8 rowType, qint32 source, quint32 drillAt);
    };

    // cubebuilder.cpp
    void defineTables();
    void prepare();
    void orderRows();
    void cleanUp();
    void writeRows();
    // The columns of the result, each touching only its own column; a
    // result of fewer rows than a thread's part is written on this thread.
    void writeLevelColumn(size_t j, int first, int count);
    void writeSummaryColumn(size_t k, int first, int count);
    void writeTypeColumn(int first, int count);
    void storeSavedValues();
    double sourceNumber(const Summary &s, int row) const;
    // The number a cell reads back after w was written to it; throws the
    // table's conversion error where the column cannot take w.
    double writeNumber(const Summary &s, double w) const;

    // cubebuilderpass.cpp
    void pass();
    void processRow(size_t position);
    void readCurrent(size_t position, int row);
    // Whether the row at position (of the working order) is one a saved
    // filter excludes; excludedRow asks the same of a source row.
    bool excluded(size_t position);
    bool excludedRow(int row) const;
    // bmFull: the row's level values join the value lists' texts.
    void collectTexts(size_t position);
    bool differsFromPrevious(const Level &level, size_t position);
    quint32 equalityId(const Level &level, size_t position);
    void merge();
    double *lastRowNumbers();
    qint64 *largeCells(int row) { return m_out.largeValues.data() + size_t(row) * m_large.size(); }
    // The cell of 64-bit integer summary k in the last result row, as it
    // reads now.
    qint64 lastLargeCell(size_t k) const;
    // Throws when a merge of the current row would take a sum of 64-bit
    // integers past its cell.
    void checkLargeMerge() const;
    bool mergeRun(size_t begin, size_t end);
    // Where summary r's number sits in a row of a run's numbers.
    size_t runOffset(size_t r) const { return m_order.holdsRecords() ? m_order.slot(r) : r; }
    const qint64 *largeRunNumbers(size_t begin, size_t end, size_t *stride);
    bool largeRunFits(const qint64 *numbers, size_t stride, size_t rows) const;
    void mergeLargeRun(const qint64 *numbers, size_t stride, size_t rows, qint64 *cells, size_t kept);

    // Grouped rows: a row of more than one source row is a merged one.
    bool isGroupOfMany(int row) const;
    void treatAsMerged();

    // cubebuildersubtotals.cpp
    // The value a source row (or a group) gives summary r's accumulators.
    double accumulatorValue(size_t r) const;
    qint64 largeAccumulatorValue(size_t k) const;
    // The accumulators as total rows show them: an average of grouped rows
    // is their sum over their count.
    const double *shownTotals(const double *accumulators, qint64 weight);
    void accumulate();
    void accumulateLarge();
    // The value of summary r in a subtotal or total row, from its accumulators.
    qint64 largeTotal(size_t r, double accumulator, TLargeSum largeAccumulator) const;
    void emitSubtotals(int level);
    void emitGrandTotal();
    void fillTotalRow(size_t row, const double *totals, const std::vector<qint64> &largeValues);
    void evaluateRow(int row);
    void finishPending();
    // The drill index: a processed row, or a run of them, joins the last
    // result row (a detail row, which it merged into or made).
    quint32 drillSize() const { return quint32(m_drillCount); }
    void drillRow(quint32 row);
    void drillRun(size_t begin, size_t end);

    TUniCube &m_cube;
    TMemTable *m_source = nullptr;
    // Grouped rows from the cube's feed: the column of each row's count of
    // source rows, -1 for a table of source rows.
    int m_weightColumn = -1;
    int m_currentRow = -1; // the source row whose numbers m_current holds
    // Grouped rows: source rows in each level's accumulators and the total's.
    std::vector<qint64> m_levelWeights;
    qint64 m_totalWeight = 0;
    std::vector<double> m_shownTotals;
    TMemTable *m_result = nullptr;
    TBuildMode m_mode;
    bool m_showSummaries = false;

    // Every dimension of the index, in index order.
    std::vector<std::unique_ptr<TDimensionIds>> m_indexIds;
    // Dimensions that only filter (filterOnly, with SavedFilters): their
    // exclusions, over ids of their own; never in the keys.
    std::vector<std::unique_ptr<TDimensionIds>> m_filterIds;
    std::vector<Level> m_filters;
    std::vector<Level> m_levels;
    std::vector<Summary> m_summaries;

    // Source rows in index order.
    TSortedRows m_order;
    bool m_prefiltered = false;
    bool m_checkExclusions = false;
    // Rows with the key of the row processed before them merge into it
    // without comparing levels, when the key holds every level exactly.
    bool m_fastRuns = false;
    size_t m_lastProcessed = size_t(-1);
    bool m_anyPreviousEmpty = true;
    bool m_hasTextSummaries = false;
    // Runs are merged summary by summary when nothing else can happen
    // between their rows (no OnBuilding, formulas that need no more than
    // the last merge, numbers that need no conversion).
    bool m_bulkRuns = false;
    std::vector<double> m_runAccumulators;
    std::vector<double> m_runSaved;
    std::vector<double> m_runNumbers;
    std::vector<qint64> m_runLarge;

    Rows m_out;
    std::vector<quint32> m_rowIds; // equality ids of the row being processed
    std::vector<quint8> m_cleared; // its levels that repeat the previous row
    std::vector<double> m_current; // its summary values
    std::vector<long double> m_variables;
    std::vector<double> m_levelTotals; // (levels - 1) x summaries
    std::vector<double> m_totals;
    // Summaries of 64-bit integers: their positions among the summaries,
    // the row's values, and their accumulators ((levels - 1) x large, and
    // one each) beside the doubles, which stAverage uses.
    std::vector<size_t> m_large;
    std::vector<qint64> m_currentLarge;
    std::vector<TLargeSum> m_largeLevelTotals;
    std::vector<TLargeSum> m_largeTotals;
    bool m_latch = true;
    bool m_lazyEvaluation = false;
    int m_pendingRow = -1;
    bool m_collecting = false; // bmFull, once the saved lists were cleared

    bool m_keepDrill = false;
    // Room for every row of the order, the first m_drillCount processed.
    TBigBuffer<quint32> m_drillRows;
    size_t m_drillCount = 0;
    // The order puts each row into m_drillRows at its place itself, when
    // every row of the order is processed.
    bool m_drillPlaced = false;
    // Per level but the last: where the rows of its current group begin.
    std::vector<quint32> m_groupBegin;
};
