#pragma once

// The distinct texts of a text column, each once, numbered in the order they
// came; code 0 is always the empty text.
//
// A column of a million distinct texts would spend some 100 bytes on each
// as one QString per text plus a QHash of them. Here the texts lie end to
// end in one block of UTF-16 with the offset of each, and the look-up is an
// open-addressed table of codes with each text's hash beside its code, made
// on the first look-up: a table read from a packet is mostly only read, and
// its texts are checked for repeats by sorting their hashes, which walks
// memory in order rather than at random.

#include "platform/table/columnalloc.h"

#include <QString>
#include <QStringView>

class TStringDictionary
{
public:
    TStringDictionary();

    qsizetype size() const { return qsizetype(m_starts.size()) - 1; }
    // The characters of all the texts.
    qsizetype charCount() const { return m_starts.back(); }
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

    // Appending texts decoded in place, unchecked: room for up to maxChars
    // characters after the last text, to be written and then committed with
    // their count.
    char16_t *textSpace(qsizetype maxChars);
    void commitText(qsizetype chars);
    // Appends a text the caller knows is not held yet (and that does not lie
    // in this dictionary's own block), without looking it up; its code.
    quint32 appendNew(QStringView text);
    // Appends the texts codes[0..count) of another dictionary, which the
    // caller knows are not held here and are distinct (also when cut to
    // maxChars characters, where that is above 0), on threads when many:
    // much quicker for a million texts than one by one. The code of the
    // first; the others follow it.
    quint32 appendFrom(
        const TStringDictionary &source, const quint32 *codes, qsizetype count, qsizetype maxChars = 0);
    // Asks for the place of a text from memory, ahead of its reading.
    void prefetch(qsizetype code) const { __builtin_prefetch(m_starts.data() + code); }
    // The first code below count whose text repeats one of a lower code, or
    // -1 when the texts below count are distinct.
    qint64 firstRepeat(qsizetype count) const;

private:
    quint32 hashOf(QStringView text) const;
    size_t firstSlot(quint32 h) const;
    // The slot of text (hash h): where its code is, or the empty slot where
    // it would go. The look-up must exist.
    size_t slotOf(QStringView text, quint32 h) const;
    void makeIndex() const;
    void place(quint64 entry) const;

    TColumnVector<char16_t> m_chars; // the texts end to end
    TColumnVector<qsizetype> m_starts; // text i is [m_starts[i], m_starts[i + 1])
    // The look-up: hash << 32 | code + 1, 0 a free slot; empty until needed.
    mutable TColumnVector<quint64> m_slots;
    mutable int m_bits = 0; // m_slots has 2 to the m_bits slots
    size_t m_seed = 0;
};
