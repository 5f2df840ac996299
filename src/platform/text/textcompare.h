#pragma once

// The one place where the program compares and orders texts and numbers.
// The cube, the table, the browser model and the views call these; none of
// them builds a collator or a sort key of its own.
//
// Field names
//   cubeFieldNameKey(name)   key under which a cube field (a dimension or a
//                            summary) is found by CubeFieldName: the ASCII
//                            letters a-z upper-cased, every other character
//                            as it is ("Έτος" and "ΈΤΟΣ" are two names).
//   sameCubeFieldName(a, b)  whether two names name the same cube field.
//   fieldNameKey(name)       key under which a table column is found by name:
//                            simple Unicode case folding ("Έτος" = "ΈΤΟΣ").
//   sameFieldName(a, b)      whether two names name the same table column.
//
// Collation (case-insensitive = both texts case-folded first, so that no
// locale's collator can tell "a" from "A" and sort keys agree with compare)
//   collationLocale()        the locale whose collation orders texts: the
//                            default QLocale(), or Greek where that one has
//                            no collation of its own (C/POSIX, which would
//                            order by code point: "Ή" before "Β").
//   textCollator(cs)         a shared collator of collationLocale() for this
//                            thread, remade when the default locale changes.
//   makeTextCollator(cs, numeric)  a new collator configured the same way;
//                            numeric: digit runs compare as numbers.
//   caseFoldInto(text, to)   to = text case-folded exactly as
//                            QString::toCaseFolded folds it, in to's own
//                            buffer (no allocation once it is big enough).
//   compareTexts(a, b, cs)   three-way comparison by textCollator(cs).
//   textSortKey(text, cs)    a sort key that orders like compareTexts.
//   collationOrder(count, textAt, cs)  the stable collation order of count
//                            texts, each marked when it collates equal to the
//                            one before; textAt(i, holder) gives text i (as a
//                            view, of holder when it makes the text) and is
//                            called from several threads at once.
//   collationRanks(count, textAt, cs)  dense ranks of count texts in
//                            collation order (equal texts share a rank): the
//                            ranks of a column's dictionary of distinct texts.
//   ranksOf(order)           the same ranks from a collation order.
//
// Sort bits (numbers as unsigned keys that order like the numbers)
//   compareReal(a, b)        total order on doubles: -0 equals 0, every NaN
//                            equals every NaN and sorts after every number.
//   realSortBits(value)      unsigned key ordering like compareReal (-0 and
//                            NaN folded, so equal values give equal keys).
//   realFromSortBits(bits)   the double behind realSortBits (0 for -0, the
//                            quiet NaN for any NaN).
//   integerSortBits(value)   unsigned key ordering like the signed integer.

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <bit>
#include <functional>
#include <vector>

// ---- Field names

QString cubeFieldNameKey(QStringView name);
bool sameCubeFieldName(QStringView a, QStringView b);
QString fieldNameKey(QStringView name);
bool sameFieldName(QStringView a, QStringView b);

// ---- Collation

QLocale collationLocale();
const QCollator &textCollator(Qt::CaseSensitivity cs = Qt::CaseSensitive);
QCollator makeTextCollator(Qt::CaseSensitivity cs = Qt::CaseSensitive, bool numeric = false);
void caseFoldInto(QStringView text, QString &to);
int compareTexts(QStringView a, QStringView b, Qt::CaseSensitivity cs = Qt::CaseSensitive);
QCollatorSortKey textSortKey(const QString &text, Qt::CaseSensitivity cs = Qt::CaseSensitive);
struct TCollationOrder {
    std::vector<quint32> order; // text numbers in collation order, equal ones by number
    std::vector<quint8> sameAsPrevious; // 1 where order[i] collates equal to order[i - 1]
};
TCollationOrder collationOrder(qsizetype count,
    const std::function<QStringView(qsizetype, QString &)> &textAt,
    Qt::CaseSensitivity cs = Qt::CaseSensitive);
std::vector<quint32> collationRanks(qsizetype count, const std::function<QString(qsizetype)> &textAt,
    Qt::CaseSensitivity cs = Qt::CaseSensitive);
std::vector<quint32> ranksOf(const TCollationOrder &order);

// ---- Sort bits

inline int compareReal(double a, double b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    if (a == b)
        return 0;
    const bool an = a != a, bn = b != b;
    return int(an) - int(bn);
}

inline quint64 realSortBits(double value)
{
    constexpr quint64 sign = quint64(1) << 63;
    if (value == 0)
        return sign; // -0 with +0
    if (value != value)
        return 0x7FF8000000000000ULL | sign; // every NaN alike, after +inf
    const auto bits = std::bit_cast<quint64>(value);
    return (bits & sign) ? ~bits : (bits | sign);
}

inline double realFromSortBits(quint64 bits)
{
    constexpr quint64 sign = quint64(1) << 63;
    return std::bit_cast<double>((bits & sign) ? (bits & ~sign) : ~bits);
}

inline quint64 integerSortBits(qint64 value)
{
    return quint64(value) ^ (quint64(1) << 63);
}
