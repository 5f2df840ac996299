#include "platform/table/memtable.h"

#include "platform/base/error.h"
#include "platform/table/packetio.h"
#include "platform/table/tablefilter.h"
#include "platform/table/tablevalues.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

using namespace tablevalues;

namespace {

QStringList splitNames(const QString &names)
{
    QStringList result;
    const QStringList parts = names.split(u';');
    for (const QString &part : parts) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

template <typename T> int cmp(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Everything setData replaces, kept aside so that a failure can put it back.
struct TMemTable::Snapshot {
    QList<TFieldDef> defs;
    std::vector<std::unique_ptr<TMemColumn>> columns;
    std::vector<std::unique_ptr<TMemField>> fields;
    bool active = false;
    int rowCount = 0;
    std::vector<int> order;
    std::vector<int> keyColumns;
    std::vector<bool> keyDesc;
    int position = -1;
    int currentRow = -1;
    bool eof = true;
    bool bof = true;
    TDataSetState state = dsInactive;
};

TMemTable::TMemTable(QObject *parent)
    : QObject(parent)
{
}

TMemTable::~TMemTable() = default;

// ---- Checks

void TMemTable::requireClosed() const
{
    if (m_active)
        throw EZyrError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TMemTable::requireActive() const
{
    if (!m_active)
        throw EZyrError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TMemTable::requireEditing() const
{
    requireActive();
    if (m_state != dsEdit && m_state != dsInsert)
        throw EZyrError(QStringLiteral("Dataset not in edit or insert mode"));
}

int TMemTable::checkColumn(int column) const
{
    if (column < 0 || column >= fieldCount())
        throw EZyrError(
            QStringLiteral("Column %1 out of range (the table has %2)").arg(column).arg(fieldCount()));
    return column;
}

void TMemTable::checkCell(int column, int row) const
{
    checkColumn(column);
    if (row < 0 || row >= m_rowCount)
        throw EZyrError(QStringLiteral("Row %1 out of range (the table has %2)").arg(row).arg(m_rowCount));
}

// ---- Structure

void TMemTable::close()
{
    if (!m_active)
        return;
    m_buffer.clear();
    m_modified = false;
    m_bulk = false;
    for (auto &c : m_columns)
        c->resize(0);
    m_rowCount = 0;
    m_order.clear();
    m_active = false;
    m_state = dsInactive;
    resetCursor();
    notifyActive();
    notifyData();
}

void TMemTable::clearFields()
{
    requireClosed();
    m_defs.clear();
}

void TMemTable::addField(const QString &name, TFieldType type, int size, bool required)
{
    requireClosed();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw EZyrError(QStringLiteral("A field needs a name"));
    for (const TFieldDef &d : std::as_const(m_defs))
        if (d.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            throw EZyrError(QStringLiteral("Duplicate field name '%1'").arg(trimmed));
    if (!isSupportedFieldType(type))
        throw EZyrError(
            QStringLiteral("Field '%1': type %2 is not supported").arg(trimmed, fieldTypeName(type)));
    if (size < 0)
        throw EZyrError(QStringLiteral("Field '%1': invalid size %2").arg(trimmed).arg(size));
    m_defs.append(TFieldDef { trimmed, type, isStringType(type) ? size : 0, required });
}

void TMemTable::createDataSet()
{
    if (m_defs.isEmpty())
        throw EZyrError(QStringLiteral("No fields defined.  Cannot create dataset"));
    std::vector<std::unique_ptr<TMemColumn>> columns;
    for (const TFieldDef &d : std::as_const(m_defs)) {
        if (!isSupportedFieldType(d.dataType))
            throw EZyrError(QStringLiteral("Field '%1': type %2 is not supported")
                                .arg(d.name, fieldTypeName(d.dataType)));
        auto c = std::make_unique<TMemColumn>();
        c->init(d);
        columns.push_back(std::move(c));
    }
    installContent(m_defs, std::move(columns), 0);
}

void TMemTable::retireFields(
    std::vector<std::unique_ptr<TMemField>> &fields, const std::vector<std::unique_ptr<TMemColumn>> &columns)
{
    for (auto &f : fields) {
        if (f->m_index >= 0 && f->m_index < int(columns.size()))
            f->m_detachedName = columns[size_t(f->m_index)]->name();
        f->m_index = -1;
        m_retiredFields.push_back(std::move(f));
    }
    fields.clear();
}

void TMemTable::makeFields()
{
    m_fields.clear();
    for (int i = 0; i < int(m_columns.size()); ++i)
        m_fields.push_back(std::unique_ptr<TMemField>(new TMemField(this, i)));
}

void TMemTable::installContent(
    QList<TFieldDef> defs, std::vector<std::unique_ptr<TMemColumn>> columns, int rows)
{
    if (m_state == dsEdit || m_state == dsInsert) {
        m_buffer.clear();
        m_modified = false;
    }
    m_bulk = false;
    const bool wasActive = m_active;

    Snapshot old;
    old.defs = std::move(m_defs);
    old.columns = std::move(m_columns);
    old.fields = std::move(m_fields);
    old.active = m_active;
    old.rowCount = m_rowCount;
    old.order = std::move(m_order);
    old.keyColumns = std::move(m_keyColumns);
    old.keyDesc = std::move(m_keyDesc);
    old.position = m_position;
    old.currentRow = m_currentRow;
    old.eof = m_eof;
    old.bof = m_bof;
    old.state = m_state == dsInactive ? dsInactive : dsBrowse;

    try {
        m_defs = std::move(defs);
        m_columns = std::move(columns);
        m_rowCount = rows;
        m_order.clear();
        m_keyColumns.clear();
        m_keyDesc.clear();
        makeFields();
        bindIndex();
        bindFilter();
    } catch (...) {
        m_defs = std::move(old.defs);
        m_columns = std::move(old.columns);
        m_fields = std::move(old.fields);
        m_active = old.active;
        m_rowCount = old.rowCount;
        m_order = std::move(old.order);
        m_keyColumns = std::move(old.keyColumns);
        m_keyDesc = std::move(old.keyDesc);
        m_position = old.position;
        m_currentRow = old.currentRow;
        m_eof = old.eof;
        m_bof = old.bof;
        m_state = old.state;
        if (m_active && m_filterTree) {
            try {
                m_filterTree->bind(*this, m_filterOptions);
            } catch (const EZyrError &) {
                // The filter was set after the old content was bound; it stays unusable.
            }
        }
        throw;
    }
    retireFields(old.fields, old.columns);
    m_active = true;
    m_state = dsBrowse;
    rebuildOrder();
    resetCursor();
    if (wasActive) {
        m_active = false;
        notifyActive();
        m_active = true;
    }
    notifyActive();
    notifyData();
}

// ---- Index

void TMemTable::setIndex(const QString &name, const QString &fields, const QString &descFields)
{
    const QString oldName = m_indexName, oldFields = m_indexFields, oldDesc = m_indexDesc;
    auto oldKeys = m_keyColumns;
    auto oldDescFlags = m_keyDesc;
    if (m_active)
        checkBrowseMode();
    m_indexName = name;
    m_indexFields = fields;
    m_indexDesc = descFields;
    if (!m_active)
        return;
    try {
        bindIndex();
    } catch (...) {
        m_indexName = oldName;
        m_indexFields = oldFields;
        m_indexDesc = oldDesc;
        m_keyColumns = std::move(oldKeys);
        m_keyDesc = std::move(oldDescFlags);
        throw;
    }
    const int row = m_currentRow;
    rebuildOrder();
    auto it = std::find(m_order.begin(), m_order.end(), row);
    moveToPosition(it == m_order.end() ? 0 : int(it - m_order.begin()));
    notifyData();
}

void TMemTable::clearIndex()
{
    setIndex(QString(), QString(), QString());
}

void TMemTable::bindIndex()
{
    std::vector<int> keys;
    std::vector<bool> desc;
    const QStringList names = splitNames(m_indexFields);
    const QStringList descNames = splitNames(m_indexDesc);
    for (const QString &n : names) {
        const int i = fieldIndex(n);
        if (i < 0)
            throw EZyrError(QStringLiteral("Field '%1' not found").arg(n));
        keys.push_back(i);
        bool d = false;
        for (const QString &dn : descNames)
            if (dn.compare(n, Qt::CaseInsensitive) == 0)
                d = true;
        desc.push_back(d);
    }
    for (const QString &dn : descNames) {
        if (fieldIndex(dn) < 0)
            throw EZyrError(QStringLiteral("Field '%1' not found").arg(dn));
    }
    m_keyColumns = std::move(keys);
    m_keyDesc = std::move(desc);
}

int TMemTable::compareRows(int a, int b) const
{
    for (size_t k = 0; k < m_keyColumns.size(); ++k) {
        const TMemColumn &col = *m_columns[size_t(m_keyColumns[k])];
        int c = 0;
        const bool na = col.isNull(a), nb = col.isNull(b);
        if (na || nb) {
            c = na == nb ? 0 : (na ? -1 : 1);
        } else {
            switch (col.kind()) {
            case TColumnKind::String: {
                const quint32 ca = col.stringCode(a), cb = col.stringCode(b);
                if (ca == cb)
                    c = 0;
                else if (col.m_ranksValid)
                    c = cmp(col.m_ranks[ca], col.m_ranks[cb]);
                else
                    c = collator().compare(col.m_dictionary[qsizetype(ca)], col.m_dictionary[qsizetype(cb)]);
                break;
            }
            case TColumnKind::Integer:
            case TColumnKind::Boolean:
                c = cmp(col.integer(a), col.integer(b));
                break;
            case TColumnKind::Real:
                c = compareReal(col.real(a), col.real(b));
                break;
            case TColumnKind::DateTime:
                c = cmp(col.dateTime(a), col.dateTime(b));
                break;
            }
        }
        if (c != 0)
            return m_keyDesc[k] ? -c : c;
    }
    return 0;
}

// Equal keys keep their physical order, which is the order rows came in.
bool TMemTable::rowLess(int a, int b) const
{
    const int c = compareRows(a, b);
    return c != 0 ? c < 0 : a < b;
}

// ---- Filter

void TMemTable::setFilter(const QString &text)
{
    auto tree = TFilterNode::parse(text);
    if (tree && m_active)
        tree->bind(*this, m_filterOptions);
    if (m_active)
        checkBrowseMode();
    m_filterText = text;
    m_filterTree = tree;
    if (m_active && m_filtered) {
        rebuildOrder();
        moveToPosition(0);
        notifyData();
    }
}

void TMemTable::setFilterOptions(TFilterOptions options)
{
    if (m_filterTree && m_active)
        m_filterTree->bind(*this, options);
    m_filterOptions = options;
    if (m_active && m_filtered && m_filterTree) {
        checkBrowseMode();
        rebuildOrder();
        moveToPosition(0);
        notifyData();
    }
}

void TMemTable::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (m_active)
        checkBrowseMode();
    m_filtered = on;
    if (m_active) {
        rebuildOrder();
        moveToPosition(0);
        notifyData();
    }
}

void TMemTable::bindFilter()
{
    if (m_filterTree)
        m_filterTree->bind(*this, m_filterOptions);
}

bool TMemTable::rowPasses(int row) const
{
    return !m_filtered || !m_filterTree || m_filterTree->matches(*this, row);
}

namespace {

// An order-preserving unsigned image of a cell value (nulls aside).
inline quint64 orderedBits(const TMemColumn &col, int row, const std::vector<quint32> *ranks)
{
    switch (col.kind()) {
    case TColumnKind::String:
        return (*ranks)[col.stringCode(row)];
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        return quint64(col.integer(row)) ^ (quint64(1) << 63);
    case TColumnKind::Real: {
        double d = col.real(row);
        if (d == 0.0)
            d = 0.0; // -0 sorts with +0
        if (d != d)
            d = std::numeric_limits<double>::quiet_NaN(); // every NaN after every number
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        return (bits & (quint64(1) << 63)) ? ~bits : (bits | (quint64(1) << 63));
    }
    case TColumnKind::DateTime:
        return quint64(col.dateTime(row)) ^ (quint64(1) << 63);
    }
    return 0;
}

int bitsFor(quint64 values) // bits to hold 0 .. values-1; values 0 means 2^64
{
    if (values == 0)
        return 64;
    int bits = 0;
    while (bits < 64 && (quint64(1) << bits) < values)
        ++bits;
    return bits;
}

// Stable LSD radix sort of a on bits [low, high).
void radixSort(TColumnVector<quint64> &a, int low, int high)
{
    constexpr int digitBits = 11;
    TColumnVector<quint64> tmp(a.size());
    std::vector<size_t> count;
    for (int shift = low; shift < high; shift += digitBits) {
        const int width = std::min(digitBits, high - shift);
        const quint64 mask = (quint64(1) << width) - 1;
        count.assign((size_t(1) << width) + 1, 0);
        for (quint64 v : a)
            ++count[((v >> shift) & mask) + 1];
        if (std::find(count.begin() + 1, count.end(), a.size()) != count.end())
            continue; // every element has this digit
        for (size_t i = 1; i < count.size(); ++i)
            count[i] += count[i - 1];
        for (quint64 v : a)
            tmp[count[(v >> shift) & mask]++] = v;
        a.swap(tmp);
    }
}

} // namespace

void TMemTable::rebuildOrder()
{
    std::vector<int> order;
    order.reserve(size_t(m_rowCount));
    adviseHugePages(order.data(), size_t(m_rowCount) * sizeof(int));
    if (m_filtered && m_filterTree) {
        for (int r = 0; r < m_rowCount; ++r)
            if (m_filterTree->matches(*this, r))
                order.push_back(r);
    } else {
        order.resize(size_t(m_rowCount));
        std::iota(order.begin(), order.end(), 0);
    }
    if (!m_keyColumns.empty() && order.size() > 1)
        sortRows(order);
    m_order.swap(order);
}

// Sorts rows (given in physical order) by the index. When all key fields fit
// in 64 bits as offsets from their minimum, with the row number beside them,
// one stable radix sort does it; otherwise a comparison sort on
// precomputed images of the values.
void TMemTable::sortRows(std::vector<int> &rows) const
{
    struct Key {
        const TMemColumn *col;
        const std::vector<quint32> *ranks = nullptr;
        bool desc;
        bool nulls = false;
        quint64 min = ~quint64(0);
        quint64 max = 0;
        quint64 range = 0; // distinct slots, nulls included
        int bits = 0;
    };
    std::vector<Key> keys;
    for (size_t k = 0; k < m_keyColumns.size(); ++k) {
        Key key { m_columns[size_t(m_keyColumns[k])].get(), nullptr, bool(m_keyDesc[k]) };
        if (key.col->kind() == TColumnKind::String)
            key.ranks = &key.col->collationRanks();
        keys.push_back(key);
    }
    const size_t n = rows.size();
    for (Key &key : keys) {
        const bool mayBeNull = key.col->hasNulls();
        for (int r : rows) {
            if (mayBeNull && key.col->isNull(r)) {
                key.nulls = true;
                continue;
            }
            const quint64 v = orderedBits(*key.col, r, key.ranks);
            key.min = std::min(key.min, v);
            key.max = std::max(key.max, v);
        }
        if (key.min > key.max)
            key.min = key.max = 0; // all null
        key.range = key.max - key.min + 1 + (key.nulls ? 1 : 0); // may wrap to 0: 2^64
        if (key.max - key.min == ~quint64(0))
            key.range = 0;
        key.bits = bitsFor(key.range);
    }
    int keyBits = 0;
    for (const Key &key : keys)
        keyBits += key.bits;
    const int rowBits = bitsFor(quint64(m_rowCount));

    if (keyBits + rowBits <= 64) {
        TColumnVector<quint64> packed(n);
        const quint64 rowMask = rowBits == 64 ? ~quint64(0) : (quint64(1) << rowBits) - 1;
        for (size_t i = 0; i < n; ++i) {
            const int r = rows[i];
            quint64 composite = 0;
            for (const Key &key : keys) {
                quint64 part;
                if (key.nulls && key.col->isNull(r))
                    part = 0;
                else
                    part = orderedBits(*key.col, r, key.ranks) - key.min + (key.nulls ? 1 : 0);
                if (key.desc)
                    part = key.range - 1 - part;
                composite = key.bits == 64 ? part : ((composite << key.bits) | part);
            }
            packed[i] = (keyBits == 0 ? 0 : (composite << rowBits)) | quint64(r);
        }
        radixSort(packed, rowBits, rowBits + keyBits);
        for (size_t i = 0; i < n; ++i)
            rows[i] = int(packed[i] & rowMask);
        return;
    }

    // Wide keys: compare precomputed images, nulls first (last descending).
    std::vector<TColumnVector<quint64>> images(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        images[k].resize(size_t(m_rowCount));
        for (int r : rows)
            images[k][size_t(r)] = orderedBits(*keys[k].col, r, keys[k].ranks);
    }
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const Key &key = keys[k];
            int c = 0;
            const bool na = key.nulls && key.col->isNull(a), nb = key.nulls && key.col->isNull(b);
            if (na || nb) {
                c = na == nb ? 0 : (na ? -1 : 1);
            } else {
                const quint64 x = images[k][size_t(a)], y = images[k][size_t(b)];
                c = x < y ? -1 : (y < x ? 1 : 0);
            }
            if (c != 0)
                return key.desc ? c > 0 : c < 0;
        }
        return a < b;
    });
}

int TMemTable::placeRow(int row)
{
    if (!rowPasses(row))
        return -1;
    const auto it = std::lower_bound(
        m_order.begin(), m_order.end(), row, [this](int a, int b) { return rowLess(a, b); });
    const int position = int(it - m_order.begin());
    m_order.insert(it, row);
    return position;
}

// ---- Cursor

void TMemTable::resetCursor()
{
    moveToPosition(0);
    m_bof = true;
    m_eof = m_order.empty();
}

void TMemTable::moveToPosition(int position)
{
    if (m_order.empty()) {
        m_position = -1;
        m_currentRow = -1;
        m_eof = m_bof = true;
        return;
    }
    m_position = std::clamp(position, 0, int(m_order.size()) - 1);
    m_currentRow = m_order[size_t(m_position)];
    m_eof = m_bof = false;
}

void TMemTable::checkBrowseMode()
{
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void TMemTable::first()
{
    requireActive();
    checkBrowseMode();
    moveToPosition(0);
    m_bof = true;
    m_eof = m_order.empty();
    notifyCursor();
}

void TMemTable::next()
{
    requireActive();
    checkBrowseMode();
    if (m_order.empty()) {
        m_eof = m_bof = true;
    } else if (m_position < int(m_order.size()) - 1) {
        moveToPosition(m_position + 1);
    } else {
        m_eof = true;
        m_bof = false;
    }
    notifyCursor();
}

void TMemTable::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_order.empty()) {
        m_eof = m_bof = true;
    } else if (m_position > 0) {
        moveToPosition(m_position - 1);
    } else {
        m_bof = true;
        m_eof = false;
    }
    notifyCursor();
}

void TMemTable::last()
{
    requireActive();
    checkBrowseMode();
    moveToPosition(int(m_order.size()) - 1);
    // As after a next() past the end: a loop on eof() ends here.
    m_eof = true;
    m_bof = m_order.empty();
    notifyCursor();
}

int TMemTable::recNo() const
{
    if (!m_active || m_state == dsInsert || m_position < 0)
        return 0;
    return m_position + 1;
}

void TMemTable::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    moveToPosition(recNo - 1);
    notifyCursor();
}

int TMemTable::recordCount() const
{
    return m_active ? int(m_order.size()) : 0;
}

int TMemTable::currentRow() const
{
    return m_active ? m_currentRow : -1;
}

int TMemTable::positionOfRow(int row) const
{
    if (m_keyColumns.empty() && !(m_filtered && m_filterTree))
        return row >= 0 && row < int(m_order.size()) ? row : -1;
    const auto it = std::find(m_order.begin(), m_order.end(), row);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

TDataSetState TMemTable::state() const
{
    return m_active ? m_state : dsInactive;
}

void TMemTable::append()
{
    requireActive();
    checkBrowseMode();
    m_buffer.assign(m_columns.size(), QVariant());
    m_modified = false;
    m_insertAppend = true;
    m_insertBefore = -1;
    m_state = dsInsert;
    notifyState();
}

void TMemTable::insert()
{
    requireActive();
    checkBrowseMode();
    m_buffer.assign(m_columns.size(), QVariant());
    m_modified = false;
    m_insertAppend = false;
    m_insertBefore = m_currentRow;
    m_state = dsInsert;
    notifyState();
}

void TMemTable::edit()
{
    requireActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (m_order.empty()) {
        insert();
        return;
    }
    m_buffer.resize(m_columns.size());
    for (int c = 0; c < fieldCount(); ++c)
        m_buffer[size_t(c)] = storedAt(c, m_currentRow);
    m_modified = false;
    m_state = dsEdit;
    notifyState();
}

void TMemTable::post()
{
    requireActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    for (int c = 0; c < fieldCount(); ++c) {
        if (m_columns[size_t(c)]->required() && m_buffer[size_t(c)].isNull())
            throw EZyrError(QStringLiteral("Field '%1' must have a value").arg(m_columns[size_t(c)]->name()));
    }
    int row;
    int oldPosition = m_position;
    if (m_state == dsInsert) {
        // Without an index an inserted row goes before the current one;
        // otherwise rows are added at the end and the index places them.
        const bool middle
            = !m_insertAppend && m_keyColumns.empty() && m_insertBefore >= 0 && m_insertBefore < m_rowCount;
        if (middle) {
            row = m_insertBefore;
            for (auto &c : m_columns)
                c->insertNullRow(row);
            for (int &r : m_order)
                if (r >= row)
                    ++r;
        } else {
            row = m_rowCount;
            for (auto &c : m_columns)
                c->resize(m_rowCount + 1);
        }
        ++m_rowCount;
    } else {
        row = m_currentRow;
        m_order.erase(m_order.begin() + m_position);
    }
    for (int c = 0; c < fieldCount(); ++c)
        writeStored(c, row, m_buffer[size_t(c)]);
    m_buffer.clear();
    m_modified = false;
    m_state = dsBrowse;
    const int position = placeRow(row);
    // A row the filter hides leaves the cursor where it was.
    moveToPosition(position >= 0 ? position : oldPosition);
    notifyState();
    notifyData();
}

void TMemTable::cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    m_buffer.clear();
    m_modified = false;
    m_state = dsBrowse;
    notifyState();
}

void TMemTable::deleteRecord()
{
    requireActive();
    if (m_state == dsInsert) {
        cancel();
        return;
    }
    if (m_state == dsEdit)
        cancel();
    if (m_order.empty())
        throw EZyrError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int row = m_currentRow;
    const int position = m_position;
    m_order.erase(m_order.begin() + position);
    for (int &r : m_order)
        if (r > row)
            --r;
    for (auto &c : m_columns)
        c->eraseRow(row);
    --m_rowCount;
    // The next row takes the deleted one's place; after the last, the new last.
    moveToPosition(position);
    notifyData();
}

// ---- Cell storage

QVariant TMemTable::storedAt(int column, int row) const
{
    const TMemColumn &col = *m_columns[size_t(column)];
    if (row < 0 || col.isNull(row))
        return QVariant();
    switch (col.kind()) {
    case TColumnKind::String:
        return col.string(row);
    case TColumnKind::Integer:
        return QVariant::fromValue<qlonglong>(col.integer(row));
    case TColumnKind::Boolean:
        return col.integer(row) != 0;
    case TColumnKind::Real:
        return col.real(row);
    case TColumnKind::DateTime:
        return QVariant::fromValue<qlonglong>(col.dateTime(row));
    }
    return QVariant();
}

QVariant TMemTable::currentStored(int column) const
{
    requireActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buffer[size_t(column)];
    return storedAt(column, m_currentRow);
}

void TMemTable::writeStored(int column, int row, const QVariant &stored)
{
    TMemColumn &col = *m_columns[size_t(column)];
    if (stored.isNull()) {
        col.setNullFlag(row, true);
        return;
    }
    const size_t r = size_t(row);
    switch (col.kind()) {
    case TColumnKind::String:
        col.m_codes[r] = col.intern(stored.toString());
        break;
    case TColumnKind::Integer:
        if (col.m_wide)
            col.m_int64[r] = stored.toLongLong();
        else
            col.m_int32[r] = qint32(stored.toLongLong());
        break;
    case TColumnKind::Boolean:
        col.m_int32[r] = stored.toBool() ? 1 : 0;
        break;
    case TColumnKind::Real:
        col.m_real[r] = stored.toDouble();
        break;
    case TColumnKind::DateTime:
        col.m_int64[r] = stored.toLongLong();
        break;
    }
    col.setNullFlag(row, false);
}

// ---- Fields

TMemField *TMemTable::field(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw EZyrError(QStringLiteral("Field index %1 out of range").arg(index));
    return m_fields[size_t(index)].get();
}

int TMemTable::fieldIndex(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->name().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TMemField *TMemTable::findField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

TMemField *TMemTable::fieldByName(const QString &name) const
{
    TMemField *f = findField(name);
    if (!f)
        throw EZyrError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QList<TMemField *> TMemTable::fieldList(const QString &names) const
{
    QList<TMemField *> result;
    for (const QString &n : splitNames(names))
        result << fieldByName(n);
    return result;
}

QStringList TMemTable::fieldNames() const
{
    QStringList names;
    for (const auto &c : m_columns)
        names << c->name();
    return names;
}

// ---- Data packet

QByteArray TMemTable::data() const
{
    if (!m_active)
        return QByteArray();
    return TPacketWriter::write(*this);
}

void TMemTable::setData(const QByteArray &packet)
{
    if (packet.isEmpty()) {
        setDataNull();
        return;
    }
    TPacketReader::Result r = TPacketReader::read(packet);
    installContent(std::move(r.defs), std::move(r.columns), r.rows);
}

void TMemTable::setDataNull()
{
    close();
    retireFields(m_fields, m_columns);
    m_columns.clear();
    m_keyColumns.clear();
    m_keyDesc.clear();
}

void TMemTable::loadFromStream(QIODevice &device)
{
    if (!device.isReadable())
        throw EZyrError(QStringLiteral("Data packet stream is not readable"));
    const QByteArray header = device.read(TPacketReader::headerSize);
    const qint64 length = TPacketReader::declaredLength(header);
    QByteArray packet = header;
    // Read in slices so that a length the stream cannot back allocates nothing big.
    constexpr qint64 slice = 16 * 1024 * 1024;
    while (packet.size() < length) {
        const QByteArray part = device.read(std::min(slice, length - packet.size()));
        if (part.isEmpty() && !device.waitForReadyRead(0))
            break;
        packet += part;
    }
    if (packet.size() < length)
        throw EZyrError(
            QStringLiteral("Data packet stream ends at byte %1 of %2").arg(packet.size()).arg(length));
    setData(packet);
}

void TMemTable::saveToStream(QIODevice &device) const
{
    const QByteArray bytes = data();
    if (device.write(bytes) != bytes.size())
        throw EZyrError(QStringLiteral("Cannot write the data packet: %1").arg(device.errorString()));
}

void TMemTable::assignDataFrom(const TMemTable &other)
{
    if (&other == this)
        return;
    if (!other.m_active) {
        setDataNull();
        return;
    }
    std::vector<std::unique_ptr<TMemColumn>> columns;
    columns.reserve(other.m_columns.size());
    for (const auto &c : other.m_columns) {
        auto copy = std::make_unique<TMemColumn>(*c);
        copy->m_displayFormat.clear();
        copy->m_displayLabel.clear();
        copy->m_visible = true;
        columns.push_back(std::move(copy));
    }
    QList<TFieldDef> defs;
    for (const auto &c : columns)
        defs << c->definition();
    installContent(std::move(defs), std::move(columns), other.m_rowCount);
}

// ---- Views

void TMemTable::disableControls()
{
    if (m_disableCount++ == 0) {
        m_activeAtDisable = m_active;
        m_pendingData = m_pendingCursor = m_pendingState = false;
    }
}

void TMemTable::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    if (m_active != m_activeAtDisable)
        emit activeChanged(m_active);
    if (m_pendingData)
        emit dataSetChanged();
    else if (m_pendingCursor)
        emit cursorMoved();
    if (m_pendingState)
        emit stateChanged();
    m_pendingData = m_pendingCursor = m_pendingState = false;
}

void TMemTable::notifyData()
{
    if (m_disableCount > 0)
        m_pendingData = true;
    else
        emit dataSetChanged();
}

void TMemTable::notifyActive()
{
    if (m_disableCount == 0)
        emit activeChanged(m_active);
}

void TMemTable::notifyCursor()
{
    if (m_disableCount > 0)
        m_pendingCursor = true;
    else
        emit cursorMoved();
}

void TMemTable::notifyState()
{
    if (m_disableCount > 0)
        m_pendingState = true;
    else
        emit stateChanged();
}

// ---- Bulk writing

int TMemTable::beginBulk(int rowCount)
{
    requireActive();
    checkBrowseMode();
    if (rowCount < 0 || qint64(m_rowCount) + rowCount > std::numeric_limits<int>::max())
        throw EZyrError(QStringLiteral("Cannot add %1 rows to a table of %2").arg(rowCount).arg(m_rowCount));
    const int first = m_rowCount;
    for (auto &c : m_columns)
        c->resize(m_rowCount + rowCount);
    m_rowCount += rowCount;
    m_bulk = true;
    return first;
}

void TMemTable::setInteger(int column, int row, qint64 value)
{
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    switch (col.kind()) {
    case TColumnKind::Integer:
        if (col.m_wide)
            col.m_int64[size_t(row)] = value;
        else
            col.m_int32[size_t(row)] = qint32(value);
        col.setNullFlag(row, false);
        return;
    case TColumnKind::Boolean:
        col.m_int32[size_t(row)] = value != 0;
        col.setNullFlag(row, false);
        return;
    case TColumnKind::Real:
        col.m_real[size_t(row)] = double(value);
        col.setNullFlag(row, false);
        return;
    default:
        setCell(column, row, QVariant::fromValue<qlonglong>(value));
    }
}

void TMemTable::setBoolean(int column, int row, bool value)
{
    setInteger(column, row, value ? 1 : 0);
}

void TMemTable::setReal(int column, int row, double value)
{
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() == TColumnKind::Real) {
        col.m_real[size_t(row)] = value;
        col.setNullFlag(row, false);
        return;
    }
    setCell(column, row, value);
}

void TMemTable::setDateTime(int column, int row, qint64 stamp)
{
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::DateTime) {
        setCell(column, row, stampToDateTime(stamp));
        return;
    }
    if (col.dataType() == ftDate)
        stamp = dateToStamp(stampToDate(stamp));
    else if (col.dataType() == ftTime)
        stamp = timeToStamp(stampToTime(stamp));
    col.m_int64[size_t(row)] = stamp;
    col.setNullFlag(row, false);
}

void TMemTable::setString(int column, int row, const QString &value)
{
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::String) {
        setCell(column, row, value);
        return;
    }
    col.m_codes[size_t(row)] = col.intern(col.cut(value));
    col.setNullFlag(row, false);
}

void TMemTable::reserveStrings(int column, int more)
{
    checkColumn(column);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() == TColumnKind::String && more > 0)
        col.reserveStrings(more);
}

quint32 TMemTable::stringCode(int column, const QString &value)
{
    checkColumn(column);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::String)
        throw EZyrError(QStringLiteral("Field '%1' does not hold text").arg(col.name()));
    return col.intern(col.cut(value));
}

void TMemTable::setStringCode(int column, int row, quint32 code)
{
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::String || code >= quint32(col.m_dictionary.size()))
        throw EZyrError(QStringLiteral("Field '%1': invalid text code %2").arg(col.name()).arg(code));
    col.m_codes[size_t(row)] = code;
    col.setNullFlag(row, false);
}

void TMemTable::setCellNull(int column, int row)
{
    checkCell(column, row);
    m_columns[size_t(column)]->setNullFlag(row, true);
}

void TMemTable::setCell(int column, int row, const QVariant &value)
{
    checkCell(column, row);
    const TMemColumn &col = *m_columns[size_t(column)];
    writeStored(column, row, convertForColumn(col.definition(), col.kind(), value));
}

void TMemTable::endBulk()
{
    if (!m_bulk)
        return;
    m_bulk = false;
    const int row = m_currentRow;
    rebuildOrder();
    const int position = row >= 0 ? positionOfRow(row) : -1;
    moveToPosition(position >= 0 ? position : 0);
    if (position < 0) {
        m_bof = true;
        m_eof = m_order.empty();
    }
    notifyData();
}

// ---- TMemField

int TMemField::live() const
{
    if (m_index < 0)
        throw EZyrError(QStringLiteral("Field '%1' is no longer part of its table").arg(m_detachedName));
    return m_index;
}

const TMemColumn &TMemField::column() const
{
    return *m_table->m_columns[size_t(live())];
}

QString TMemField::fieldName() const
{
    return column().name();
}

TFieldType TMemField::dataType() const
{
    return column().dataType();
}

TColumnKind TMemField::columnKind() const
{
    return column().kind();
}

int TMemField::size() const
{
    return column().size();
}

bool TMemField::required() const
{
    return column().required();
}

bool TMemField::isNull() const
{
    return m_table->currentStored(live()).isNull();
}

void TMemField::setNull()
{
    m_table->requireEditing();
    m_table->m_buffer[size_t(live())] = QVariant();
    m_table->m_modified = true;
}

QVariant TMemField::asVariant() const
{
    const TMemColumn &col = column();
    if (m_table->m_state != dsEdit && m_table->m_state != dsInsert) {
        m_table->requireActive();
        if (m_table->m_currentRow < 0)
            return col.nullValue();
        return col.value(m_table->m_currentRow);
    }
    const QVariant stored = m_table->m_buffer[size_t(live())];
    if (stored.isNull())
        return col.nullValue();
    if (col.kind() == TColumnKind::DateTime) {
        const qint64 stamp = stored.toLongLong();
        if (col.dataType() == ftDate)
            return stampToDate(stamp);
        if (col.dataType() == ftTime)
            return stampToTime(stamp);
        return stampToDateTime(stamp);
    }
    return stored;
}

void TMemField::setAsVariant(const QVariant &value)
{
    m_table->requireEditing();
    const TMemColumn &col = column();
    m_table->m_buffer[size_t(live())] = convertForColumn(col.definition(), col.kind(), value);
    m_table->m_modified = true;
}

double TMemField::asFloat() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return 0.0;
    switch (columnKind()) {
    case TColumnKind::String: {
        double d = 0;
        if (stored.toString().trimmed().isEmpty())
            return 0.0;
        if (!parseReal(stored.toString(), &d))
            throw EZyrError(
                QStringLiteral("'%1' is not a valid floating point value").arg(stored.toString()));
        return d;
    }
    case TColumnKind::Integer:
        return double(stored.toLongLong());
    case TColumnKind::Boolean:
        return stored.toBool() ? 1.0 : 0.0;
    case TColumnKind::Real:
        return stored.toDouble();
    case TColumnKind::DateTime:
        return stampToSerial(stored.toLongLong());
    }
    return 0.0;
}

qint64 TMemField::asLargeInt() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return 0;
    switch (columnKind()) {
    case TColumnKind::String: {
        qint64 v = 0;
        const QString text = stored.toString();
        if (text.trimmed().isEmpty())
            return 0;
        if (!parseInteger(text, &v))
            throw EZyrError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return v;
    }
    case TColumnKind::Integer:
        return stored.toLongLong();
    case TColumnKind::Boolean:
        return stored.toBool() ? 1 : 0;
    case TColumnKind::Real: {
        const double d = std::nearbyint(stored.toDouble());
        if (!(d >= -wholeNumberLimit && d <= wholeNumberLimit))
            throw EZyrError(
                QStringLiteral("%1 is not a valid integer value").arg(realText(stored.toDouble())));
        return qint64(d);
    }
    case TColumnKind::DateTime:
        return qint64(std::floor(stampToSerial(stored.toLongLong())));
    }
    return 0;
}

int TMemField::asInteger() const
{
    const qint64 v = asLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EZyrError(QStringLiteral("%1 is not a valid integer value").arg(v));
    return int(v);
}

bool TMemField::asBoolean() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return false;
    switch (columnKind()) {
    case TColumnKind::String: {
        bool b = false;
        if (!parseBoolean(stored.toString(), &b))
            throw EZyrError(QStringLiteral("'%1' is not a valid boolean value").arg(stored.toString()));
        return b;
    }
    case TColumnKind::Boolean:
        return stored.toBool();
    default:
        return asFloat() != 0.0;
    }
}

QString TMemField::asString() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return QString();
    switch (columnKind()) {
    case TColumnKind::String:
        return stored.toString();
    case TColumnKind::Integer:
        return integerText(stored.toLongLong());
    case TColumnKind::Boolean:
        return booleanText(stored.toBool());
    case TColumnKind::Real:
        return realText(stored.toDouble());
    case TColumnKind::DateTime:
        return stampText(dataType(), stored.toLongLong());
    }
    return QString();
}

QDateTime TMemField::asDateTime() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return QDateTime();
    switch (columnKind()) {
    case TColumnKind::DateTime:
        return stampToDateTime(stored.toLongLong());
    case TColumnKind::String: {
        qint64 stamp = 0;
        if (!parseStamp(ftDateTime, stored.toString(), &stamp))
            throw EZyrError(QStringLiteral("'%1' is not a valid date and time").arg(stored.toString()));
        return stampToDateTime(stamp);
    }
    default: {
        const double serial = asFloat();
        if (!(std::fabs(serial) < 1e8))
            throw EZyrError(QStringLiteral("%1 is not a valid date and time").arg(realText(serial)));
        return stampToDateTime(serialToStamp(serial));
    }
    }
}

void TMemField::setAsFloat(double value)
{
    setAsVariant(value);
}

void TMemField::setAsInteger(qint64 value)
{
    setAsVariant(QVariant::fromValue<qlonglong>(value));
}

void TMemField::setAsBoolean(bool value)
{
    setAsVariant(value);
}

void TMemField::setAsString(const QString &value)
{
    setAsVariant(value);
}

void TMemField::setAsDateTime(const QDateTime &value)
{
    setAsVariant(value);
}

QString TMemField::displayText() const
{
    const QVariant stored = m_table->currentStored(live());
    if (stored.isNull())
        return QString();
    const TMemColumn &col = column();
    if (!col.displayFormat().isEmpty()) {
        if (col.kind() == TColumnKind::Integer)
            return formatPicture(double(stored.toLongLong()), col.displayFormat());
        if (col.kind() == TColumnKind::Real)
            return formatPicture(stored.toDouble(), col.displayFormat());
    }
    return asString();
}

QString TMemField::displayFormat() const
{
    return column().displayFormat();
}

void TMemField::setDisplayFormat(const QString &picture)
{
    m_table->m_columns[size_t(live())]->m_displayFormat = picture;
    m_table->notifyData();
}

QString TMemField::displayLabel() const
{
    return column().displayLabel();
}

void TMemField::setDisplayLabel(const QString &label)
{
    m_table->m_columns[size_t(live())]->m_displayLabel = label;
}

bool TMemField::visible() const
{
    return column().visible();
}

void TMemField::setVisible(bool visible)
{
    m_table->m_columns[size_t(live())]->m_visible = visible;
}
