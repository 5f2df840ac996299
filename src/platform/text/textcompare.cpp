// Field-name keys, collation and sort bits: how texts and numbers compare.

#include "platform/text/textcompare.h"

#include <algorithm>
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

std::vector<quint32> collationRanks(
    qsizetype count, const std::function<QString(qsizetype)> &textAt, Qt::CaseSensitivity cs)
{
    const QCollator &collator = textCollator(cs);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(std::max<qsizetype>(count, 0)));
    for (qsizetype i = 0; i < count; ++i) {
        const QString text = textAt(i);
        keys.push_back(collator.sortKey(cs == Qt::CaseInsensitive ? text.toCaseFolded() : text));
    }
    std::vector<quint32> sorted(keys.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(), [&](quint32 a, quint32 b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<quint32> ranks(keys.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && keys[sorted[i - 1]].compare(keys[sorted[i]]) != 0)
            ++rank;
        ranks[sorted[i]] = rank;
    }
    return ranks;
}
