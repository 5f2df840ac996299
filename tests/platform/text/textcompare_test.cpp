// How texts and numbers compare: field-name keys, the collation under the
// Greek and the C locale, and the sort bits of numbers.

#include "platform/text/textcompare.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Runs the checks under a default locale and puts the Greek one back.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // Sets Greek outright and not the locale found at construction, so a scope nested in another
    // would leave the rest of the outer one running in Greek.
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece)); }
};

const QLocale greek(QLocale::Greek, QLocale::Greece);

// The texts of a region and a product list, shuffled.
const QStringList greekTexts = { u"Ήπειρος"_s, u"Βιβλία"_s, u"Ανατολική Μακεδονία και Θράκη"_s, u"Ένδυση"_s,
    u"Ωραιόκαστρο"_s, u"Αττική"_s, u"Ζάκυνθος"_s };
// Accented capitals belong beside their base letters. By code units Έ (U+0388) and Ή (U+0389)
// would come before Α (U+0391), so a plain string comparison cannot produce this order.
const QStringList greekAlphabetical = { u"Ανατολική Μακεδονία και Θράκη"_s, u"Αττική"_s, u"Βιβλία"_s,
    u"Ένδυση"_s, u"Ζάκυνθος"_s, u"Ήπειρος"_s, u"Ωραιόκαστρο"_s };

QStringList sortedByCompare(QStringList texts, Qt::CaseSensitivity cs)
{
    std::stable_sort(texts.begin(), texts.end(),
        [cs](const QString &a, const QString &b) { return compareTexts(a, b, cs) < 0; });
    return texts;
}

// Orders by the sort keys alone, to show that they carry the same order as compareTexts. Both keys
// are made anew for each comparison, which is affordable only for short lists.
QStringList sortedByKeys(QStringList texts, Qt::CaseSensitivity cs)
{
    std::stable_sort(texts.begin(), texts.end(), [cs](const QString &a, const QString &b) {
        return textSortKey(a, cs).compare(textSortKey(b, cs)) < 0;
    });
    return texts;
}

// Ranks belong to positions in the given list, so positions are sorted by rank first and the texts
// are collected afterwards. Equal ranks keep the given order because the sort is stable.
QStringList sortedByRanks(const QStringList &texts, Qt::CaseSensitivity cs)
{
    const std::vector<quint32> ranks = collationRanks(
        texts.size(), [&](qsizetype i) { return texts[i]; }, cs);
    std::vector<qsizetype> order(size_t(texts.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(
        order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return ranks[a] < ranks[b]; });
    QStringList sorted;
    for (const qsizetype i : order)
        sorted << texts[i];
    return sorted;
}

} // namespace

TEST(FieldNameKeys, CubeNamesFoldAsciiOnlyTableNamesFoldUnicode)
{
    struct Case {
        QString a, b;
        bool sameCube, sameTable;
    };
    // The two flags differ where a non-ASCII letter changes case: "Étape" and "étape" are one
    // table field name but two cube field names, since the cube key leaves É and é as they are.
    const std::vector<Case> cases = {
        { u"Year"_s, u"YEAR"_s, true, true },
        { u"year_2"_s, u"YEAR_2"_s, true, true },
        { u"Έτος"_s, u"ΈΤΟΣ"_s, false, true },
        { u"Έτος"_s, u"Έτος"_s, true, true },
        { u"Περιοχή"_s, u"περιοχή"_s, false, true },
        { u"Étape"_s, u"étape"_s, false, true },
        { u"Year"_s, u"Years"_s, false, false },
        { u"Έτος"_s, u"Ετος"_s, false, false }, // a tonos is not case
        { u"ι"_s, u"I"_s, false, false }, // iota is no Latin letter
        { QString(), QString(), true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(sameCubeFieldName(c.a, c.b), c.sameCube);
        // Asked both ways round, since the comparison must not depend on which name comes first.
        EXPECT_EQ(sameCubeFieldName(c.b, c.a), c.sameCube);
        EXPECT_EQ(cubeFieldNameKey(c.a) == cubeFieldNameKey(c.b), c.sameCube) << "key and comparison agree";
        EXPECT_EQ(sameFieldName(c.a, c.b), c.sameTable);
        EXPECT_EQ(fieldNameKey(c.a) == fieldNameKey(c.b), c.sameTable) << "key and comparison agree";
    }
    // Only "eur" is raised to capitals; the Greek letters, the accent and the underscore stay as
    // written.
    EXPECT_EQ(cubeFieldNameKey(u"Ποσό_eur"_s), u"Ποσό_EUR"_s);
}

TEST(Collation, GreekByTheAlphabetUnderTheGreekAndTheCLocale)
{
    for (const QLocale &locale : { greek, QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates) }) {
        SCOPED_TRACE(locale.name().toStdString());
        const LocaleScope scope(locale);
        // Comparison, sort keys and ranks are three routes to one order, so each must give the
        // same list, with and without case. The list has no two texts that differ only in case, so
        // one expected order serves both.
        for (const Qt::CaseSensitivity cs : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
            EXPECT_EQ(sortedByCompare(greekTexts, cs), greekAlphabetical);
            EXPECT_EQ(sortedByKeys(greekTexts, cs), greekAlphabetical);
            EXPECT_EQ(sortedByRanks(greekTexts, cs), greekAlphabetical);
            EXPECT_LT(compareTexts(u"Ανατολική"_s, u"Ήπειρος"_s, cs), 0);
            EXPECT_LT(compareTexts(u"Βιβλία"_s, u"Ένδυση"_s, cs), 0);
        }
        // With the numeric option, runs of digits compare by value, so 9 comes before 10;
        // character by character, "1" would put 10 first.
        QCollator numeric = makeTextCollator(Qt::CaseInsensitive, true);
        EXPECT_LT(numeric.compare(u"9"_s, u"10"_s), 0);
        EXPECT_LT(numeric.compare(u"Βιβλία"_s, u"Ένδυση"_s), 0);
    }
}

TEST(Collation, TheCLocaleTakesTheGreekCollationOthersKeepTheirOwn)
{
    {
        // Each block ends its scope before the next begins, so the checks after the blocks run
        // under the Greek locale that the destructor sets.
        const LocaleScope scope(QLocale::c());
        EXPECT_EQ(collationLocale().language(), QLocale::Greek);
        EXPECT_EQ(textCollator().locale().language(), QLocale::Greek);
        EXPECT_EQ(makeTextCollator().locale().language(), QLocale::Greek);
    }
    {
        const LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(collationLocale().language(), QLocale::English);
        // Latin before Greek, as the English collation has it.
        EXPECT_LT(compareTexts(u"Zebra"_s, u"Άλφα"_s), 0);
    }
    // The collator follows the default locale when it changes back.
    EXPECT_EQ(collationLocale(), greek);
    // A collator kept from one of the blocks above without regard to the locale could report
    // English here.
    EXPECT_EQ(textCollator(Qt::CaseInsensitive).locale(), greek);
}

TEST(Collation, CaseInsensitiveTextsAreEqualEverywhere)
{
    struct Case {
        QString a, b;
    };
    const std::vector<Case> cases = {
        { u"athens"_s, u"ATHENS"_s },
        { u"Αθήνα"_s, u"ΑΘΉΝΑ"_s },
        { u"οδός"_s, u"ΟΔΌΣ"_s }, // final sigma
        { u"Émile"_s, u"éMILE"_s },
    };
    for (const QLocale &locale : { greek, QLocale::c() }) {
        const LocaleScope scope(locale);
        for (const Case &c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + ": " + c.a.toStdString());
            EXPECT_EQ(compareTexts(c.a, c.b, Qt::CaseInsensitive), 0);
            EXPECT_EQ(
                textSortKey(c.a, Qt::CaseInsensitive).compare(textSortKey(c.b, Qt::CaseInsensitive)), 0);
            const QStringList pair = { c.a, c.b };
            // Equal texts share a rank and ranks start at 0, so two texts equal but for case give
            // 0 and 0.
            const std::vector<quint32> ranks = collationRanks(
                2, [&](qsizetype i) { return pair[i]; }, Qt::CaseInsensitive);
            EXPECT_EQ(ranks, (std::vector<quint32> { 0, 0 }));
            // The same pair must differ once case counts, which shows that the equality above
            // comes from the case argument and not from a collation blind to case.
            EXPECT_NE(compareTexts(c.a, c.b, Qt::CaseSensitive), 0);
            const std::vector<quint32> sensitive = collationRanks(2, [&](qsizetype i) { return pair[i]; });
            EXPECT_NE(sensitive[0], sensitive[1]);
        }
    }
}

TEST(Collation, CaseFoldingIntoABufferFoldsAsQString)
{
    // Every code unit alone (a lone surrogate too), then texts where folding
    // lengthens the text, pairs of surrogates and a buffer reused from a
    // longer text.
    QString to;
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end. One buffer serves all calls, so whatever the last call left in it must
    // be replaced.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QString text { QChar(char16_t(c)) };
        caseFoldInto(text, to);
        ASSERT_EQ(to, text.toCaseFolded()) << "U+" << std::hex << quint32(c);
    }
    // The empty text follows a longer one, so a buffer that is not cut back would still show the
    // letters of "Émile".
    for (const QString &text : { u"ΟΔΌΣ Αθηνών 12"_s, u"Straße ﬁnal"_s, u"ΐ and ΰ"_s, u"\U00010400x"_s,
             u"Émile"_s, QString(), u"ǅ"_s }) {
        caseFoldInto(text, to);
        EXPECT_EQ(to, text.toCaseFolded()) << text.toStdString();
    }
}

TEST(Collation, RanksAreDenseAndSharedByEqualTexts)
{
    const QStringList texts = { u"γ"_s, u"Α"_s, u"β"_s, u"α"_s, u"Γ"_s, QString() };
    const auto textAt = [&](qsizetype i) { return texts[i]; };
    // In order, the empty text takes 0, Α and α share 1, β takes 2, and γ and Γ share 3. No number
    // is skipped after a shared rank. Read back in the given order this is 3, 1, 2, 1, 3, 0.
    EXPECT_EQ(collationRanks(texts.size(), textAt, Qt::CaseInsensitive),
        (std::vector<quint32> { 3, 1, 2, 1, 3, 0 }));
    EXPECT_TRUE(collationRanks(0, textAt).empty());
}

// Many texts, so that their keys are made and sorted in parts on threads
// and merged: the order must be the stable order of compareTexts, with the
// texts that compare equal marked. Made of pieces where collations differ
// (case, accents composed and not, final sigma, digits, blanks), with
// repeats and case variants; then the same texts given in their order, and
// in their order but for one pair, which take the neighbour check.
TEST(Collation, OrderOfManyTextsIsTheStableOrderOfCompare)
{
    const QStringList pieces = { u"α"_s, u"Α"_s, u"ά"_s, u"β"_s, u"Ή"_s, u"ς"_s, u"σ"_s, u"Σ"_s, u"e\u0301"_s,
        u"é"_s, u"E"_s, u"z"_s, u"0"_s, u"9"_s, u"10"_s, u" "_s, u"-"_s, u"Πελάτης "_s };
    quint64 state = 12345;
    // A linear congruential generator with a fixed start, so each run tests the same texts. The
    // shift drops the low bits, which repeat after short periods. The bound n must not be 0.
    const auto below = [&](quint32 n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32((state >> 33) % n);
    };
    QStringList texts;
    for (int i = 0; i < 50000; ++i) {
        // About one text in eight repeats an earlier one, half of them in capitals. The test for i
        // > 0 comes first because below(0) would divide by zero.
        if (i > 0 && below(8) == 0) {
            const QString &earlier = texts[qsizetype(below(quint32(i)))];
            texts << (below(2) ? earlier : earlier.toUpper());
            continue;
        }
        QString text;
        // The count is drawn once, from 0 to 5 pieces. A count of 0 gives an empty text, so the
        // list also holds many equal empty texts.
        for (quint32 k = below(6); k > 0; --k)
            text += pieces[qsizetype(below(quint32(pieces.size())))];
        texts << text;
    }
    qputenv("ZYR_THREADS", "3");
    // The C locale orders by the Greek collation; English by its own.
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c(),
             QLocale(QLocale::English, QLocale::UnitedStates) })
        for (const Qt::CaseSensitivity cs : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
            LocaleScope scope(locale);
            SCOPED_TRACE(locale.name().toStdString()
                + (cs == Qt::CaseSensitive ? " case-sensitive" : " case-insensitive"));
            // The result goes out through a reference because the ASSERT macros return without a
            // value and so need a void function. A failed ASSERT leaves only this lambda; the test
            // itself goes on.
            const auto check = [&](const QStringList &given, TCollationOrder &order) {
                order = collationOrder(
                    given.size(), [&](qsizetype i, QString &) { return QStringView(given[i]); }, cs);
                ASSERT_EQ(order.order.size(), size_t(given.size()));
                ASSERT_EQ(order.sameAsPrevious.size(), size_t(given.size()));
                // The right length, indices in range and no index twice together prove that the
                // order is a permutation, with no text lost or doubled.
                std::vector<bool> seen(order.order.size(), false);
                for (size_t i = 0; i < order.order.size(); ++i) {
                    ASSERT_LT(order.order[i], seen.size());
                    ASSERT_FALSE(seen[order.order[i]]);
                    seen[order.order[i]] = true;
                    if (i == 0)
                        continue;
                    const QString &a = given[qsizetype(order.order[i - 1])],
                                  &b = given[qsizetype(order.order[i])];
                    // Comparing neighbours is enough: if no text sorts after its successor, the
                    // whole list is in order.
                    const int c = compareTexts(a, b, cs);
                    ASSERT_LE(c, 0) << a.toStdString() << " | " << b.toStdString();
                    ASSERT_EQ(order.sameAsPrevious[i] != 0, c == 0)
                        << a.toStdString() << " | " << b.toStdString();
                    if (c == 0) {
                        // Among equal texts the original positions must rise, which is what makes
                        // the order stable.
                        ASSERT_LT(order.order[i - 1], order.order[i]);
                    }
                }
            };
            TCollationOrder order, again, swapped;
            check(texts, order);
            QStringList rising;
            // Keeps the first text of each run of equal ones, so the new list rises strictly and
            // its only valid order is 0, 1, 2 and so on.
            for (size_t i = 0; i < order.order.size(); ++i)
                if (!order.sameAsPrevious[i])
                    rising << texts[qsizetype(order.order[i])];
            check(rising, again);
            for (size_t i = 0; i < again.order.size(); ++i)
                EXPECT_EQ(again.order[i], quint32(i));
            // The pair out of order is the very last one, so a check that stops early would miss
            // it. With five texts the order becomes 0, 1, 2, 4, 3, and the last entry is size
            // minus 2.
            rising.swapItemsAt(rising.size() - 2, rising.size() - 1);
            check(rising, swapped);
            EXPECT_EQ(swapped.order.back(), quint32(rising.size() - 2));
        }
    qunsetenv("ZYR_THREADS");
}

TEST(SortBits, OrderLikeTheNumbersWithMinusZeroAndNaNFolded)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Listed in rising order, with the equal ones side by side. The smallest denormals must stay
    // apart from zero, though std::to_string shows them as zeros in the trace.
    const std::vector<double> values = { -inf, -1e300, -2.5, -1, -std::numeric_limits<double>::denorm_min(),
        -0.0, 0.0, std::numeric_limits<double>::denorm_min(), 1, 2.5, 1e300, inf, nan, -nan };
    for (const double a : values) {
        for (const double b : values) {
            SCOPED_TRACE(std::to_string(a) + " vs " + std::to_string(b));
            const int byValue = compareReal(a, b);
            const quint64 ka = realSortBits(a), kb = realSortBits(b);
            // The expected value is exactly -1, 0 or 1, so compareReal must return these and not
            // just a number of the right sign.
            EXPECT_EQ(ka < kb ? -1 : (ka > kb ? 1 : 0), byValue);
        }
        const double back = realFromSortBits(realSortBits(a));
        if (std::isnan(a)) {
            EXPECT_TRUE(std::isnan(back));
        } else {
            EXPECT_EQ(back, a);
            // Needed besides the equality above, because -0.0 == 0.0 holds and would hide a sign
            // that survived the round trip.
            EXPECT_FALSE(std::signbit(back) && a == 0) << "-0 comes back as 0";
        }
    }
    // Unlike the built-in operators, this comparison makes NaNs equal to each other and greater
    // than infinity, which gives sorting a total order.
    EXPECT_EQ(compareReal(nan, -nan), 0);
    EXPECT_GT(compareReal(nan, inf), 0);

    const std::vector<qint64> integers
        = { std::numeric_limits<qint64>::min(), -100, -1, 0, 1, 100, std::numeric_limits<qint64>::max() };
    // A plain cast to unsigned would put -1 above 100, so the negative values test that the bits
    // keep signed order.
    for (size_t i = 0; i + 1 < integers.size(); ++i)
        EXPECT_LT(integerSortBits(integers[i]), integerSortBits(integers[i + 1])) << integers[i];
}
