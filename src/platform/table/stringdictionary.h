#pragma once

// The distinct texts of a text column, each once, numbered in the order they
// came; code 0 is always the empty text.
//
// A column of a million distinct texts would spend some 100 bytes on each
// as one QString per text plus a QHash of them. Here the texts lie end to
// end in one block of UTF-16 with the offset of each, and the look-up is an
// open-addressed table of codes with each text's hash kept beside it, so a
// text costs its characters plus 16 bytes, and each is hashed once.

#include "platform/table/columnalloc.h"

#include <QString>
#include <QStringView>

class TStringDictionary
{
public:
    TStringDictionary();

    qsizetype size() const { return qsizetype(m_starts.size()) - 1; }
    QStringView view(qsizetype code) const
    {
        const qsizetype begin = m_starts[size_t(code)];
        return QStringView(m_chars.data() + begin, m_starts[size_t(code) + 1] - begin);
    }
    QString operator[](qsizetype code) const { return view(code).toString(); }

    // The code of a text, or -1 when it is not held.
    qint64 find(QStringView text) const;
    // The code of a text, which is appended when it is new.
    quint32 intern(QStringView text);
    // Room for that many more texts of that many characters in all.
    void reserve(qsizetype texts, qsizetype chars);
    // Back to the empty text alone.
    void clear();

    // Appending a text decoded in place: room for up to maxChars characters
    // after the last text, to be written and then committed with their
    // count. commitText hashes the text once; it returns false, adding
    // nothing, when the text is already held.
    char16_t *textSpace(qsizetype maxChars);
    bool commitText(qsizetype chars);

private:
    size_t hashOf(QStringView text) const;
    // The slot of text (hash h): where its code is, or the empty slot where it would go.
    size_t slotOf(QStringView text, quint32 h) const;
    void add(quint32 h, size_t slot);
    void grow(size_t slotCount);

    TColumnVector<char16_t> m_chars; // the texts end to end
    TColumnVector<qsizetype> m_starts; // text i is [m_starts[i], m_starts[i + 1])
    TColumnVector<quint32> m_hashes; // the low 32 bits of each text's hash
    TColumnVector<quint32> m_slots; // code + 1 by hash; 0 is a free slot
    size_t m_seed = 0;
};
