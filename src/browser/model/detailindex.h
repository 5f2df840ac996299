#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

class TMemColumn;

// The detail rows of every master row, made once from the master's key
// column and the detail's key column: the detail rows are grouped by key
// (keeping their physical order within a group) and each master row keeps
// the number of its group, so that finding a master's detail rows costs one
// array look-up. A null key on either side matches nothing. Keys compare by
// value: integers and dates exactly, any other pair of numbers as doubles,
// texts (or a text against a number) by their text.
class TDetailIndex
{
public:
    TDetailIndex() = default;
    TDetailIndex(const TMemColumn &masterKey, const TMemColumn &detailKey);

    std::span<const int> rowsOf(int masterRow) const
    {
        qint32 g = masterRow;
        if (masterRow < 0 || size_t(masterRow) >= masterCount())
            return {};
        if (!m_groupOfMaster.empty())
            g = m_groupOfMaster[size_t(masterRow)];
        if (g < 0)
            return {};
        return std::span<const int>(
            m_rows.data() + m_groupStart[size_t(g)], m_rows.data() + m_groupStart[size_t(g) + 1]);
    }

    // Bytes held, for the memory figures.
    qint64 bytes() const;

private:
    size_t masterCount() const { return m_groupOfMaster.empty() ? m_masters : m_groupOfMaster.size(); }

    // Per master row; -1 when no detail row can match. Left empty when every
    // master row has a key of its own (the usual case), as group g is then row g.
    std::vector<qint32> m_groupOfMaster;
    size_t m_masters = 0;
    std::vector<quint32> m_groupStart; // group g's rows: m_rows[start[g], start[g + 1])
    std::vector<int> m_rows;
};
