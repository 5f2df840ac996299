#pragma once

// The typed, column-wise storage of one table column and its definition.

#include "platform/table/columnalloc.h"
#include "platform/table/fieldtype.h"
#include "platform/table/stringdictionary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

class TMemTable;

// How a column stores its values. Every supported TFieldType maps to one.
enum class TColumnKind {
    String, // dictionary of distinct texts + one 32-bit code per row
    Integer, // 32-bit, or 64-bit for ftLargeint
    Boolean, // 0 or 1, stored like a 32-bit integer
    Real, // double
    DateTime, // milliseconds of a naive date/time, see dateTimeToStamp
};

TColumnKind columnKindOf(TFieldType type);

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
    QStringView stringView(int row) const { return m_dictionary.view(qsizetype(m_codes[size_t(row)])); }
    QString string(int row) const { return stringView(row).toString(); }

    // String kind: the distinct texts, each once (an entry may be unused after
    // rows were changed or deleted). Texts are already cut to the column size,
    // and a text is its own display text, so per-value work can be done once
    // per entry.
    const TStringDictionary &dictionary() const { return m_dictionary; }
    // String kind: position of a dictionary entry in QLocale() collation order
    // (equal texts under the collation share a rank). Computed on first use.
    quint32 collationRank(quint32 code) const;
    const std::vector<quint32> &collationRanks() const;
    // String kind: the code of a text, or -1 when no row can hold it.
    qint64 findCode(QStringView text) const;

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
    friend class TBulkFill;

    void init(const TFieldDef &def);
    void resize(int rows); // new rows are null
    void setNullFlag(int row, bool null); // a null row's value is zeroed
    void eraseRow(int row);
    void insertNullRow(int row);
    quint32 intern(QStringView text); // text already cut to size
    quint32 appendNew(QStringView text); // the same, for a text known not to be held
    // The same for texts of another column's dictionary, cut to this one's
    // size; see TStringDictionary::appendFrom.
    quint32 appendFrom(const TStringDictionary &source, const quint32 *codes, qsizetype count);
    // Room for that many more distinct texts, of that many characters in all.
    void reserveStrings(qsizetype more, qsizetype chars = 0);
    QStringView cut(QStringView text) const;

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
    TStringDictionary m_dictionary;
    mutable std::vector<quint32> m_ranks;
    mutable bool m_ranksValid = false;
    QString m_displayFormat;
    QString m_displayLabel;
    bool m_visible = true;
};
