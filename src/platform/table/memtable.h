#pragma once

#include "platform/table/columnalloc.h"
#include "platform/table/fieldtype.h"

#include <QByteArray>
#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QIODevice;
class TMemTable;
class TFilterNode;

// How a column stores its values. Every supported TFieldType maps to one.
enum class TColumnKind {
    String, // dictionary of distinct texts + one 32-bit code per row
    Integer, // 32-bit, or 64-bit for ftLargeint
    Boolean, // 0 or 1, stored like a 32-bit integer
    Real, // double
    DateTime, // milliseconds of a naive date/time, see dateTimeToStamp
};

TColumnKind columnKindOf(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup };

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

// Date/time cells hold a naive date and time (no time zone) as milliseconds
// since 1970-01-01 00:00. ftDate cells hold midnight, ftTime cells hold the
// time of day on 1970-01-01. The QDateTime we hand out is in UTC so that no
// daylight-saving gap can shift it; only its date() and time() mean anything.
qint64 dateTimeToStamp(const QDateTime &value);
qint64 dateToStamp(QDate value);
qint64 timeToStamp(QTime value);
QDateTime stampToDateTime(qint64 stamp);
QDate stampToDate(qint64 stamp);
QTime stampToTime(qint64 stamp);

// A column definition, as given to addField and carried by the data packet.
struct TFieldDef {
    QString name;
    TFieldType dataType = ftUnknown;
    int size = 0; // characters for text columns (0: no limit); unused otherwise
    bool required = false;
};

// The typed storage of one column. Read-only to everyone but the table; rows
// are physical rows 0..rowCount()-1 (see TMemTable::physicalRow for the
// index order). Values of null rows read as 0 / code of "" never assumed:
// test isNull first.
class TMemColumn
{
public:
    const QString &name() const { return m_def.name; }
    TFieldType dataType() const { return m_def.dataType; }
    TColumnKind kind() const { return m_kind; }
    int size() const { return m_def.size; }
    bool required() const { return m_def.required; }
    const TFieldDef &definition() const { return m_def; }
    int rowCount() const { return m_rowCount; }

    bool hasNulls() const { return m_nullCount > 0; }
    bool isNull(int row) const { return m_nullCount > 0 && ((m_nulls[size_t(row) >> 6] >> (row & 63)) & 1u); }

    // Integer and Boolean kinds.
    qint64 integer(int row) const { return m_wide ? m_int64[size_t(row)] : m_int32[size_t(row)]; }
    // Real kind.
    double real(int row) const { return m_real[size_t(row)]; }
    // DateTime kind: the stamp (see dateTimeToStamp).
    qint64 dateTime(int row) const { return m_int64[size_t(row)]; }
    // String kind: the row's code into dictionary().
    quint32 stringCode(int row) const { return m_codes[size_t(row)]; }
    const QString &string(int row) const { return m_dictionary[qsizetype(m_codes[size_t(row)])]; }

    // String kind: the distinct texts, each once (an entry may be unused after
    // rows were changed or deleted). Texts are already cut to the column size,
    // and a text is its own display text, so per-value work can be done once
    // per entry.
    const QList<QString> &dictionary() const { return m_dictionary; }
    // String kind: position of a dictionary entry in QLocale() collation order
    // (equal texts under the collation share a rank). Computed on first use.
    quint32 collationRank(quint32 code) const;
    const std::vector<quint32> &collationRanks() const;
    // String kind: the code of a text, or -1 when no row can hold it.
    qint64 findCode(const QString &text) const;

    // Any non-string kind as a double: integers, booleans 0/1, reals, dates as
    // days since 1899-12-30 (the usual date serial). Null reads 0.
    double number(int row) const;
    // The cell as a variant: null is a null QVariant of the column's type;
    // strings QString, integers qlonglong, booleans bool, reals double,
    // ftDate QDate, ftTime QTime, other date/times QDateTime.
    QVariant value(int row) const;
    // The null QVariant of the column's type, as value() gives for a null row.
    QVariant nullValue() const;
    // The cell as a grid shows it: numbers through the display format,
    // dates and times in QLocale() short formats, null as empty.
    QString displayText(int row) const;
    // The display text a value of this column would have (same rules).
    QString displayTextOf(const QVariant &value) const;
    // The text asString gives: numbers without group separators.
    QString text(int row) const;

    // Numeric picture such as "#,##0" or "#,##0.00"; empty: plain locale text.
    const QString &displayFormat() const { return m_displayFormat; }
    const QString &displayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    bool visible() const { return m_visible; }

private:
    friend class TMemTable;
    friend class TMemField;
    friend class TPacketReader;
    friend class TPacketWriter;

    void init(const TFieldDef &def);
    void resize(int rows); // new rows are null
    void setNullFlag(int row, bool null); // a null row's value is zeroed
    void eraseRow(int row);
    void insertNullRow(int row);
    quint32 intern(const QString &text); // text already cut to size
    void reserveStrings(qsizetype more); // room for that many more distinct texts
    void buildCodeIndex();
    QString cut(const QString &text) const;

    TFieldDef m_def;
    TColumnKind m_kind = TColumnKind::String;
    bool m_wide = false; // Integer kind: 64-bit storage
    int m_rowCount = 0;
    qint64 m_nullCount = 0;
    TColumnVector<quint64> m_nulls; // one bit per row, set = null
    TColumnVector<qint32> m_int32;
    TColumnVector<qint64> m_int64;
    TColumnVector<double> m_real;
    TColumnVector<quint32> m_codes;
    QList<QString> m_dictionary;
    QHash<QString, quint32> m_codeOf; // built on first write after a load
    bool m_codeOfValid = false;
    mutable std::vector<quint32> m_ranks;
    mutable bool m_ranksValid = false;
    QString m_displayFormat;
    QString m_displayLabel;
    bool m_visible = true;
};

// A column seen through the cursor: the values of the current record (the
// edit buffer while editing or inserting). Owned by its table and alive as
// long as the table; when the table takes new columns (createDataSet,
// setData, setDataNull...) the old fields are detached and every use of one
// raises EZyrError, so fetch fields again after such a change.
class TMemField
{
public:
    TMemTable *dataSet() const { return m_table; }
    int index() const { return m_index; }
    const TMemColumn &column() const;

    QString fieldName() const;
    TFieldType dataType() const;
    TColumnKind columnKind() const;
    int size() const;
    bool required() const;
    TFieldKind fieldKind() const { return fkData; }

    bool isNull() const;
    void setNull();

    // Null stays null. Reads give the stored type (see TMemColumn::value).
    QVariant asVariant() const;
    // A number or date put into a text column becomes its locale text; text
    // is cut to the column size; text put into a number or date column is
    // parsed by QLocale() and raises EZyrError when it is not one.
    void setAsVariant(const QVariant &value);
    void setValue(const QVariant &value) { setAsVariant(value); }

    double asFloat() const; // null reads 0
    void setAsFloat(double value);
    int asInteger() const; // null reads 0
    qint64 asLargeInt() const;
    void setAsInteger(qint64 value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    QString asString() const; // null reads empty
    void setAsString(const QString &value);
    QDateTime asDateTime() const; // invalid when null
    void setAsDateTime(const QDateTime &value);

    QString displayText() const;
    QString displayFormat() const;
    // Numeric columns only: "#,##0" with optional ".00" (fixed) or ".##"
    // (optional) decimals; separators come from QLocale().
    void setDisplayFormat(const QString &picture);
    QString displayLabel() const;
    void setDisplayLabel(const QString &label);
    bool visible() const;
    void setVisible(bool visible);

    bool detached() const { return m_index < 0; }

private:
    friend class TMemTable;
    TMemField(TMemTable *table, int index)
        : m_table(table)
        , m_index(index)
    {
    }
    int live() const; // the column index; raises when detached
    TMemTable *m_table;
    int m_index;
    QString m_detachedName;
};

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
    bool isActive() const { return m_active; }
    // Leaves the table closed and empty; the column definitions stay.
    void close();

    // Column definitions; only while closed.
    void clearFields();
    void addField(const QString &name, TFieldType type, int size = 0, bool required = false);
    const QList<TFieldDef> &fieldDefs() const { return m_defs; }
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
    void setLogChanges(bool) { } // there is no change log
    bool logChanges() const { return false; }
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
    // Room for that many more distinct texts in a text column, ahead of a
    // bulk write of many.
    void reserveStrings(int column, int more);
    quint32 stringCode(int column, const QString &value);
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
    std::vector<std::unique_ptr<TMemColumn>> m_columns;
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
    std::shared_ptr<TFilterNode> m_filterTree;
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
