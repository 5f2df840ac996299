// TMemColumn: a column's typed storage, its text dictionary and collation ranks.

#include "platform/table/memcolumn.h"

#include "platform/base/error.h"
#include "platform/table/tablevalues.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

// Whatever passes none of the tests comes out as DateTime, even a type such as ftBlob;
// isSupportedFieldType() is what tells those apart.
TColumnKind columnKindOf(TFieldType type)
{
    if (isStringType(type))
        return TColumnKind::String;
    if (isIntegerType(type))
        return TColumnKind::Integer;
    if (type == ftBoolean)
        return TColumnKind::Boolean;
    if (isRealType(type))
        return TColumnKind::Real;
    return TColumnKind::DateTime;
}

using namespace tablevalues;

// ---- TMemColumn

void TMemColumn::init(const TFieldDef &def)
{
    m_def = def;
    m_kind = columnKindOf(def.dataType);
    // Only ftLargeint uses the 64-bit array; the other integer types and booleans use m_int32.
    m_wide = def.dataType == ftLargeint;
    m_rowCount = 0;
    m_nullCount = 0;
    m_nulls.clear();
    m_int32.clear();
    m_int64.clear();
    m_real.clear();
    m_codes.clear();
    m_dictionary.clear();
    m_ranks.clear();
    m_ranksValid = false;
}

// Cuts rows off the end or adds null rows there. Values, flags and m_nullCount change together: a
// null cell holds 0, and the bits past the last row stay 0, so that rows added later start from
// clear bits.
void TMemColumn::resize(int rows)
{
    const int old = m_rowCount;
    if (rows == old)
        return;
    const size_t n = size_t(rows);
    switch (m_kind) {
    case TColumnKind::String:
        m_codes.resize(n, 0);
        break;
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        if (m_wide)
            m_int64.resize(n, 0);
        else
            m_int32.resize(n, 0);
        break;
    case TColumnKind::Real:
        m_real.resize(n, 0.0);
        break;
    case TColumnKind::DateTime:
        m_int64.resize(n, 0);
        break;
    }
    // The flags must be counted before m_nulls shrinks and loses them.
    if (rows < old) {
        // Count and drop the null flags of the rows cut off.
        for (int r = rows; r < old; ++r)
            if (isNull(r))
                --m_nullCount;
        m_nulls.resize((n + 63) / 64);
        // Cutting to 70 rows keeps 2 words, and 70 % 64 = 6 leaves the low 6 bits of the last one.
        // At a multiple of 64 the last word is full and the mask would come out as 0, wiping it;
        // at 0 rows there is no last word.
        if (rows % 64)
            m_nulls.back() &= (quint64(1) << (rows % 64)) - 1;
        m_rowCount = rows;
        return;
    }
    m_nulls.resize((n + 63) / 64, 0);
    for (int r = old; r < rows;) {
        // Growing from 60 to 200 rows sets bits 60 to 63 singly, then the words at 64 and 128
        // whole, then 192 to 199 singly.
        if (r % 64 == 0 && rows - r >= 64) {
            m_nulls[size_t(r) >> 6] = ~quint64(0);
            r += 64;
        } else {
            m_nulls[size_t(r) >> 6] |= quint64(1) << (r & 63);
            ++r;
        }
    }
    m_nullCount += rows - old;
    m_rowCount = rows;
}

// Setting the flag also zeroes the value, as a null cell must hold 0. Clearing it leaves that 0 in
// place until the caller stores a value.
void TMemColumn::setNullFlag(int row, bool null)
{
    quint64 &word = m_nulls[size_t(row) >> 6];
    const quint64 bit = quint64(1) << (row & 63);
    const bool was = word & bit;
    // An unchanged flag must not move m_nullCount.
    if (was == null)
        return;
    if (null) {
        word |= bit;
        ++m_nullCount;
        const size_t r = size_t(row);
        switch (m_kind) {
        case TColumnKind::String:
            m_codes[r] = 0;
            break;
        case TColumnKind::Integer:
        case TColumnKind::Boolean:
            if (m_wide)
                m_int64[r] = 0;
            else
                m_int32[r] = 0;
            break;
        case TColumnKind::Real:
            m_real[r] = 0;
            break;
        case TColumnKind::DateTime:
            m_int64[r] = 0;
            break;
        }
    } else {
        word &= ~bit;
        --m_nullCount;
    }
}

void TMemColumn::eraseRow(int row)
{
    const size_t r = size_t(row);
    switch (m_kind) {
    case TColumnKind::String:
        m_codes.erase(m_codes.begin() + qptrdiff(r));
        break;
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        if (m_wide)
            m_int64.erase(m_int64.begin() + qptrdiff(r));
        else
            m_int32.erase(m_int32.begin() + qptrdiff(r));
        break;
    case TColumnKind::Real:
        m_real.erase(m_real.begin() + qptrdiff(r));
        break;
    case TColumnKind::DateTime:
        m_int64.erase(m_int64.begin() + qptrdiff(r));
        break;
    }
    // Asked before the shift below, which overwrites this row's flag with that of the next row.
    if (isNull(row))
        --m_nullCount;
    // Shift the flags after the row down by one.
    const size_t words = m_nulls.size();
    const size_t w = r >> 6;
    // The bits below the row stay and those above move down. Erasing row 3 from 11010 keeps the
    // low 010, takes 01000 from the shifted word and gives 01010.
    const quint64 lowMask = (quint64(1) << (r & 63)) - 1;
    quint64 word = m_nulls[w];
    quint64 shifted = (word & lowMask) | ((word >> 1) & ~lowMask);
    // The lowest flag of the next word becomes the highest of this one.
    if (w + 1 < words)
        shifted |= m_nulls[w + 1] << 63;
    m_nulls[w] = shifted;
    for (size_t i = w + 1; i < words; ++i) {
        quint64 next = m_nulls[i] >> 1;
        if (i + 1 < words)
            next |= m_nulls[i + 1] << 63;
        m_nulls[i] = next;
    }
    --m_rowCount;
    // Going from 65 rows to 64 drops the second word, whose single flag has already moved down.
    m_nulls.resize((size_t(m_rowCount) + 63) / 64);
    if (m_rowCount % 64 && !m_nulls.empty())
        m_nulls.back() &= (quint64(1) << (m_rowCount % 64)) - 1;
}

// A row equal to the row count is allowed and simply appends.
void TMemColumn::insertNullRow(int row)
{
    // Append a null row, then rotate it into place.
    resize(m_rowCount + 1);
    const int last = m_rowCount - 1;
    // Moves the last element to the row and the ones between up by one: 5, 6, 7, 0 with row 1
    // becomes 5, 0, 6, 7.
    auto rotate = [&](auto &v) { std::rotate(v.begin() + row, v.begin() + last, v.end()); };
    switch (m_kind) {
    case TColumnKind::String:
        rotate(m_codes);
        break;
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        if (m_wide)
            rotate(m_int64);
        else
            rotate(m_int32);
        break;
    case TColumnKind::Real:
        rotate(m_real);
        break;
    case TColumnKind::DateTime:
        rotate(m_int64);
        break;
    }
    // Flags from row up move one place; the new row's flag is set.
    for (int r = last; r > row; --r) {
        const bool prev = (m_nulls[size_t(r - 1) >> 6] >> ((r - 1) & 63)) & 1u;
        quint64 &word = m_nulls[size_t(r) >> 6];
        const quint64 bit = quint64(1) << (r & 63);
        word = prev ? (word | bit) : (word & ~bit);
    }
    // resize() has already counted this null, so m_nullCount stays as it is.
    m_nulls[size_t(row) >> 6] |= quint64(1) << (row & 63);
}

// A size of 0 or less means no limit. The result is a view into the caller's text and lives only
// as long as that does.
QStringView TMemColumn::cut(QStringView text) const
{
    if (m_def.size > 0 && text.size() > m_def.size)
        return text.left(m_def.size);
    return text;
}

quint32 TMemColumn::appendNew(QStringView text)
{
    // A new text can fall anywhere in the collation order, so the cached ranks no longer hold.
    m_ranksValid = false;
    return m_dictionary.appendNew(text);
}

quint32 TMemColumn::appendFrom(const TStringDictionary &source, const quint32 *codes, qsizetype count)
{
    m_ranksValid = false;
    // A negative size is passed as 0; cut() treats both as no limit.
    return m_dictionary.appendFrom(source, codes, count, qsizetype(std::max(m_def.size, 0)));
}

// The text is taken as it comes, while findCode() cuts before it looks, so callers must pass it
// already cut to the column's size.
quint32 TMemColumn::intern(QStringView text)
{
    const qsizetype before = m_dictionary.size();
    const quint32 code = m_dictionary.intern(text);
    // A dictionary that has not grown already knew the text, so the ranks remain valid.
    if (m_dictionary.size() != before)
        m_ranksValid = false;
    return code;
}

void TMemColumn::reserveStrings(qsizetype more, qsizetype chars)
{
    m_dictionary.reserve(more, chars);
}

// The 64-bit result has room for every quint32 code beside the -1 of a column that holds no text.
qint64 TMemColumn::findCode(QStringView text) const
{
    if (m_kind != TColumnKind::String)
        return -1;
    return m_dictionary.find(cut(text));
}

// Built on first use and kept until a text is added. The call is const yet may write the cache, so
// threads sharing the column need the ranks built beforehand.
const std::vector<quint32> &TMemColumn::collationRanks() const
{
    if (m_ranksValid)
        return m_ranks;
    m_ranks = ranksOf(collationOrder(
        m_dictionary.size(), [this](qsizetype code, QString &) { return m_dictionary.view(code); }));
    m_ranksValid = true;
    return m_ranks;
}

quint32 TMemColumn::collationRank(quint32 code) const
{
    return collationRanks()[code];
}

// Null cells and text that is no number both give 0.0; a caller who must tell them apart asks
// isNull(). Integers beyond 2^53 are rounded: 9007199254740993 becomes 9007199254740992.
double TMemColumn::number(int row) const
{
    if (isNull(row))
        return 0.0;
    switch (m_kind) {
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        return double(integer(row));
    case TColumnKind::Real:
        return real(row);
    case TColumnKind::DateTime:
        return stampToSerial(dateTime(row));
    case TColumnKind::String: {
        double d = 0;
        return parseReal(string(row), &d) ? d : 0.0;
    }
    }
    return 0.0;
}

// The null variant still carries the type that value() gives for a filled cell, so receivers can
// tell the column's type from it.
QVariant TMemColumn::nullValue() const
{
    switch (m_kind) {
    case TColumnKind::String:
        return QVariant(QMetaType::fromType<QString>());
    case TColumnKind::Integer:
        return QVariant(QMetaType::fromType<qlonglong>());
    case TColumnKind::Boolean:
        return QVariant(QMetaType::fromType<bool>());
    case TColumnKind::Real:
        return QVariant(QMetaType::fromType<double>());
    case TColumnKind::DateTime:
        break;
    }
    // The three date and time forms share one kind of storage, so only the field type tells them
    // apart.
    if (m_def.dataType == ftDate)
        return QVariant(QMetaType::fromType<QDate>());
    if (m_def.dataType == ftTime)
        return QVariant(QMetaType::fromType<QTime>());
    return QVariant(QMetaType::fromType<QDateTime>());
}

QVariant TMemColumn::value(int row) const
{
    if (isNull(row))
        return nullValue();
    switch (m_kind) {
    case TColumnKind::String:
        return string(row);
    case TColumnKind::Integer:
        // Widened whatever the storage, so that narrow and wide columns give the same variant
        // type.
        return QVariant::fromValue<qlonglong>(integer(row));
    case TColumnKind::Boolean:
        return integer(row) != 0;
    case TColumnKind::Real:
        return real(row);
    case TColumnKind::DateTime:
        if (m_def.dataType == ftDate)
            return stampToDate(dateTime(row));
        if (m_def.dataType == ftTime)
            return stampToTime(dateTime(row));
        return stampToDateTime(dateTime(row));
    }
    return QVariant();
}

QString TMemColumn::text(int row) const
{
    if (isNull(row))
        return QString();
    switch (m_kind) {
    case TColumnKind::String:
        return string(row);
    case TColumnKind::Integer:
        return integerText(integer(row));
    case TColumnKind::Boolean:
        return booleanText(integer(row) != 0);
    case TColumnKind::Real:
        return realText(real(row));
    case TColumnKind::DateTime:
        return stampText(m_def.dataType, dateTime(row));
    }
    return QString();
}

QString TMemColumn::displayText(int row) const
{
    if (isNull(row))
        return QString();
    // The format serves integers and reals only; other kinds show their plain text. Integers pass
    // through a double here, with the rounding that number() has.
    if (!m_displayFormat.isEmpty()) {
        if (m_kind == TColumnKind::Integer)
            return formatPicture(double(integer(row)), m_displayFormat);
        if (m_kind == TColumnKind::Real)
            return formatPicture(real(row), m_displayFormat);
    }
    return text(row);
}

QString TMemColumn::displayTextOf(const QVariant &value) const
{
    // Converted first as the column would store it, so that a loose value shows the same text as a
    // cell holding it.
    const QVariant stored = convertForColumn(m_def, m_kind, value);
    if (stored.isNull())
        return QString();
    switch (m_kind) {
    case TColumnKind::String:
        return stored.toString();
    case TColumnKind::Integer:
        return m_displayFormat.isEmpty() ? integerText(stored.toLongLong())
                                         : formatPicture(double(stored.toLongLong()), m_displayFormat);
    case TColumnKind::Boolean:
        return booleanText(stored.toBool());
    case TColumnKind::Real:
        return m_displayFormat.isEmpty() ? realText(stored.toDouble())
                                         : formatPicture(stored.toDouble(), m_displayFormat);
    case TColumnKind::DateTime:
        // A converted date or time is its stamp number, not a QDateTime, hence toLongLong().
        return stampText(m_def.dataType, stored.toLongLong());
    }
    return QString();
}
