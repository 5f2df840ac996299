#include "platform/table/stringdictionary.h"

#include <QHash>
#include <QHashSeed>

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t firstSlots = 16;
}

TStringDictionary::TStringDictionary()
    : m_seed(size_t(QHashSeed::globalSeed()))
{
    clear();
}

void TStringDictionary::clear()
{
    m_chars.clear();
    m_starts.assign(1, 0);
    m_hashes.clear();
    m_slots.clear();
    m_slots.assign(firstSlots, 0);
    // The empty text is code 0.
    const quint32 h = quint32(hashOf(QStringView()));
    m_starts.push_back(0);
    add(h, slotOf(QStringView(), h));
}

size_t TStringDictionary::hashOf(QStringView text) const
{
    return qHash(text, m_seed);
}

size_t TStringDictionary::slotOf(QStringView text, quint32 h) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const quint32 entry = m_slots[slot];
        if (entry == 0)
            return slot;
        const qsizetype code = qsizetype(entry - 1);
        if (m_hashes[size_t(code)] == h && view(code) == text)
            return slot;
    }
}

// The text last committed to m_starts gets its code in the free slot.
void TStringDictionary::add(quint32 h, size_t slot)
{
    const quint32 code = quint32(m_hashes.size());
    m_hashes.push_back(h);
    m_slots[slot] = code + 1;
    // At most half the slotCount in use keeps the probes short.
    if (m_hashes.size() * 2 > m_slots.size())
        grow(m_slots.size() * 2);
}

void TStringDictionary::grow(size_t slotCount)
{
    m_slots.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    for (size_t code = 0; code < m_hashes.size(); ++code) {
        size_t slot = m_hashes[code] & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = quint32(code + 1);
    }
}

qint64 TStringDictionary::find(QStringView text) const
{
    const quint32 entry = m_slots[slotOf(text, quint32(hashOf(text)))];
    return entry == 0 ? -1 : qint64(entry - 1);
}

quint32 TStringDictionary::intern(QStringView text)
{
    const quint32 h = quint32(hashOf(text));
    const size_t slot = slotOf(text, h);
    if (m_slots[slot] != 0)
        return m_slots[slot] - 1;
    // A part of one of our own texts would move when the block grows.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    if (!text.isEmpty() && p >= m_chars.data() && p < m_chars.data() + m_chars.size())
        return intern(text.toString());
    const size_t at = m_chars.size();
    m_chars.resize(at + size_t(text.size()));
    if (!text.isEmpty())
        std::memcpy(m_chars.data() + at, p, size_t(text.size()) * sizeof(char16_t));
    m_starts.push_back(qsizetype(m_chars.size()));
    const quint32 code = quint32(m_hashes.size());
    add(h, slot);
    return code;
}

void TStringDictionary::reserve(qsizetype texts, qsizetype chars)
{
    m_chars.reserve(m_chars.size() + size_t(chars));
    m_starts.reserve(m_starts.size() + size_t(texts));
    m_hashes.reserve(m_hashes.size() + size_t(texts));
    size_t slotCount = m_slots.size();
    while ((m_hashes.size() + size_t(texts)) * 2 > slotCount)
        slotCount *= 2;
    if (slotCount != m_slots.size())
        grow(slotCount);
}

char16_t *TStringDictionary::textSpace(qsizetype maxChars)
{
    const size_t begin = size_t(m_starts.back());
    const size_t need = begin + size_t(maxChars);
    if (need > m_chars.capacity())
        m_chars.reserve(std::max(need, m_chars.capacity() + m_chars.capacity() / 2));
    m_chars.resize(need); // not zeroed: the caller writes what it commits
    return m_chars.data() + begin;
}

bool TStringDictionary::commitText(qsizetype chars)
{
    const qsizetype begin = m_starts.back();
    const QStringView text(m_chars.data() + begin, chars);
    const quint32 h = quint32(hashOf(text));
    const size_t slot = slotOf(text, h);
    if (m_slots[slot] != 0) {
        m_chars.resize(size_t(begin));
        return false;
    }
    m_chars.resize(size_t(begin + chars));
    m_starts.push_back(begin + chars);
    add(h, slot);
    return true;
}
