// Field-name keys, collation and sort bits: how texts and numbers compare.

#include "platform/text/textcompare.h"

#include "platform/base/parallel.h"

#include <QtEndian>

#include <unicode/ucol.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>

QString cubeFieldNameKey(QStringView name)
{
    QString key = name.toString();
    for (QChar &c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return key;
}

bool sameCubeFieldName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - (u'a' - u'A'));
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

QString fieldNameKey(QStringView name)
{
    // Code point by code point, each by its simple case folding, exactly as
    // QString::compare(..., Qt::CaseInsensitive) matches names ("Σ", "σ" and
    // "ς" alike; "Ά" and "ά" alike, but not "α"), whatever the locale.
    QString key;
    key.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            // A pair folds as its code point; folding keeps a code point
            // within its plane and its surrogate block, so the key keeps
            // its length and its high surrogates, as the comparison does.
            key += QChar::fromUcs4(QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[i + 1])));
            ++i;
        } else {
            key += QChar(QChar::toCaseFolded(c.unicode()));
        }
    }
    return key;
}

bool sameFieldName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

namespace {

// Whether a collator orders Greek by its alphabet. A collator that falls back
// to code point order (the C locale, or a backend without the locale's
// rules) puts "Ή" (U+0389) before "Β" (U+0392); every real collation puts
// eta after beta.
bool ordersGreek(const QCollator &collator)
{
    return collator.compare(QStringView(u"\u0392"), QStringView(u"\u0389")) < 0;
}

QLocale greekLocale()
{
    return QLocale(QLocale::Greek, QLocale::Greece);
}

// The collation state of one thread for the default locale it was made for.
struct TCollation {
    QLocale defaultLocale = QLocale::c();
    QLocale locale = QLocale::c();
    QCollator sensitive;
    QCollator insensitive;
    bool made = false;
};

TCollation &collation()
{
    // Making a collator is not free; sorting and filtering ask for one often.
    thread_local TCollation state;
    const QLocale current;
    if (!state.made || state.defaultLocale != current) {
        QLocale locale = current;
        if (locale.language() == QLocale::C || !ordersGreek(QCollator(locale)))
            locale = greekLocale();
        state.defaultLocale = current;
        state.locale = locale;
        state.sensitive = QCollator(locale);
        state.insensitive = QCollator(locale);
        state.insensitive.setCaseSensitivity(Qt::CaseInsensitive);
        state.made = true;
    }
    return state;
}

} // namespace

QLocale collationLocale()
{
    return collation().locale;
}

const QCollator &textCollator(Qt::CaseSensitivity cs)
{
    TCollation &state = collation();
    return cs == Qt::CaseSensitive ? state.sensitive : state.insensitive;
}

QCollator makeTextCollator(Qt::CaseSensitivity cs, bool numeric)
{
    QCollator collator(collationLocale());
    collator.setCaseSensitivity(cs);
    collator.setNumericMode(numeric);
    return collator;
}

namespace {

// QString::toCaseFolded code unit by code unit, from a table made a page of
// 256 code units at a time, the first time a text holds one of them, from
// QString::toCaseFolded itself. A code unit that folds to more than one
// (or a surrogate) is marked; a text holding one is folded by QString.
struct TFoldPage {
    char16_t to[256];
    bool single[256];
};

std::atomic<const TFoldPage *> foldPages[256];

const TFoldPage &foldPage(unsigned high)
{
    if (const TFoldPage *page = foldPages[high].load(std::memory_order_acquire))
        return *page;
    auto made = std::make_unique<TFoldPage>();
    for (unsigned low = 0; low < 256; ++low) {
        const auto c = char16_t(high << 8 | low);
        made->to[low] = c;
        made->single[low] = false;
        if (QChar::isSurrogate(c))
            continue;
        const QString folded = QString(QChar(c)).toCaseFolded();
        if (folded.size() == 1) {
            made->to[low] = folded.front().unicode();
            made->single[low] = true;
        }
    }
    // Pages live as long as the program; of two threads making one, the
    // first one's stays.
    const TFoldPage *expected = nullptr;
    if (foldPages[high].compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *expected;
}

} // namespace

void caseFoldInto(QStringView text, QString &to)
{
    to.resize(text.size());
    char16_t *out = reinterpret_cast<char16_t *>(to.data());
    const TFoldPage *page = nullptr;
    unsigned pageHigh = 256;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const unsigned high = c >> 8;
        if (high != pageHigh) {
            page = &foldPage(high);
            pageHigh = high;
        }
        if (!page->single[c & 0xFF]) {
            to = text.toString().toCaseFolded();
            return;
        }
        out[i] = page->to[c & 0xFF];
    }
}

int compareTexts(QStringView a, QStringView b, Qt::CaseSensitivity cs)
{
    // Folded first: a collator ignores case in some locales only (not in the
    // C locale), and its sort keys do not always agree with its own
    // case-insensitive comparison. Folded texts order and match alike.
    if (cs == Qt::CaseInsensitive)
        return textCollator(cs).compare(a.toString().toCaseFolded(), b.toString().toCaseFolded());
    return textCollator(cs).compare(a, b);
}

QCollatorSortKey textSortKey(const QString &text, Qt::CaseSensitivity cs)
{
    if (cs == Qt::CaseInsensitive)
        return textCollator(cs).sortKey(text.toCaseFolded());
    return textCollator(cs).sortKey(text);
}

namespace {

// A collator of ICU's own, set up as QCollator sets up the ICU collator it
// wraps, for sort keys as plain bytes: a million QCollatorSortKeys are a
// million allocations, and each comparison of two goes through two
// pointers. Before use it is checked against textCollator() on texts where
// collations tell apart case, accents, final sigma, digits, blanks and
// composed forms; null when it orders any of them differently (a Qt without
// ICU, say), and the QCollator keys serve instead.
struct TIcuCollation {
    QLocale locale = QLocale::c();
    UCollator *collator = nullptr;
    bool made = false;
    TIcuCollation() = default;
    TIcuCollation(const TIcuCollation &) = delete;
    TIcuCollation &operator=(const TIcuCollation &) = delete;
    ~TIcuCollation()
    {
        if (collator)
            ucol_close(collator);
    }
};

// Appends the sort key of text (with its closing 0 byte) to keys.
void appendSortKey(const UCollator *collator, QStringView text, std::vector<char> &keys)
{
    const size_t at = keys.size();
    const qsizetype length = std::min<qsizetype>(text.size(), std::numeric_limits<int32_t>::max() / 4);
    size_t room = 16 + size_t(length) * 2;
    keys.resize(at + room);
    const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
    int32_t size = ucol_getSortKey(
        collator, chars, int32_t(length), reinterpret_cast<uint8_t *>(keys.data() + at), int32_t(room));
    if (size_t(size) > room) {
        room = size_t(size);
        keys.resize(at + room);
        size = ucol_getSortKey(
            collator, chars, int32_t(length), reinterpret_cast<uint8_t *>(keys.data() + at), int32_t(room));
    }
    keys.resize(at + size_t(size));
}

bool agreesWithTextCollator(const UCollator *collator, Qt::CaseSensitivity cs)
{
    static const char16_t *const probes[] = { u"", u" ", u"-", u"a b", u"ab", u"a-b", u"a", u"A", u"á", u"Á",
        u"e\u0301", u"é", u"b", u"B", u"z", u"α", u"Α", u"ά", u"Ά", u"β", u"Β", u"Ή", u"η", u"ι", u"ϊ", u"ΐ",
        u"σ", u"ς", u"Σ", u"ω", u"Ω", u"1", u"2", u"10", u"Πελάτης 0000001", u"Πελάτης 0000010", u"πελάτης",
        u"\u00df", u"ss", u"Ж", u"\u4e2d", u"\U0001F600" };
    const QCollator &reference = textCollator(cs);
    std::vector<QString> texts;
    std::vector<std::vector<char>> keys;
    for (const char16_t *probe : probes) {
        QString text = QString::fromUtf16(probe);
        if (cs == Qt::CaseInsensitive)
            text = text.toCaseFolded();
        std::vector<char> key;
        appendSortKey(collator, text, key);
        texts.push_back(std::move(text));
        keys.push_back(std::move(key));
    }
    const auto sign = [](int c) { return (c > 0) - (c < 0); };
    for (size_t a = 0; a < texts.size(); ++a)
        for (size_t b = 0; b < texts.size(); ++b)
            if (sign(reference.compare(texts[a], texts[b]))
                != sign(std::strcmp(keys[a].data(), keys[b].data())))
                return false;
    return true;
}

// This thread's ICU collator for collationLocale(), or null.
const UCollator *icuCollator(Qt::CaseSensitivity cs)
{
    thread_local TIcuCollation states[2];
    TIcuCollation &state = states[cs == Qt::CaseSensitive ? 0 : 1];
    const QLocale locale = collationLocale();
    if (state.made && state.locale == locale)
        return state.collator;
    if (state.collator)
        ucol_close(state.collator);
    state.collator = nullptr;
    state.made = true;
    state.locale = locale;
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace(u'-', u'_').toLatin1();
    UCollator *collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status))
        return nullptr;
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(
        collator, UCOL_STRENGTH, cs == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status) || !agreesWithTextCollator(collator, cs)) {
        ucol_close(collator);
        return nullptr;
    }
    state.collator = collator;
    return collator;
}

// A text as the collator is given it: case-folded for a case-insensitive
// order. Its buffers are reused from text to text, so that a million texts
// are not a million allocations.
struct TPreparedText {
    QString holder;
    QString folded;
    QStringView view;

    void prepare(
        const std::function<QStringView(qsizetype, QString &)> &textAt, qsizetype i, Qt::CaseSensitivity cs)
    {
        view = textAt(i, holder);
        if (cs != Qt::CaseInsensitive)
            return;
        caseFoldInto(view, folded);
        view = folded;
    }
};

// Fewer texts than this are ordered on the calling thread.
constexpr qsizetype minimumPartTexts = 16384;

// The sort keys of a part of the texts, end to end.
struct TKeyPart {
    qsizetype first = 0;
    std::vector<char> bytes;
    std::vector<size_t> starts;
};

// One text's key while sorting: eight bytes of it from some depth on (big
// endian, zeros past its end) beside its number.
struct TKeyItem {
    quint64 chunk;
    quint32 index;
};

class TKeySorter
{
public:
    explicit TKeySorter(std::vector<const char *> &keys)
        : m_keys(keys)
    {
    }

    // Sorts items (in rising index order) by key, equal keys by index: the
    // eight bytes at depth first, then each run of equal ones by the next
    // eight, so that a long shared beginning is read once per text instead
    // of once per comparison.
    void sort(TKeyItem *items, size_t n, size_t depth)
    {
        if (n < 2)
            return;
        for (size_t i = 0; i < n; ++i)
            items[i].chunk = chunk(m_keys[items[i].index], depth);
        const auto less = [](const TKeyItem &a, const TKeyItem &b) {
            return a.chunk != b.chunk ? a.chunk < b.chunk : a.index < b.index;
        };
        if (!std::is_sorted(items, items + n, less))
            std::sort(items, items + n, less);
        for (size_t i = 0; i < n;) {
            size_t end = i + 1;
            while (end < n && items[end].chunk == items[i].chunk)
                ++end;
            // A chunk that ends in a 0 byte holds the key's end: equal keys.
            if (end - i > 1 && (items[i].chunk & 0xFF) != 0)
                sort(items + i, end - i, depth + 8);
            i = end;
        }
    }

private:
    // A key's 0 byte closes it; it holds no other. Keys sorted at a depth
    // reach past it (their chunk before did not end), and eight bytes can be
    // read from anywhere up to a key's 0 byte (the last key of a part is
    // followed by eight more). The bytes from the first 0 on are cleared.
    static quint64 chunk(const char *key, size_t depth)
    {
        // In memory order from the low byte: a borrow runs only upwards, so
        // the lowest byte flagged is the first 0.
        quint64 word = qFromLittleEndian<quint64>(key + depth);
        const quint64 zeros = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
        if (zeros) {
            const int kept = std::countr_zero(zeros) / 8;
            word = kept == 0 ? 0 : word & (~quint64(0) >> (64 - 8 * kept));
        }
        return qbswap(word);
    }

    std::vector<const char *> &m_keys;
};

} // namespace

TCollationOrder collationOrder(
    qsizetype count, const std::function<QStringView(qsizetype, QString &)> &textAt, Qt::CaseSensitivity cs)
{
    TCollationOrder result;
    const size_t n = size_t(std::max<qsizetype>(count, 0));
    if (n == 0)
        return result;
    if (!icuCollator(cs)) {
        // QCollator's own keys, on this thread.
        const QCollator &collator = textCollator(cs);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        QString holder;
        for (size_t i = 0; i < n; ++i) {
            const QStringView text = textAt(qsizetype(i), holder);
            keys.push_back(collator.sortKey(
                cs == Qt::CaseInsensitive ? text.toString().toCaseFolded() : text.toString()));
        }
        result.order.resize(n);
        std::iota(result.order.begin(), result.order.end(), 0u);
        std::sort(result.order.begin(), result.order.end(), [&](quint32 a, quint32 b) {
            const int c = keys[a].compare(keys[b]);
            return c != 0 ? c < 0 : a < b;
        });
        result.sameAsPrevious.assign(n, 0);
        for (size_t i = 1; i < n; ++i)
            result.sameAsPrevious[i] = keys[result.order[i - 1]].compare(keys[result.order[i]]) == 0;
        return result;
    }

    const int parts = int(std::clamp<qsizetype>(count / minimumPartTexts, 1, parallelParts()));
    // Texts that come in order already (a saved list, a sorted source) are
    // told by comparing neighbours, each pair from where they differ: much
    // less work than their keys. Most others stop at their first pair.
    std::atomic<bool> rising = true;
    runParallel(parts, [&](int p) {
        const auto [begin, stop] = partRange(n, p, parts);
        const qsizetype first = std::max<qsizetype>(qsizetype(begin), 1);
        const qsizetype end = qsizetype(stop);
        const UCollator *collator = icuCollator(cs);
        if (!collator) {
            rising = false;
            return;
        }
        // Two texts at a time, each in buffers of its own that are reused.
        TPreparedText texts[2];
        int previous = 0;
        if (first < end)
            texts[previous].prepare(textAt, first - 1, cs);
        for (qsizetype i = first; i < end && rising.load(std::memory_order_relaxed); ++i) {
            TPreparedText &current = texts[1 - previous];
            current.prepare(textAt, i, cs);
            const QStringView a = texts[previous].view, b = current.view;
            if (ucol_strcoll(collator, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                    reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()))
                != UCOL_LESS) {
                rising = false;
                return;
            }
            previous = 1 - previous;
        }
    });
    if (rising) {
        result.order.resize(n);
        std::iota(result.order.begin(), result.order.end(), 0u);
        result.sameAsPrevious.assign(n, 0);
        return result;
    }

    // Keys and each part's order on threads of their own (each with its own
    // collator: one is not shared between threads), then the parts merged.
    std::vector<TKeyPart> keyParts(static_cast<size_t>(parts));
    std::vector<const char *> keys(n);
    std::vector<TKeyItem> items(n);
    runParallel(parts, [&](int p) {
        TKeyPart &part = keyParts[size_t(p)];
        const auto [begin, stop] = partRange(n, p, parts);
        part.first = qsizetype(begin);
        const qsizetype end = qsizetype(stop);
        const UCollator *collator = icuCollator(cs);
        part.starts.reserve(size_t(end - part.first));
        part.bytes.reserve(size_t(end - part.first) * 32);
        TPreparedText text;
        for (qsizetype i = part.first; i < end; ++i) {
            text.prepare(textAt, i, cs);
            part.starts.push_back(part.bytes.size());
            // A collator that failed on this thread: the keys stay empty and
            // the texts compare equal rather than at random.
            if (collator)
                appendSortKey(collator, text.view, part.bytes);
            else
                part.bytes.push_back(0);
        }
        // Room for reading eight bytes from anywhere in the last key.
        part.bytes.insert(part.bytes.end(), 8, 0);
        for (qsizetype i = part.first; i < end; ++i) {
            keys[size_t(i)] = part.bytes.data() + part.starts[size_t(i - part.first)];
            items[size_t(i)].index = quint32(i);
        }
        TKeySorter(keys).sort(items.data() + part.first, size_t(end - part.first), 0);
    });
    const auto less = [&](const TKeyItem &a, const TKeyItem &b) {
        const int c = std::strcmp(keys[a.index], keys[b.index]);
        return c != 0 ? c < 0 : a.index < b.index;
    };
    for (int p = 1; p < parts; ++p) {
        const auto begin = items.begin();
        std::inplace_merge(begin, begin + keyParts[size_t(p)].first,
            p + 1 < parts ? begin + keyParts[size_t(p + 1)].first : items.end(), less);
    }
    result.order.resize(n);
    result.sameAsPrevious.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        result.order[i] = items[i].index;
        result.sameAsPrevious[i] = i > 0 && std::strcmp(keys[items[i - 1].index], keys[items[i].index]) == 0;
    }
    return result;
}

std::vector<quint32> collationRanks(
    qsizetype count, const std::function<QString(qsizetype)> &textAt, Qt::CaseSensitivity cs)
{
    return ranksOf(collationOrder(
        count,
        [&](qsizetype i, QString &holder) {
            holder = textAt(i);
            return QStringView(holder);
        },
        cs));
}

std::vector<quint32> ranksOf(const TCollationOrder &order)
{
    std::vector<quint32> ranks(order.order.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < order.order.size(); ++i) {
        if (i > 0 && !order.sameAsPrevious[i])
            ++rank;
        ranks[order.order[i]] = rank;
    }
    return ranks;
}
