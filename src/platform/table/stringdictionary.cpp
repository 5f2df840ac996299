#include "platform/table/stringdictionary.h"

#include "platform/base/parallel.h"

#include <QHash>
#include <QHashSeed>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

TStringDictionary::TStringDictionary()
    : m_seed(size_t(QHashSeed::globalSeed()))
{
    clear();
}

void TStringDictionary::clear()
{
    m_chars.clear();
    m_starts.assign(2, 0); // the empty text is code 0
    m_slots.clear();
}

// The top 32 bits of the string hash spread by a multiplication: the low
// bits of qHash alone cluster for texts that differ in a digit or two.
quint32 TStringDictionary::hashOf(QStringView text) const
{
    return quint32((quint64(qHash(text, m_seed)) * 0x9E3779B97F4A7C15ull) >> 32);
}

size_t TStringDictionary::firstSlot(quint32 h) const
{
    return size_t(h >> (32 - m_bits));
}

// A slot holds the text's hash beside its code, so that a probe past other
// texts reads no text.
size_t TStringDictionary::slotOf(QStringView text, quint32 h) const
{
    const size_t mask = m_slots.size() - 1;
    const quint64 wanted = quint64(h) << 32;
    for (size_t slot = firstSlot(h);; slot = (slot + 1) & mask) {
        const quint64 entry = m_slots[slot];
        if (entry == 0)
            return slot;
        if ((entry & ~quint64(0xFFFFFFFF)) == wanted && view(qsizetype(entry & 0xFFFFFFFF) - 1) == text)
            return slot;
    }
}

void TStringDictionary::place(quint64 entry) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = firstSlot(quint32(entry >> 32));
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = entry;
}

// At most half the slots in use keeps the probes short.
void TStringDictionary::makeIndex() const
{
    size_t slotCount = 16;
    while (size_t(size()) * 2 > slotCount)
        slotCount *= 2;
    m_slots.assign(slotCount, 0);
    m_bits = std::countr_zero(slotCount);
    for (qsizetype code = 0; code < size(); ++code)
        place((quint64(hashOf(view(code))) << 32) | quint64(code + 1));
}

qint64 TStringDictionary::find(QStringView text) const
{
    if (m_slots.empty())
        makeIndex();
    const quint64 entry = m_slots[slotOf(text, hashOf(text))];
    return entry == 0 ? -1 : qint64(entry & 0xFFFFFFFF) - 1;
}

quint32 TStringDictionary::intern(QStringView text)
{
    if (m_slots.empty())
        makeIndex();
    const quint32 h = hashOf(text);
    const size_t slot = slotOf(text, h);
    if (m_slots[slot] != 0)
        return quint32(m_slots[slot] & 0xFFFFFFFF) - 1;
    // A part of one of our own texts would move when the block grows.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    if (!text.isEmpty() && p >= m_chars.data() && p < m_chars.data() + m_chars.size())
        return intern(text.toString());
    const size_t at = m_chars.size();
    m_chars.resize(at + size_t(text.size()));
    if (!text.isEmpty())
        std::memcpy(m_chars.data() + at, p, size_t(text.size()) * sizeof(char16_t));
    m_starts.push_back(qsizetype(m_chars.size()));
    const quint32 code = quint32(size() - 1);
    m_slots[slot] = (quint64(h) << 32) | (quint64(code) + 1);
    if (size_t(size()) * 2 > m_slots.size())
        makeIndex();
    return code;
}

void TStringDictionary::reserve(qsizetype texts, qsizetype chars)
{
    m_chars.reserve(m_chars.size() + size_t(chars));
    m_starts.reserve(m_starts.size() + size_t(texts));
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

void TStringDictionary::commitText(qsizetype chars)
{
    const qsizetype end = m_starts.back() + chars;
    m_chars.resize(size_t(end));
    m_starts.push_back(end);
    m_slots.clear();
}

quint32 TStringDictionary::appendNew(QStringView text)
{
    char16_t *space = textSpace(text.size());
    if (!text.isEmpty())
        std::memcpy(space, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    commitText(text.size());
    return quint32(size() - 1);
}

quint32 TStringDictionary::appendFrom(
    const TStringDictionary &source, const quint32 *codes, qsizetype count, qsizetype maxChars)
{
    const quint32 first = quint32(size());
    if (count <= 0)
        return first;
    // The texts' places first (their lengths on threads, then summed), then
    // their characters copied on threads into a block that is not zeroed.
    // The source's texts are met in any order: each is asked for from
    // memory some texts ahead of its turn.
    constexpr size_t ahead = 16;
    const size_t n = size_t(count);
    const size_t at = m_starts.size();
    m_starts.resize(at + n);
    TColumnVector<qsizetype> from(n);
    const int parts = count >= 65536 ? parallelParts() : 1;
    runParallel(parts, [&](int p) {
        const auto [begin, end] = partRange(n, p, parts);
        for (size_t i = begin; i < end; ++i) {
            if (i + ahead < end)
                source.prefetch(codes[i + ahead]);
            const qsizetype b = source.m_starts[codes[i]];
            const qsizetype e = source.m_starts[codes[i] + 1];
            from[i] = b;
            m_starts[at + i] = maxChars > 0 ? std::min(e - b, maxChars) : e - b;
        }
    });
    qsizetype end = m_starts[at - 1];
    for (size_t i = at; i < at + n; ++i)
        m_starts[i] = end += m_starts[i];
    m_chars.resize(size_t(end));
    runParallel(parts, [&](int p) {
        const auto [begin, stop] = partRange(n, p, parts);
        for (size_t i = begin; i < stop; ++i) {
            if (i + ahead < stop)
                __builtin_prefetch(source.m_chars.data() + from[i + ahead]);
            const qsizetype b = m_starts[at + i - 1];
            std::memcpy(m_chars.data() + b, source.m_chars.data() + from[i],
                size_t(m_starts[at + i] - b) * sizeof(char16_t));
        }
    });
    m_slots.clear();
    return first;
}

qint64 TStringDictionary::firstRepeat(qsizetype count) const
{
    // hash << 32 | code, sorted by hash with codes rising within a hash (a
    // stable radix sort on the hash's two halves): equal texts are neighbours.
    const size_t n = size_t(std::min(count, size()));
    TColumnVector<quint64> keys(n), sorted(n);
    for (size_t code = 0; code < n; ++code)
        keys[code] = (quint64(hashOf(view(qsizetype(code)))) << 32) | code;
    std::vector<size_t> counts(65537);
    for (const int shift : { 32, 48 }) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const quint64 key : keys)
            ++counts[((key >> shift) & 0xFFFF) + 1];
        for (size_t i = 1; i < counts.size(); ++i)
            counts[i] += counts[i - 1];
        for (const quint64 key : keys)
            sorted[counts[(key >> shift) & 0xFFFF]++] = key;
        keys.swap(sorted);
    }
    qint64 first = -1;
    for (size_t i = 0; i < n;) {
        size_t end = i + 1;
        while (end < n && (keys[end] >> 32) == (keys[i] >> 32))
            ++end;
        // One hash: the first code whose text equals an earlier one's is the
        // group's first repeat (codes rise within it); a run of one text
        // stops at its second.
        bool found = false;
        for (size_t a = i + 1; a < end && !found; ++a)
            for (size_t b = i; b < a && !found; ++b)
                if (view(qsizetype(keys[a] & 0xFFFFFFFF)) == view(qsizetype(keys[b] & 0xFFFFFFFF))) {
                    const qint64 code = qint64(keys[a] & 0xFFFFFFFF);
                    if (first < 0 || code < first)
                        first = code;
                    found = true;
                }
        i = end;
    }
    return first;
}
