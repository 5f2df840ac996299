#include "browser/model/detailindex.h"

#include "platform/table/memtable.h"

#include <QHash>
#include <QString>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Both sides give each row a group number: -1 for "matches nothing", else
// 0..groups-1, where the master side opens a group per distinct key.
struct TGrouping {
    std::vector<qint32> master;
    std::vector<qint32> detail;
    qint32 groups = 0;
};

enum class TKeyMode { Integer, Real, Text };

TKeyMode keyModeOf(const TMemColumn &a, const TMemColumn &b)
{
    const auto kind = [](const TMemColumn &c) {
        return c.kind() == TColumnKind::Boolean ? TColumnKind::Integer : c.kind();
    };
    if (kind(a) == TColumnKind::String || kind(b) == TColumnKind::String)
        return TKeyMode::Text;
    if (kind(a) == kind(b) && kind(a) != TColumnKind::Real)
        return TKeyMode::Integer; // integers with integers, stamps with stamps
    return TKeyMode::Real;
}

// The key of a row as 64 bits; false when the row matches nothing.
bool integerKey(const TMemColumn &c, int row, TKeyMode mode, qint64 *key)
{
    if (c.isNull(row))
        return false;
    if (mode == TKeyMode::Integer) {
        *key = c.kind() == TColumnKind::DateTime ? c.dateTime(row) : c.integer(row);
        return true;
    }
    double v = c.number(row);
    if (std::isnan(v))
        return false;
    if (v == 0)
        v = 0; // -0 and 0 are one key
    *key = std::bit_cast<qint64>(v);
    return true;
}

void groupByInteger(const TMemColumn &master, const TMemColumn &detail, TKeyMode mode, TGrouping &g)
{
    const int masterRows = master.rowCount();
    const int detailRows = detail.rowCount();
    qint64 lo = std::numeric_limits<qint64>::max(), hi = std::numeric_limits<qint64>::min();
    qint64 key = 0;
    for (int r = 0; r < masterRows; ++r)
        if (integerKey(master, r, mode, &key)) {
            lo = std::min(lo, key);
            hi = std::max(hi, key);
        }
    // Dense keys (the usual running numbers) are looked up in an array; any
    // other set of keys through a hash.
    const quint64 span = quint64(hi) - quint64(lo); // no overflow in unsigned
    const bool dense = mode == TKeyMode::Integer && lo <= hi && span <= quint64(masterRows) * 2 + 1024;
    if (dense) {
        std::vector<qint32> groupOfKey(size_t(span) + 1, -1);
        for (int r = 0; r < masterRows; ++r)
            if (integerKey(master, r, mode, &key)) {
                qint32 &slot = groupOfKey[size_t(quint64(key) - quint64(lo))];
                if (slot < 0)
                    slot = g.groups++;
                g.master[size_t(r)] = slot;
            }
        for (int r = 0; r < detailRows; ++r)
            if (integerKey(detail, r, mode, &key) && key >= lo && key <= hi)
                g.detail[size_t(r)] = groupOfKey[size_t(quint64(key) - quint64(lo))];
        return;
    }
    // The hash holds group + 1, so that a new entry (0) reads as "no group yet".
    QHash<qint64, qint32> groupOfKey;
    groupOfKey.reserve(masterRows);
    for (int r = 0; r < masterRows; ++r)
        if (integerKey(master, r, mode, &key)) {
            qint32 &slot = groupOfKey[key];
            if (slot == 0)
                slot = ++g.groups;
            g.master[size_t(r)] = slot - 1;
        }
    for (int r = 0; r < detailRows; ++r)
        if (integerKey(detail, r, mode, &key))
            g.detail[size_t(r)] = groupOfKey.value(key, 0) - 1;
}

// Two text columns: the work is done once per dictionary entry.
void groupByDictionary(const TMemColumn &master, const TMemColumn &detail, TGrouping &g)
{
    const TStringDictionary &masterTexts = master.dictionary();
    std::vector<qint32> groupOfCode(size_t(masterTexts.size()), -1);
    for (int r = 0; r < master.rowCount(); ++r)
        if (!master.isNull(r)) {
            qint32 &slot = groupOfCode[master.stringCode(r)];
            if (slot < 0)
                slot = g.groups++;
            g.master[size_t(r)] = slot;
        }
    QHash<QStringView, qint32> groupOfText; // views of the master's texts, which stay put
    groupOfText.reserve(masterTexts.size());
    for (qsizetype c = 0; c < masterTexts.size(); ++c)
        if (groupOfCode[size_t(c)] >= 0)
            groupOfText.insert(masterTexts.view(c), groupOfCode[size_t(c)]);
    const TStringDictionary &detailTexts = detail.dictionary();
    std::vector<qint32> detailGroupOfCode(size_t(detailTexts.size()));
    for (qsizetype c = 0; c < detailTexts.size(); ++c)
        detailGroupOfCode[size_t(c)] = groupOfText.value(detailTexts.view(c), -1);
    for (int r = 0; r < detail.rowCount(); ++r)
        if (!detail.isNull(r))
            g.detail[size_t(r)] = detailGroupOfCode[detail.stringCode(r)];
}

// A text against a number: both by their text.
void groupByText(const TMemColumn &master, const TMemColumn &detail, TGrouping &g)
{
    QHash<QString, qint32> groupOfText; // group + 1, as above
    for (int r = 0; r < master.rowCount(); ++r)
        if (!master.isNull(r)) {
            qint32 &slot = groupOfText[master.text(r)];
            if (slot == 0)
                slot = ++g.groups;
            g.master[size_t(r)] = slot - 1;
        }
    for (int r = 0; r < detail.rowCount(); ++r)
        if (!detail.isNull(r))
            g.detail[size_t(r)] = groupOfText.value(detail.text(r), 0) - 1;
}

} // namespace

TDetailIndex::TDetailIndex(const TMemColumn &masterKey, const TMemColumn &detailKey)
{
    TGrouping g;
    g.master.assign(size_t(masterKey.rowCount()), -1);
    g.detail.assign(size_t(detailKey.rowCount()), -1);
    const TKeyMode mode = keyModeOf(masterKey, detailKey);
    if (mode != TKeyMode::Text)
        groupByInteger(masterKey, detailKey, mode, g);
    else if (masterKey.kind() == TColumnKind::String && detailKey.kind() == TColumnKind::String)
        groupByDictionary(masterKey, detailKey, g);
    else
        groupByText(masterKey, detailKey, g);

    // Counting sort of the detail rows by group; stable, so each group keeps
    // the physical order.
    m_groupStart.assign(size_t(g.groups) + 1, 0);
    for (qint32 group : g.detail)
        if (group >= 0)
            ++m_groupStart[size_t(group) + 1];
    for (size_t i = 1; i < m_groupStart.size(); ++i)
        m_groupStart[i] += m_groupStart[i - 1];
    m_rows.resize(m_groupStart.back());
    std::vector<quint32> next(m_groupStart.begin(), m_groupStart.end() - 1);
    for (size_t r = 0; r < g.detail.size(); ++r)
        if (g.detail[r] >= 0)
            m_rows[next[size_t(g.detail[r])]++] = int(r);
    m_masters = g.master.size();
    bool ownKeys = size_t(g.groups) == g.master.size();
    for (size_t m = 0; ownKeys && m < g.master.size(); ++m)
        ownKeys = g.master[m] == qint32(m);
    if (!ownKeys)
        m_groupOfMaster = std::move(g.master);
}

qint64 TDetailIndex::bytes() const
{
    return qint64(m_groupOfMaster.capacity() * sizeof(qint32) + m_groupStart.capacity() * sizeof(quint32)
        + m_rows.capacity() * sizeof(int));
}
