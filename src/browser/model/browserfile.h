#pragma once

#include "browser/model/detailindex.h"
#include "platform/table/memtable.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// A browser report (.pbw, docs/formats/browser.md): a chain of tables, each
// the detail of the one before it by "MID" = "LID", each with a column
// layout and optional footer summaries.

// The pattern a number with D decimals is shown with: "#,##0", and for D > 0
// "." and D zeros.
QString DecimalsFormat(int decimals);

enum TBrowserSummaryKind { skNone, skSum, skAverage };

// One column record as the file holds it.
struct TBrowserColumnRecord {
    QString caption;
    qint16 width = 100;
    qint16 fieldIndex = 0;
    quint8 summaryKind = 0; // 1 sum, 3 average, anything else none
    quint8 decimals = 0;
};

// A column of a level: the record, and what it means for the level's table.
struct TBrowserColumn {
    TBrowserColumnRecord record;
    QString fieldName; // the name of the field the record's index picks
    TBrowserSummaryKind summary = skNone;
    // DecimalsFormat of the record's decimals when there is a summary, else empty.
    QString summaryFormat;

    const QString &caption() const { return record.caption; }
    int width() const { return record.width; }
    int fieldIndex() const { return record.fieldIndex; }
    int decimals() const { return record.decimals; }
};

class TBrowserLevel
{
public:
    TBrowserLevel();
    ~TBrowserLevel();

    TMemTable &DataSet() { return *m_table; }
    const TMemTable &DataSet() const { return *m_table; }
    const QList<TBrowserColumn> &Columns() const { return m_columns; }
    // The footer row (and the group footers) show when any column has a summary.
    bool FooterVisible() const { return m_footer; }
    // Field indexes of "LID" (key for the next level) and "MID" (key to the
    // level above); -1 when the table has none.
    int MasterKeyField() const { return m_lidField; }
    int DetailKeyField() const { return m_midField; }

    // The summary of a column over some physical rows of this level: a double,
    // or a null QVariant when no row has a number (average of nothing, a
    // text column). Nulls are skipped; an average divides by the non-null count.
    QVariant Summary(const TBrowserColumn &column, std::span<const int> rows) const;
    QVariant Summary(const TBrowserColumn &column) const; // over every row

private:
    friend class TBrowserFileReader;
    friend class TBrowserReport;
    std::unique_ptr<TMemTable> m_table;
    QList<TBrowserColumn> m_columns;
    bool m_footer = false;
    int m_lidField = -1;
    int m_midField = -1;
};

class TBrowserReport
{
    Q_DECLARE_TR_FUNCTIONS(TBrowserReport)
public:
    TBrowserReport();
    ~TBrowserReport();
    TBrowserReport(TBrowserReport &&other) noexcept;
    TBrowserReport &operator=(TBrowserReport &&other) noexcept;

    // Reads the file and replaces this report with it. Anything wrong throws
    // EZyrError naming the file (and the offset) and leaves this report as it
    // was; a file without the signature gives "'%1' is not a browser report file".
    void LoadBrowserFile(const QString &fileName);
    // The same, from bytes already read; fileName only names them in errors.
    void LoadBrowserBytes(const QByteArray &bytes, const QString &fileName);

    // Removes every level, deepest first; the title stays.
    void ClearLevels();
    // Replaces the report with one made in memory: a title and one level
    // over table (an open table, taken), with a column per record (its
    // field index into the table). Throws EZyrError for a field index
    // outside the table, and then keeps the report as it was.
    void SetTable(
        const QString &title, std::unique_ptr<TMemTable> table, const QList<TBrowserColumnRecord> &columns);

    const QString &Title() const { return m_title; }
    int LevelCount() const { return int(m_levels.size()); }
    TBrowserLevel &Level(int k) { return *m_levels[size_t(k)]; }
    const TBrowserLevel &Level(int k) const { return *m_levels[size_t(k)]; }

    // Physical rows of level k + 1 under the physical row masterRow of level
    // k, in their table's physical order. Empty for the last level.
    std::span<const int> detailRows(int k, int masterRow) const;
    bool hasDetails(int k, int masterRow) const { return !detailRows(k, masterRow).empty(); }

    // After a load replaced the report, so that views reset.
    std::function<void(TBrowserReport &sender)> OnLoaded;

private:
    friend class TBrowserFileReader;
    QString m_title;
    std::vector<std::unique_ptr<TBrowserLevel>> m_levels;
    // m_details[k]: rows of level k + 1 by the rows of level k.
    std::vector<TDetailIndex> m_details;
};
