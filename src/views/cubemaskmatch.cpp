/*
 * Decides whether a text passes a value filter made of two bounds and a wildcard mask.
 * TCubeMaskTest prepares the bounds once as code points; Matches() then converts each text, checks
 * it against them and leaves the rest to maskMatches(). Code points are compared because UTF-16
 * units would sort characters above U+FFFF, stored as surrogates from 0xD800 up, before those from
 * U+E000 to U+FFFF.
 */
#include "views/cubemaskmatch.h"

#include <QList>

namespace {

constexpr char32_t HighestCharacter = 0x10FFFF;

bool isWildcard(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('%');
}

// The code point at i, moving i past it; a lone surrogate stands for itself.
char32_t nextCodePoint(QStringView s, qsizetype &i)
{
    // The caller must ensure that i is inside s; only the second half of a pair is checked here.
    const QChar c = s[i++];
    if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, s[i++]);
    return c.unicode();
}

std::u32string toCodePoints(QStringView s)
{
    std::u32string out;
    out.reserve(size_t(s.size()));
    for (qsizetype i = 0; i < s.size();)
        out.push_back(nextCodePoint(s, i));
    return out;
}

// Blanks and control characters, as the mask pieces are trimmed of.
QStringView trimmedPiece(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.sliced(begin, end - begin);
}

} // namespace

int compareCodePoints(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextCodePoint(a, i);
        const char32_t y = nextCodePoint(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // One text has run out with all characters equal so far, so the one with something left is
    // greater: "ab" comes before "abc".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool maskMatches(QStringView text, QStringView mask)
{
    if (mask.isEmpty())
        return true;
    qsizetype wildcards = 0;
    for (QChar c : mask)
        wildcards += isWildcard(c);
    // Without a wildcard the mask is compared whole, blanks included; trimming applies only to
    // pieces between wildcards.
    if (wildcards == 0)
        return text == mask;

    QList<QStringView> pieces;
    qsizetype start = 0;
    // The loop goes one past the last character so that the end of the mask closes the last piece:
    // "ab*c" yields "ab" at i = 2 and "c" at i = 4.
    for (qsizetype i = 0; i <= mask.size(); ++i) {
        if (i == mask.size() || isWildcard(mask[i])) {
            const QStringView piece = trimmedPiece(mask.sliced(start, i - start));
            if (!piece.isEmpty())
                pieces << piece;
            start = i + 1;
        }
    }
    // A mask of nothing but wildcards and blanks takes every text, even an empty one, so this test
    // must come before the next.
    if (pieces.isEmpty())
        return true;
    if (text.isEmpty())
        return false;

    const bool anchoredStart = !isWildcard(mask.front());
    const bool anchoredEnd = !isWildcard(mask.back());
    // The first character not yet used by a piece. Pieces may not overlap: for "ab*b" and the text
    // "ab" it is 2 after the first piece, the last piece would start at 1, and the text is
    // refused.
    qsizetype position = 0;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const QStringView piece = pieces[k];
        qsizetype found;
        if (k == pieces.size() - 1 && anchoredEnd) {
            // The last piece must end the text: look for it there, not at its
            // first occurrence, so that *ab takes abxab.
            found = text.size() - piece.size();
            if (found < position || text.sliced(found) != piece)
                return false;
        } else {
            // Taking the earliest occurrence leaves the most room for the pieces that follow, so
            // no other choice needs to be tried.
            found = text.indexOf(piece, position, Qt::CaseSensitive);
            if (found < 0)
                return false;
        }
        if (k == 0 && anchoredStart && found != 0)
            return false;
        position = found + piece.size();
    }
    return true;
}

TCubeMaskTest::TCubeMaskTest(const QString &from, const QString &to, const QString &mask)
    : m_mask(mask)
{
    // A lower bound "B*" becomes "B", which "Bob" is not below. A bound of wildcards alone becomes
    // empty and sets no limit.
    QString bare = from;
    bare.remove(QLatin1Char('*')).remove(QLatin1Char('%'));
    m_from = toCodePoints(bare);
    m_to = toCodePoints(to);
    // Done on code points, where the highest character is one element; in a QString it would take
    // two.
    for (char32_t &c : m_to)
        if (c == U'*' || c == U'%')
            c = HighestCharacter;
}

bool TCubeMaskTest::Matches(const QString &text) const
{
    // Both bounds are inclusive, and a text is converted only if at least one is given.
    if (!m_from.empty() || !m_to.empty()) {
        const std::u32string value = toCodePoints(text);
        if (!m_from.empty() && value < m_from)
            return false;
        if (!m_to.empty() && m_to < value)
            return false;
    }
    return maskMatches(text, m_mask);
}
