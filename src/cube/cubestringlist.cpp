#include "cube/cubestringlist.h"

#include "platform/base/error.h"
#include "platform/text/textcompare.h"

#include <algorithm>
#include <vector>

TCubeStringList::TCubeStringList() = default;

const QString &TCubeStringList::Strings(int index) const
{
    if (index < 0 || index >= m_texts.size())
        throw EZyrError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_texts.at(index);
}

void TCubeStringList::SetSorted(bool value)
{
    if (m_sorted == value)
        return;
    m_sorted = value;
    // A stable sort keeps equal texts: not known to be distinct.
    m_ordered = false;
    if (m_sorted)
        std::stable_sort(m_texts.begin(), m_texts.end(),
            [this](const QString &a, const QString &b) { return CompareStrings(a, b) < 0; });
}

int TCubeStringList::Add(const QString &text)
{
    if (!m_sorted) {
        m_ordered = false;
        m_texts.append(text);
        return int(m_texts.size()) - 1;
    }
    // Placed by another locale's order, the texts are no longer known to
    // stand in the recorded one.
    if (m_ordered && m_orderedLocale != QLocale())
        m_ordered = false;
    int index = 0;
    if (find(text, &index))
        return index;
    m_texts.insert(index, text);
    return index;
}

int TCubeStringList::IndexOf(const QString &text) const
{
    if (m_sorted) {
        int index = 0;
        return find(text, &index) ? index : -1;
    }
    for (int i = 0; i < m_texts.size(); ++i)
        if (CompareStrings(m_texts.at(i), text) == 0)
            return i;
    return -1;
}

void TCubeStringList::Delete(int index)
{
    if (index < 0 || index >= m_texts.size())
        throw EZyrError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_texts.removeAt(index);
}

TCollationOrder TCubeStringList::order(const QStringList &texts) const
{
    return collationOrder(
        texts.size(), [&texts](qsizetype i, QString &) { return QStringView(texts[i]); },
        Qt::CaseInsensitive);
}

void TCubeStringList::SetTexts(const QStringList &texts)
{
    // Copy first: texts may be this list's own.
    QStringList source = texts;
    m_ordered = false;
    if (!m_sorted) {
        m_texts = std::move(source);
        return;
    }
    // The same as adding the texts one by one (the first of equal texts
    // stays), without moving the list's tail on every insert: a stable sort
    // keeps equal texts in their order, then the later ones go.
    const TCollationOrder sorted = order(source);
    // Texts in order already (a saved list read back) stay as they are.
    bool inOrder = true;
    for (size_t i = 0; i < sorted.order.size() && inOrder; ++i)
        inOrder = sorted.order[i] == i && !sorted.sameAsPrevious[i];
    if (inOrder) {
        m_texts = std::move(source);
    } else {
        m_texts.clear();
        m_texts.reserve(source.size());
        for (size_t i = 0; i < sorted.order.size(); ++i)
            if (!sorted.sameAsPrevious[i])
                m_texts.append(source[qsizetype(sorted.order[i])]);
    }
    m_ordered = true;
    m_orderedLocale = QLocale();
}

void TCubeStringList::Assign(const TCubeStringList &source)
{
    // Sorting a list already in this list's order without duplicates would
    // give the same texts: they are shared instead.
    if (m_sorted && source.m_sorted && source.m_ordered && source.m_orderedLocale == QLocale()) {
        m_texts = source.m_texts;
        m_ordered = true;
        m_orderedLocale = source.m_orderedLocale;
        return;
    }
    SetTexts(source.m_texts);
}

QStringList TCubeStringList::WithoutDuplicates(const QStringList &texts) const
{
    const TCollationOrder sorted = order(texts);
    std::vector<bool> keep(sorted.order.size(), false);
    for (std::size_t i = 0; i < sorted.order.size(); ++i)
        keep[sorted.order[i]] = !sorted.sameAsPrevious[i];
    QStringList kept;
    kept.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (keep[std::size_t(i)])
            kept << texts[i];
    return kept;
}

int TCubeStringList::CompareStrings(const QString &a, const QString &b) const
{
    return compareTexts(a, b, Qt::CaseInsensitive);
}

bool TCubeStringList::find(const QString &text, int *index) const
{
    // Lower bound, so that among equal texts the first one is found.
    int low = 0;
    int high = int(m_texts.size()) - 1;
    bool found = false;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = CompareStrings(m_texts.at(middle), text);
        if (c < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (c == 0)
                found = true;
        }
    }
    *index = low;
    return found;
}
