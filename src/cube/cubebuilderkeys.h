#pragma once

#include "platform/table/memtable.h"

#include <QString>

#include <cstdint>
#include <vector>

// The distinct values of one dimension column, numbered once so that the
// build compares integers instead of values.
//
// Sort ids follow the table's index order (nulls first, texts by collation
// rank, numbers and dates by value; reversed for a descending dimension), so
// sorting rows by sort id gives the order of the working table. Equality ids
// tell values apart exactly as the pass compares them (texts case-sensitively,
// numbers by value); they equal the sort ids unless two different texts share
// a collation rank, in which case they are the texts' dictionary codes.
//
// Per equality id the pass asks for the facts it needs (null, empty, the
// cell text of the result table); texts are made only when first asked for.
class TDimensionIds
{
public:
    // resultDef is the dimension's column in the result table, whose cell
    // texts the dimension's values become.
    TDimensionIds(const TMemColumn &column, const TFieldDef &resultDef, bool descending);

    const TMemColumn &column() const { return *m_column; }
    bool descending() const { return m_descending; }

    // Sort ids are 0..count()-1 and need bits() bits.
    quint32 count() const { return m_count; }
    int bits() const { return m_bits; }
    quint32 sortId(int row) const;
    // keys[i] = keys[i] << bits() | sortId(rows ? rows[i] : i), for i < n.
    void appendKeys(quint64 *keys, int n, const quint32 *rows) const;

    // True when equal sort ids always mean equal values.
    bool sortIdsAreExact() const { return m_exact; }
    quint32 equalityCount() const { return m_exact ? m_count : quint32(m_column->dictionary().size()) + 1; }
    quint32 equalityId(int row) const;
    // 1 for each equality id that some row holds.
    std::vector<quint8> usedIds() const;

    // Facts per equality id.
    bool isNull(quint32 id) const;
    // A null or an empty text: the pass never counts it equal to the next row.
    bool isEmpty(quint32 id) const;
    // Equal to what an empty previous value stands for: 0 for numbers and
    // dates, the empty text for texts; never for booleans.
    bool equalsBlank(quint32 id) const;
    // The text of the value in the result table's cell (empty for null).
    const QString &text(quint32 id);
    // True when the cell texts of different equality ids are different and
    // are the source's own texts: a text column into a text column that
    // cuts nothing. Then textView gives them without making a copy.
    bool textsAreDistinctViews() const;
    // The code in column().dictionary() of the cell text of a non-null
    // equality id, when textsAreDistinctViews(). The first call makes the
    // table that later ones (from any thread) read.
    quint32 textCode(quint32 id) { return codeOfId(id); }

private:
    enum class Mapping { Strings, Range, Hashed };

    quint32 ascendingId(int row) const;
    // String columns: the dictionary code of a non-null equality id.
    quint32 codeOfId(quint32 id);
    bool textIsEmpty(quint32 id) const;
    void buildStrings();
    void buildNumbers();
    qint64 rawValue(int row) const; // integers and stamps; reals as ordered bits
    // The raw value of a non-null ascending id of a number column.
    qint64 rawOfAscending(quint32 asc) const;
    // The value of an equality id as the column gives it (numbers only).
    QVariant valueOf(quint32 id) const;

    const TMemColumn *m_column;
    TFieldDef m_resultDef;
    bool m_descending;
    Mapping m_mapping = Mapping::Strings;
    quint32 m_count = 1;
    int m_bits = 0;
    bool m_exact = true;

    // Strings: ascending id of every dictionary code.
    std::vector<quint32> m_idOfCode;
    // Range: ascending id = value - m_min + 1.
    qint64 m_min = 0;
    // Hashed: the distinct raw values in order and an open-addressing table.
    std::vector<qint64> m_distinct;
    std::vector<qint64> m_slotValue;
    std::vector<quint32> m_slotId; // 0: empty slot
    quint64 m_slotMask = 0;

    std::vector<quint32> m_codeOfId; // exact strings: the code of each ascending id
    std::vector<bool> m_emptyText; // strings: the equality ids of empty texts
    std::vector<QString> m_texts;
    std::vector<bool> m_textDone;
};

// Sorts rows by packed keys (stable, least significant digit first); keys
// and rows move together.
void radixSortKeys(std::vector<quint64> &keys, std::vector<quint32> &rows, int bits);
