#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

struct TCollationOrder;

// The text list a dimension keeps its seen values and its excluded values in.
// It follows the class library's string-list rules: texts compare
// case-insensitively by the locale's collation (compareTexts); a sorted list stays sorted,
// ignores a text it already holds and finds texts by binary search; an
// unsorted list keeps insertion order and accepts duplicates.
class TCubeStringList
{
public:
    TCubeStringList();

    int Count() const { return int(m_texts.size()); }
    bool IsEmpty() const { return m_texts.isEmpty(); }
    const QString &Strings(int index) const;
    const QStringList &Texts() const { return m_texts; }

    bool Sorted() const { return m_sorted; }
    // Making the list sorted sorts the current texts (duplicates stay);
    // making it unsorted keeps the current order.
    void SetSorted(bool value);

    // Position of the new text; in a sorted list that already holds the
    // text, the position of the text held and nothing is added.
    int Add(const QString &text);
    // Position of the first text equal to text, or -1.
    int IndexOf(const QString &text) const;
    bool Contains(const QString &text) const { return IndexOf(text) >= 0; }
    void Delete(int index);
    void Clear() { m_texts.clear(); }

    // Replaces the texts by the source's, each added by this list's rules.
    void Assign(const TCubeStringList &source);
    void SetTexts(const QStringList &texts);

    // The list's ordering: negative, 0 or positive like QCollator::compare.
    int CompareStrings(const QString &a, const QString &b) const;
    // The texts in their order without the later ones equal to an earlier
    // one, by this list's comparison.
    QStringList WithoutDuplicates(const QStringList &texts) const;

private:
    // Binary search of a sorted list: true and the position when found,
    // otherwise false and the insertion position.
    bool find(const QString &text, int *index) const;
    // The texts' stable order by this list's comparison.
    TCollationOrder order(const QStringList &texts) const;

    QStringList m_texts;
    bool m_sorted = false;
    // Set while the texts are known to stand in the comparison's order of
    // the locale below with no two equal, as a sorted SetTexts leaves them:
    // such a list is assigned by a copy, not sorted again (a million
    // values of a dimension).
    bool m_ordered = false;
    QLocale m_orderedLocale;
};
