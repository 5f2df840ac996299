#include "platform/table/stringdictionary.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Codes follow the order of first appearance, a repeated text keeps its
// code, and every text reads back as it went in, also after the look-up
// table and the block of characters grew many times.
TEST(StringDictionary, CodesAreStableThroughGrowth)
{
    TStringDictionary d;
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d.view(0), QStringView());
    EXPECT_EQ(d.intern(QString()), 0u);
    EXPECT_EQ(d.find(u""_s), 0);

    std::vector<QString> texts;
    for (int i = 0; i < 20000; ++i)
        texts.push_back(i % 3 ? u"Πόλη %1"_s.arg(i) : u"k%1"_s.arg(i * 7919));
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(d.intern(texts[i]), quint32(i + 1)) << i;
    for (size_t i = 0; i < texts.size(); i += 97)
        EXPECT_EQ(d.intern(texts[i]), quint32(i + 1)) << "again " << i;
    ASSERT_EQ(d.size(), qsizetype(texts.size()) + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(d.view(qsizetype(i + 1)), texts[i]) << i;
        ASSERT_EQ(d.find(texts[i]), qint64(i + 1)) << i;
    }
    EXPECT_EQ(d[1], texts[0]);
    EXPECT_EQ(d.find(u"Πόλη"_s), -1);
    EXPECT_EQ(d.find(u"πόλη 1"_s), -1); // case matters

    d.clear();
    EXPECT_EQ(d.size(), 1);
    EXPECT_EQ(d.find(texts[1]), -1);
    EXPECT_EQ(d.intern(texts[1]), 1u);
}

// Texts of another dictionary appended at once (on threads, when many),
// in any order of theirs, get the codes that appending them one by one
// gives, after the texts held already, cut where asked, and are found
// afterwards like interned ones.
TEST(StringDictionary, TextsOfAnotherAtOnceAsOneByOne)
{
    struct Case {
        int count;
        qsizetype maxChars;
    };
    for (const Case c : { Case { 0, 0 }, Case { 3, 0 }, Case { 100000, 0 }, Case { 100000, 12 } }) {
        SCOPED_TRACE(testing::Message() << c.count << " texts cut to " << c.maxChars);
        TStringDictionary source;
        for (int i = 0; i < c.count; ++i)
            source.intern(u"Πελάτης %1"_s.arg(i * 7 + 3, 7, 10, QLatin1Char('0')));
        // Every code but the empty text's, in a scattered order.
        std::vector<quint32> codes;
        for (int i = 0; i < c.count; ++i)
            codes.push_back(quint32(1 + (qint64(i) * 7919) % c.count));
        TStringDictionary one, many;
        for (TStringDictionary *d : { &one, &many }) {
            d->intern(u"Σύνολο"_s);
            d->find(u"Σύνολο"_s); // a look-up made before must not miss the new texts
        }
        for (const quint32 code : codes)
            one.appendNew(c.maxChars > 0 ? source.view(code).left(c.maxChars) : source.view(code));
        EXPECT_EQ(many.appendFrom(source, codes.data(), qsizetype(codes.size()), c.maxChars), 2u);
        ASSERT_EQ(many.size(), one.size());
        EXPECT_EQ(many.charCount(), one.charCount());
        for (qsizetype code = 0; code < one.size(); ++code)
            ASSERT_EQ(many.view(code), one.view(code)) << code;
        if (c.maxChars == 0) {
            for (size_t i = 0; i < codes.size(); i += 997)
                EXPECT_EQ(many.find(source.view(codes[i])), qint64(i) + 2) << i;
        }
        EXPECT_EQ(many.find(u"Σύνολο"_s), 1);
        EXPECT_EQ(many.intern(u"νέο"_s), quint32(c.count) + 2);
    }
}

TEST(StringDictionary, TextsThatAreViewsOfItsOwnTexts)
{
    TStringDictionary d;
    const quint32 whole = d.intern(u"Θεσσαλονίκη"_s);
    // A part of a held text: the block may move while it is added.
    for (int i = 0; i < 200; ++i)
        d.intern(u"γέμισμα %1"_s.arg(i));
    const quint32 part = d.intern(d.view(whole).left(7));
    EXPECT_EQ(d.view(part), u"Θεσσαλο"_s);
    EXPECT_EQ(d.intern(d.view(whole)), whole);
    EXPECT_EQ(d.view(whole), u"Θεσσαλονίκη"_s);
}

// Texts written in place are taken as they come; the first one that
// repeats an earlier text (the empty text, code 0, included) is found
// afterwards, also among texts whose look-up was never made.
TEST(StringDictionary, FirstRepeatOfCommittedTexts)
{
    struct Case {
        const char *name;
        std::vector<QString> texts; // codes 1, 2, ...
        qint64 firstRepeat;
    };
    std::vector<QString> many;
    for (int i = 0; i < 70000; ++i)
        many.push_back(u"τιμή %1"_s.arg(i));
    std::vector<QString> manyWithRepeat = many;
    manyWithRepeat[50000] = many[123];
    manyWithRepeat[60000] = many[7];
    std::vector<QString> sameText(1000, u"ίδιο"_s);
    const std::vector<Case> cases = {
        { "distinct", { u"α"_s, u"β"_s, u"αβ"_s, u"\uFEFFα"_s }, -1 },
        { "repeat", { u"α"_s, u"β"_s, u"α"_s, u"β"_s }, 3 },
        { "empty text repeats code 0", { u"α"_s, QString(), u"α"_s }, 2 },
        { "case differs", { u"Α"_s, u"α"_s }, -1 },
        { "many distinct", many, -1 },
        { "many with two repeats", manyWithRepeat, 50001 },
        { "one text over and over", sameText, 2 },
    };
    for (const Case &c : cases) {
        TStringDictionary d;
        for (const QString &text : c.texts) {
            char16_t *out = d.textSpace(text.size() + 1);
            std::copy(text.utf16(), text.utf16() + text.size(), out);
            d.commitText(text.size());
        }
        ASSERT_EQ(d.size(), qsizetype(c.texts.size()) + 1) << c.name;
        EXPECT_EQ(d.firstRepeat(d.size()), c.firstRepeat) << c.name;
        // Below the repeat the texts are distinct.
        if (c.firstRepeat > 0) {
            EXPECT_EQ(d.firstRepeat(c.firstRepeat), -1) << c.name;
        }
        for (size_t i = 0; i < c.texts.size(); i += 997)
            EXPECT_EQ(d.view(qsizetype(i) + 1), c.texts[i]) << c.name;
        if (c.firstRepeat < 0) {
            for (size_t i = 0; i < c.texts.size(); i += 997)
                EXPECT_EQ(d.find(c.texts[i]), qint64(i) + 1) << c.name;
            const quint32 next = quint32(d.size());
            EXPECT_EQ(d.intern(u"νέο"_s), next) << c.name;
            EXPECT_EQ(d.view(next), u"νέο"_s) << c.name;
        }
    }
}

} // namespace
