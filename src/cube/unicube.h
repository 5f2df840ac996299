#pragma once

#include "cube/cubefields.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TCubeDrillIndex;
struct TCubeBuildShape;
class TMemTable;
class TMemField;
class TUniCube;

enum TBuildMode {
    bmFull, // the build refills the shown dimensions' SavedValues from every row
    bmNormal, // the build keeps the saved lists
};
// Both apply the shown dimensions' SavedFilters.

// Rows a cube's builds read from elsewhere instead of its DecisionDataset:
// a live cube's database, which groups the source rows itself. Before each
// build the feed gives a table of one row per group of the cube's current
// definition: the dimensions' columns, each active summary's column holding
// the group's sum, and beside them the group's row count and, for maximum
// and minimum summaries, the group's extremes. The build treats a row of
// more than one source row as a merged one.
class TCubeFeed
{
public:
    virtual ~TCubeFeed();
    // The grouped rows for cube's definition as it stands; a failure throws
    // and the build fails with the cube's result untouched.
    virtual TMemTable *groupedRows(TUniCube &cube) = 0;
    // Columns of that table: the source rows of each row, and per summary
    // column its group maximum and minimum (-1 when not there).
    virtual int weightColumn() const = 0;
    virtual int maximumColumn(int summaryColumn) const = 0;
    virtual int minimumColumn(int summaryColumn) const = 0;
};

// The cube: field definitions, a source table (DecisionDataset) and the
// result table the build fills, which views show as the cube's data set.
//
// Views learn of builds through the signals, any number of them; the On…
// events are the cube's own single handlers for whoever owns the cube (they
// are named in the cube file and cleared by it).
class TUniCube : public QObject, public TFieldTypeSource
{
    Q_OBJECT
public:
    // Sender first, as every event of the program. OnGridLayout gets nullptr.
    using TNotifyEvent = std::function<void(QObject *sender)>;
    // Process: 1-based position of the working-table row about to be processed.
    using TBuildCubeEvent = std::function<void(QObject *sender, int process)>;

    explicit TUniCube(QObject *parent = nullptr);
    ~TUniCube() override;

    // The component name a cube stream gives (not used otherwise).
    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    int Tag() const { return m_tag; }
    void SetTag(int value) { m_tag = value; }

    TCubeFields *Dimensions() const { return m_dimensions.get(); }
    TCubeFields *Summaries() const { return m_summaries.get(); }

    TMemTable *DecisionDataset() const { return m_source; }
    // Attaches the cube to a source table: refreshes the fields' DataType,
    // follows the source's open state from now on, and builds when it is open.
    // A setter that builds: it keeps the property's established name, as
    // SetShowSummaries does; no other setter of the program builds a cube.
    void SetDecisionDataset(TMemTable *value);

    bool ShowSummaries() const { return m_showSummaries; }
    // Rebuilds at once when the value changes and the source is open (a
    // setter that builds, under the property's established name).
    void SetShowSummaries(bool value);

    const QString &TotalString() const { return m_totalString; }
    void SetTotalString(const QString &value) { m_totalString = value; }
    const QString &FinalTotalString() const { return m_finalTotalString; }
    void SetFinalTotalString(const QString &value) { m_finalTotalString = value; }

    TBuildMode BuildMode() const { return m_buildMode; }
    void SetBuildMode(TBuildMode value) { m_buildMode = value; }

    // The result table, created with the cube and owned by it.
    TMemTable *DataSet() const { return m_result.get(); }
    // The result-table field of the first shown dimension; nullptr when none
    // is shown. Set by every build.
    TMemField *FirstDimensionField() const { return m_firstDimensionField; }

    TNotifyEvent OnBeforeBuilding;
    TBuildCubeEvent OnBuilding;
    TNotifyEvent OnAfterBuilding;
    // Called after a completed build, before built() and OnAfterBuilding,
    // with no sender. Not streamed. Kept under its established name for an
    // owner that lays out a grid itself; no view of the program sets it any
    // more (the grid lays out its columns on built()), only tests do.
    TNotifyEvent OnGridLayout;

    // Rebuilds the result table from the source (see cubebuilder.cpp).
    void BuildCube();

    // Which source rows each result row of the last build stands for
    // (cubedrill.h); null before a build, after a build that kept none, or
    // once the source is gone.
    const TCubeDrillIndex *DrillIndex() const { return m_drillIndex.get(); }
    // Whether builds keep it (on at creation); a cube built only to be read
    // once, such as the chart's working cube, turns it off.
    bool KeepsDrillIndex() const { return m_keepsDrillIndex; }
    void SetKeepsDrillIndex(bool value) { m_keepsDrillIndex = value; }

    // The shape of the build that made the result (cubebuildshape.h); null
    // before a build, after one that failed, and once the source is gone.
    const TCubeBuildShape *LastBuildShape() const { return m_lastBuildShape.get(); }

    // A feed (not owned; nullptr: none) replaces the source's rows in every
    // build; the DecisionDataset then only gives the columns and their
    // types, and a build needs it open as ever.
    TCubeFeed *Feed() const { return m_feed; }
    void SetFeed(TCubeFeed *feed) { m_feed = feed; }

    // First definition whose CubeFieldName equals name, ASCII letters
    // compared without case; nullptr when none.
    TDimensionField *FindDimension(const QString &name) const;
    TSummaryField *FindSummary(const QString &name) const;

    // Names of the dimensions with Active and Show, each followed by ";".
    QString PivotFieldNames() const;
    // Names of the shown dimensions (Active, Show, OpenActive), each followed by ";".
    QString ShownFieldNames() const;
    // The working table's index: the dimensions that take part, and those
    // of them ordered descending; each name followed by ";".
    void IndexFieldNames(QString *fields, QString *descFields) const;
    // Whether a dimension takes part in the build (the index and the
    // grouping): Active and opened, and not filterOnly; one not shown that another dimension's
    // SortBy names only while such a dimension is Active and opened, so that
    // a hidden sort key never splits the groups of the dimensions shown.
    bool takesPart(const TDimensionField *dimension) const;
    // Names of the active summaries separated by ";" (none after the last).
    QString SummaryFieldNames() const;

    // Puts the dimensions in list's order, each SortBy partner immediately
    // before its dimension; dimensions not listed follow in their old order.
    void ReorderDimensions(const TCubeFields &list);

    // For the field definitions: true and the type when the source has a
    // column of that name (case-insensitive).
    bool hasSource() const { return m_source != nullptr; }
    bool sourceFieldType(const QString &name, TFieldType *type) const override;

signals:
    // A build starts (before OnBeforeBuilding): the definition is read now.
    void aboutToBuild();
    // A build completed: the result table and the saved value lists are
    // final. Emitted after OnGridLayout and before OnAfterBuilding. A build
    // that fails emits buildFailed() instead; the rows built so far stay.
    void built();
    void buildFailed();
    // Now and then during a long build (never during a short one): done of
    // total rows of the working order passed. A listener may let the event
    // loop run without user input; BuildCube refuses to start another build
    // of this cube meanwhile.
    void buildProgress(qint64 done, qint64 total);

private:
    friend class TCubeBuilder;
    // The chart's working cube takes its rows from its cube's result where
    // they are the same (chartcube.cpp).
    friend bool takeChartRowsFromResult(TUniCube &work, const TUniCube &cube);

    void SourceStateChanged();
    void detachSource();

    std::unique_ptr<TCubeFields> m_dimensions;
    std::unique_ptr<TCubeFields> m_summaries;
    std::unique_ptr<TMemTable> m_result;
    TMemTable *m_source = nullptr;
    QMetaObject::Connection m_sourceStateLink;
    QMetaObject::Connection m_sourceDestroyedLink;
    bool m_showSummaries = false;
    QString m_totalString;
    QString m_finalTotalString;
    TBuildMode m_buildMode = bmFull;
    TMemField *m_firstDimensionField = nullptr;
    TCubeFeed *m_feed = nullptr;
    int m_tag = 0;
    bool m_destroying = false;
    bool m_building = false; // between aboutToBuild() and the end of the work
    bool m_keepsDrillIndex = true;
    std::unique_ptr<TCubeDrillIndex> m_drillIndex;
    std::unique_ptr<TCubeBuildShape> m_lastBuildShape;
};
