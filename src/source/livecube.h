#pragma once

// A live cube: a cube whose builds run on a PostgreSQL server (or any
// engine speaking its protocol and dialect). Each build sends one aggregate
// query over the user's query; the server groups the rows, and only the
// groups come back. The cube's own builder then orders them, merges
// neighbours, applies the saved filters and makes subtotals, totals,
// calculated summaries and captions, so the views see the result table a
// cube file would give (docs/live-cubes.md lists where it differs).
//
// Source rows never come into the program. Every build opens its own
// read-only connection, so that a server that went away since the last
// build fails that build alone; the cube then keeps its last result.

#include "cube/cubedrill.h"
#include "cube/livecubefile.h"
#include "cube/unicube.h"
#include "source/rowsource.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TLiveCube : public TCubeFeed
{
public:
    // Opens a live cube into cube (an empty cube, not built yet): connects
    // and describes the query without running it, applies the definition,
    // gives the cube a source table of the query's columns without rows, and
    // becomes the cube's feed. Nothing is built: the first build is the
    // caller's cube.BuildCube(). fileName names the file in messages.
    // Throws EPasswordNeeded when the server wants a password libpq does not
    // have, EUsageError for a URL that is not PostgreSQL's or holds a
    // password, EZyrError for a server that cannot be reached, a query that
    // is not one statement or a definition that does not fit the query.
    TLiveCube(const TLiveCubeFile &file, TUniCube &cube, const QString &fileName,
        const QString &password = QString());
    // Detaches from the cube (which keeps its last result); the cube may
    // also go first.
    ~TLiveCube() override;
    TLiveCube(const TLiveCube &) = delete;
    TLiveCube &operator=(const TLiveCube &) = delete;

    TUniCube &cube() const { return m_cube; }
    const QString &url() const { return m_url; }
    const QString &query() const { return m_query; }
    // The query's columns, as the cube's source table has them.
    const QList<TFieldDef> &columns() const { return m_columns; }
    // liveCubeConfirmationKey of this cube's URL and query.
    QString confirmationKey() const;
    // The file of the cube as it stands (for "save as"): the same source.
    TLiveCubeFile currentFile() const;

    // Progress and cancel of every query from now on (builds and value
    // lists): onProgress is called about every tenth of a second while the
    // server works and with the groups read so far; false sends the server a
    // cancel request, and the build throws ESourceCancelled. rowLimit is
    // ignored.
    void setReadControl(const TReadControl &control) { m_control = control; }

    // The aggregate query the cube's definition as it stands sends.
    QString aggregateQuery() const;
    // Groups the last build read.
    qint64 lastGroupCount() const { return m_lastGroups; }

    // The distinct values of a dimension (SELECT DISTINCT over the query),
    // as the cube's cells show them, in the dimension's order, each text
    // once (without regard to case, the first met kept).
    QStringList distinctValues(const QString &dimension);
    // The same put into the dimension's SavedValues, for a filter window of
    // a dimension no build has listed.
    void loadSavedValues(const QString &dimension);

    // The most source rows a drill-down reads.
    static constexpr qint64 drillLimit = 100000;
    // The source rows behind a result row of the cube's last build (a
    // physical row of its result table, as for TCubeDrill::rowsOf): the
    // rows of the groups our builder merged into it, at most limit of them
    // (more is set when the source has others), in the groups' index order.
    // Which groups those are, the builder tells by building once more over
    // the last build's groups; one SELECT over the query then narrows the
    // rows by the groups' values (bound parameters) and each row read is
    // kept when its values are those of one of the groups, so that the
    // saved filters (which match display texts, as SQL cannot) act exactly
    // as in the build. Read-only, with the read control's progress and
    // cancel. Throws EZyrError as a build does, and when the cube has no
    // result of a build or the row is outside it.
    TCubeDrillRows drillRows(int resultRow, qint64 limit = drillLimit);
    // The statement and parameters the last drillRows sent.
    const QString &lastDrillQuery() const { return m_drillQuery; }
    const QList<QByteArray> &lastDrillParameters() const { return m_drillParameters; }

    // TCubeFeed. It serves any cube over the live cube's source table, such
    // as the chart's working cube.
    TMemTable *groupedRows(TUniCube &cube) override;
    int weightColumn() const override { return m_weightColumn; }
    int maximumColumn(int summaryColumn) const override;
    int minimumColumn(int summaryColumn) const override;

private:
    // One column of the aggregate query.
    struct Output {
        QString expression; // SQL
        TFieldDef def; // its column in the grouped table
        unsigned typeId = 0; // the server's type of its values
        enum { Plain, Count, Maximum, Minimum } role = Plain;
        QString summary; // Maximum, Minimum: the summary's column
    };
    // For cube: the live cube's own or another over the same source (the
    // chart's working cube).
    std::vector<Output> outputs(const TUniCube &cube, int *groupColumns) const;
    QString aggregateQuery(const TUniCube &cube) const;
    int queryColumn(const QString &name) const;
    QString context() const;

    TUniCube &m_cube;
    QPointer<TUniCube> m_alive;
    QString m_fileName;
    QString m_url;
    QString m_query; // as the file gives it
    QString m_subquery; // without a final ";"
    QString m_password;
    QList<TFieldDef> m_columns;
    std::vector<unsigned> m_typeIds;
    TReadControl m_control;
    std::unique_ptr<TMemTable> m_schema; // the cube's DecisionDataset
    std::shared_ptr<TMemTable> m_rows; // the last build's groups
    // The groups of the last build of the live cube's own cube (not of
    // another it served): the first keyColumns columns group, each the
    // query's column queryColumns[i].
    struct BuiltGroups {
        std::shared_ptr<TMemTable> table;
        std::vector<int> queryColumns;
    } m_built;
    QString m_drillQuery;
    QList<QByteArray> m_drillParameters;
    int m_weightColumn = -1;
    std::vector<int> m_maximum; // by grouped-table column, -1 where none
    std::vector<int> m_minimum;
    qint64 m_lastGroups = 0;
};
