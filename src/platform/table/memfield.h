#pragma once

// A table column seen through the cursor (TMemField).

#include "platform/table/fieldtype.h"
#include "platform/table/memcolumn.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class TMemTable;

enum TFieldKind { fkData, fkCalculated, fkLookup };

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
