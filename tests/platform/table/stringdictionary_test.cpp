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

// Texts written in place: a repeat is refused and leaves nothing behind.
TEST(StringDictionary, CommittedTextsAndRepeats)
{
    struct Case {
        QString text;
        bool added;
    };
    const std::vector<Case> cases = { { u"α"_s, true }, { u"β"_s, true }, { u"α"_s, false },
        { QString(), false }, { u"\uFEFFα"_s, true }, { u"αβ"_s, true }, { u"β"_s, false } };
    TStringDictionary d;
    qsizetype expected = 1;
    for (const Case &c : cases) {
        char16_t *out = d.textSpace(c.text.size() + 1);
        std::copy(c.text.utf16(), c.text.utf16() + c.text.size(), out);
        EXPECT_EQ(d.commitText(c.text.size()), c.added) << c.text.toStdString();
        expected += c.added ? 1 : 0;
        ASSERT_EQ(d.size(), expected);
        EXPECT_GE(d.find(c.text), 0) << c.text.toStdString();
    }
    EXPECT_EQ(d.view(1), u"α"_s);
    EXPECT_EQ(d.view(2), u"β"_s);
    EXPECT_EQ(d.view(3), u"\uFEFFα"_s);
    EXPECT_EQ(d.view(4), u"αβ"_s);
}

} // namespace
