#pragma once

// The in-memory table: this header is the one to include; it brings the
// column, the field and the date stamps with it.
//
// memcolumn.h/.cpp: a column's typed storage (TMemColumn, TFieldDef);
// memfield.h/.cpp: a column through the cursor (TMemField);
// tabledates.h/.cpp: date/time stamps and day serials;
// tableformat.h/.cpp: values as text and back, display pictures;
// tablevalues.h/.cpp: collation, value conversion for a column;
// memtable.cpp: structure, content, field look-up, data packet, notifications;
// memtableorder.cpp: the index, the filter and the visible rows in order;
// memtablecursor.cpp: the cursor, the edit buffer and cell storage;
// memtablebulk.cpp: bulk writing without the cursor;
// tablefilter.h: the filter expression (its own map); packet.cpp: the data packet.

#include "platform/table/memcolumn.h"
#include "platform/table/memfield.h"
#include "platform/table/tabledates.h"

#include <QByteArray>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QIODevice;
class TFilterNode;
class TPacketSource;
class TFilterPlan;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

// The in-memory table every part of the program uses: typed, column-wise
// storage, one current index, a filter, a cursor with an edit buffer, and
// the data packet (docs/formats/packet.md) as its whole-content form.
class TMemTable : public QObject
{
    Q_OBJECT
public:
    explicit TMemTable(QObject *parent = nullptr);
    ~TMemTable() override;

    TMemTable(const TMemTable &) = delete;
    TMemTable &operator=(const TMemTable &) = delete;

    // ---- Life and structure
    bool active() const { return m_active; }
    // Leaves the table closed and empty; the column definitions stay.
    void close();

    // Column definitions; only while closed.
    void clearFields();
    void addField(const QString &name, TFieldType type, int size = 0, bool required = false);
    const QList<TFieldDef> &fieldDefs() const { return m_defs; }
    // Sets the size of a text column of an open table whose texts were
    // written with another size (rows read before the longest text is
    // known); every text the column holds must fit (EZyrError otherwise).
    void setFieldSize(int column, int size);
    // Opens an empty table with the defined columns.
    // Raises "No fields defined.  Cannot create dataset" when there is none.
    void createDataSet();

    // ---- The one index. Its fields are ";"-separated (a trailing ";" is
    // accepted); the fields in descFields sort descending. It becomes current
    // at once: rows are visited in its order, also while rows are inserted.
    // Texts order by QLocale() collation, numbers and dates by value, nulls
    // first (last in a descending field); equal keys keep insertion order.
    void setIndex(const QString &name, const QString &fields, const QString &descFields = QString());
    void clearIndex();
    const QString &indexName() const { return m_indexName; }
    const QString &indexFieldNames() const { return m_indexFields; }
    const QString &indexDescFields() const { return m_indexDesc; }

    // ---- Data packet
    QByteArray data() const;
    // Closes, takes columns and rows, opens. A block that is not a packet
    // raises EZyrError and leaves the table as it was.
    void setData(const QByteArray &packet);
    // The same from a source read in pieces (a file's packet is never held
    // whole beside the table). Failures of the source itself propagate as
    // they are; source.failed() tells them from a block that is not a packet.
    void setData(TPacketSource &source);
    void setDataNull(); // closed and empty, no columns (the definitions stay)
    void loadFromStream(QIODevice &device);
    void saveToStream(QIODevice &device) const;
    // Copies another table's columns and rows (not its index or filter) and opens.
    void assignDataFrom(const TMemTable &other);

    // ---- Cursor (positions count visible rows: index order, filter applied)
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const; // 1-based; 0 when empty or inserting
    void setRecNo(int recNo);
    int recordCount() const;
    void append(); // the new row goes after the last row (index order decides after post)
    void insert(); // the new row is placed by the index after post
    void edit();
    void post();
    void cancel();
    // Deleting the last row leaves the cursor on the new last row.
    void deleteRecord();
    TDataSetState state() const;
    // Physical row under the cursor, -1 when none.
    int currentRow() const;

    // ---- Fields
    int fieldCount() const { return int(m_columns.size()); }
    TMemField *field(int index) const;
    TMemField *findField(const QString &name) const; // case-insensitive; nullptr when absent
    TMemField *fieldByName(const QString &name) const; // raises "Field 'X' not found"
    QList<TMemField *> fieldList(const QString &names) const; // ";"-separated, in that order
    int fieldIndex(const QString &name) const; // -1 when absent
    QStringList fieldNames() const;

    // ---- Filter
    // Comparisons (= <> < > <= >=), LIKE with % and _, IS [NOT] NULL, AND,
    // OR, NOT, parentheses; literals are numbers or quoted texts (dates too).
    // Parsed here; a malformed filter raises EZyrError and the old one stays.
    void setFilter(const QString &text);
    const QString &filter() const { return m_filterText; }
    void setFilterOptions(TFilterOptions options);
    TFilterOptions filterOptions() const { return m_filterOptions; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // ---- Views. While controls are disabled no notification is sent; the
    // last enable sends one dataSetChanged, and activeChanged only when the
    // open state differs from the one at the first disable.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ---- Columnar access
    const TMemColumn &column(int index) const { return *m_columns[size_t(index)]; }
    int rowCount() const { return m_rowCount; } // physical rows, filter ignored
    // Visible rows in index order: position -> physical row.
    const std::vector<int> &order() const { return m_order; }
    int physicalRow(int position) const { return m_order[size_t(position)]; }
    // Position of a physical row among the visible rows, -1 when filtered out.
    int positionOfRow(int row) const;
    QVariant value(int column, int row) const { return this->column(column).value(row); }
    QString displayText(int column, int row) const { return this->column(column).displayText(row); }

    // ---- Bulk writing without the cursor. beginBulk appends rowCount null
    // rows and returns the first one's physical row; the setters write any
    // physical row; endBulk re-sorts and notifies. Values are not checked
    // against the column kind beyond what the signature implies.
    int beginBulk(int rowCount);
    void setInteger(int column, int row, qint64 value);
    void setBoolean(int column, int row, bool value);
    void setReal(int column, int row, double value);
    void setDateTime(int column, int row, qint64 stamp);
    void setString(int column, int row, const QString &value);
    // Code of a text in a string column's dictionary, added when new (cut to size).
    // Room for that many more distinct texts in a text column (and that
    // many characters of them), ahead of a bulk write of many.
    void reserveStrings(int column, int more, qsizetype chars = 0);
    quint32 stringCode(int column, const QString &value);
    // The code of a text the caller knows the column does not hold yet
    // (such as distinct texts of another column, none of them held), added
    // without looking it up: much quicker for a million texts. The text is
    // cut to the column's size.
    quint32 appendNewString(int column, QStringView value);
    // The same for the texts codes[0..count) of another column's
    // dictionary, copied on threads when many; each is cut to
    // the column's size, and the cut texts must stay distinct. The code of
    // the first; the others follow it.
    quint32 appendStringsFrom(
        int column, const TStringDictionary &source, const quint32 *codes, qsizetype count);
    void setStringCode(int column, int row, quint32 code);
    void setCellNull(int column, int row);
    void setCell(int column, int row, const QVariant &value);
    void endBulk();
    bool inBulk() const { return m_bulk; }

signals:
    void activeChanged(bool active);
    // Rows, values, order or filter changed: views reread everything.
    void dataSetChanged();
    void cursorMoved();
    void stateChanged();

private:
    friend class TMemField;
    friend class TPacketReader;
    friend class TPacketWriter;
    friend class TBulkFill;

    struct Snapshot;

    void requireClosed() const;
    void requireActive() const;
    void requireEditing() const;
    void checkBrowseMode();
    void makeFields();
    void retireFields(std::vector<std::unique_ptr<TMemField>> &fields,
        const std::vector<std::unique_ptr<TMemColumn>> &columns);
    void bindIndex();
    void bindFilter();
    void rebuildOrder();
    void sortRows(std::vector<int> &rows) const;
    int compareRows(int a, int b) const;
    bool rowLess(int a, int b) const;
    bool rowPasses(int row) const;
    int placeRow(int row); // inserts a row into the visible order; its position or -1
    void writeStored(int column, int row, const QVariant &stored);
    QVariant storedAt(int column, int row) const;
    QVariant currentStored(int column) const;
    void installContent(QList<TFieldDef> defs, std::vector<std::unique_ptr<TMemColumn>> columns, int rows);
    void notifyData();
    void notifyActive();
    void notifyCursor();
    void notifyState();
    void moveToPosition(int position);
    void resetCursor();
    int checkColumn(int column) const;
    void checkCell(int column, int row) const;

    QList<TFieldDef> m_defs;
    // The name keys (fieldNameKey) of m_defs, so that adding a field checks
    // for a duplicate in one look-up instead of a scan (65,535 columns took
    // 16 s).
    QSet<QString> m_defNames;
    void rebuildDefNames();
    std::vector<std::unique_ptr<TMemColumn>> m_columns;
    // The column of each name key, so that fieldIndex is one look-up; kept
    // with m_columns (installContent, setDataNull).
    QHash<QString, int> m_columnIndex;
    void rebuildColumnIndex();
    std::vector<std::unique_ptr<TMemField>> m_fields;
    std::vector<std::unique_ptr<TMemField>> m_retiredFields;
    bool m_active = false;
    int m_rowCount = 0;

    // Index
    QString m_indexName;
    QString m_indexFields;
    QString m_indexDesc;
    std::vector<int> m_keyColumns;
    std::vector<bool> m_keyDesc;

    // Visible rows (filter applied) in index order
    std::vector<int> m_order;

    // Filter
    QString m_filterText;
    std::shared_ptr<const TFilterNode> m_filterTree; // as parsed
    std::unique_ptr<TFilterPlan> m_filterPlan; // the tree bound to the columns; null without one
    TFilterOptions m_filterOptions;
    bool m_filtered = false;

    // Cursor
    int m_position = -1; // into m_order; -1 when empty
    int m_currentRow = -1;
    bool m_eof = true;
    bool m_bof = true;
    TDataSetState m_state = dsInactive;
    std::vector<QVariant> m_buffer; // edit buffer in stored form, one per column
    bool m_modified = false;
    bool m_insertAppend = true;
    int m_insertBefore = -1;

    // Bulk
    bool m_bulk = false;

    // Views
    int m_disableCount = 0;
    bool m_activeAtDisable = false;
    bool m_pendingData = false;
    bool m_pendingCursor = false;
    bool m_pendingState = false;
};
