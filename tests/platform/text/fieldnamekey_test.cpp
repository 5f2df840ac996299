// Fields are found by name through a hash of name keys; the keys must match
// names exactly as the case-insensitive comparison does.

#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "platform/text/textcompare.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <string_view>

using namespace Qt::StringLiterals;

namespace {

bool sameByCompare(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString codePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// UTF-16 code units as they stand, lone surrogates included.
QString units(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Every code point against its other cases, as code points and as strings
// (whose upper case may be longer: "ß" gives "SS"), and against the next
// code point: equal keys exactly where the comparison finds the names equal.
TEST(FieldNameKey, MatchesAsTheCaseInsensitiveComparisonForEveryCodePoint)
{
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
        const QString name = codePoint(c);
        const QString others[] = { codePoint(QChar::toUpper(c)), codePoint(QChar::toLower(c)),
            codePoint(QChar::toTitleCase(c)), codePoint(QChar::toCaseFolded(c)), name.toUpper(),
            name.toLower(), name.toCaseFolded(), codePoint(c + 1 <= 0x10FFFF ? c + 1 : 0), name + u'a' };
        for (const QString &other : others) {
            if ((fieldNameKey(name) == fieldNameKey(other)) != sameByCompare(name, other)) {
                ++mismatches;
                ADD_FAILURE() << "U+" << std::hex << unsigned(c) << " against " << other.toUcs4().value(0, 0)
                              << " (" << other.size() << " units)";
            }
        }
    }
}

TEST(FieldNameKey, SurrogatesAndLongerNames)
{
    struct Case {
        QString a, b;
    };
    const std::vector<Case> cases = {
        // Deseret capital and small long I, as pairs and inside names.
        { units(u"\xD801\xDC00"), units(u"\xD801\xDC28") },
        { units(u"x\xD801\xDC00Y"), units(u"X\xD801\xDC28y") },
        // Lone surrogates stand for themselves.
        { units(u"\xD801"), units(u"\xD801") },
        { units(u"\xDC00"), units(u"\xDC28") },
        { units(u"\xDC00\xD801"), units(u"\xDC28\xD801") },
        { units(u"\xD801\xD801\xDC00"), units(u"\xD801\xD801\xDC28") },
        { u"ΟΔΟΣ"_s, u"οδος"_s },
        { u"ΟΔΟΣ"_s, u"οδοσ"_s },
        { u"Οδός"_s, u"οδος"_s },
        { u"Straße"_s, u"STRASSE"_s },
        { u"Straße"_s, u"STRAẞE"_s },
        { u"ﬁle"_s, u"FILE"_s },
        { u"Kelvin"_s, u"\u212Aelvin"_s },
        { u"ab"_s, u"a"_s },
        { QString(), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(fieldNameKey(c.a) == fieldNameKey(c.b), sameByCompare(c.a, c.b));
    }
}

std::unique_ptr<TMemTable> namedTable(const QStringList &names)
{
    auto table = std::make_unique<TMemTable>();
    for (const QString &name : names)
        table->addField(name, ftInteger);
    table->createDataSet();
    return table;
}

// A name finds its column without regard to case or surrounding blanks,
// accents apart, the same in every locale.
TEST(TMemTableNames, FieldIndexFindsAColumnByItsName)
{
    const QStringList columns = { u"Έτος"_s, u"ΟΔΟΣ"_s, u"Name"_s, u"straße"_s, units(u"\xD801\xDC00") };
    struct Case {
        QString name;
        int index;
    };
    const std::vector<Case> cases = {
        { u"Έτος"_s, 0 },
        { u"έτος"_s, 0 },
        { u"ΈΤΟΣ"_s, 0 },
        { u"ετος"_s, -1 }, // the accent counts
        { u"οδος"_s, 1 },
        { u"οδοσ"_s, 1 }, // final and medial sigma fold alike
        { u"Οδός"_s, -1 },
        { u" name "_s, 2 },
        { u"NAME"_s, 2 },
        { u"Nam"_s, -1 },
        { u"STRAẞE"_s, 3 },
        { u"STRASSE"_s, -1 }, // one letter does not match two
        { units(u"\xD801\xDC28"), 4 },
        { QString(), -1 },
        { u"   "_s, -1 },
    };
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() }) {
        const QLocale saved;
        QLocale::setDefault(locale);
        const auto table = namedTable(columns);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name.toStdString() + " in " + locale.name().toStdString());
            EXPECT_EQ(table->fieldIndex(c.name), c.index);
            EXPECT_EQ(table->findField(c.name), c.index < 0 ? nullptr : table->field(c.index));
        }
        QLocale::setDefault(saved);
    }
}

// The look-up follows the columns however the table gets them, and loses
// them when it loses its columns.
TEST(TMemTableNames, FieldIndexFollowsTheColumns)
{
    auto table = namedTable({ u"Α"_s, u"Β"_s });
    EXPECT_EQ(table->fieldIndex(u"β"_s), 1);

    TMemTable copy;
    copy.setData(table->data());
    EXPECT_EQ(copy.fieldIndex(u"β"_s), 1);

    copy.close();
    copy.clearFields();
    copy.addField(u"Γ"_s, ftString, 5);
    copy.addField(u"β"_s, ftString, 5);
    copy.createDataSet();
    EXPECT_EQ(copy.fieldIndex(u"Β"_s), 1);
    EXPECT_EQ(copy.fieldIndex(u"γ"_s), 0);
    EXPECT_EQ(copy.fieldIndex(u"α"_s), -1);

    copy.assignDataFrom(*table);
    EXPECT_EQ(copy.fieldIndex(u"α"_s), 0);
    EXPECT_EQ(copy.fieldIndex(u"γ"_s), -1);

    copy.setDataNull();
    EXPECT_EQ(copy.fieldIndex(u"α"_s), -1);
    EXPECT_EQ(copy.findField(u"α"_s), nullptr);

    // A packet that cannot be read leaves the columns and their look-up.
    EXPECT_THROW(table->setData(QByteArray("not a packet")), EZyrError);
    EXPECT_EQ(table->fieldIndex(u"β"_s), 1);
}

// Adding a field refuses a name that would find another field.
TEST(TMemTableNames, AddFieldRefusesANameThatMatchesAnother)
{
    struct Case {
        QString first, second;
        bool refused;
    };
    const std::vector<Case> cases = {
        { u"ΟΔΟΣ"_s, u"οδος"_s, true },
        { u"ΟΔΟΣ"_s, u"οδοσ"_s, true },
        { u"ΟΔΟΣ"_s, u" Οδος "_s, true },
        { u"ΟΔΟΣ"_s, u"Οδός"_s, false },
        { u"Straße"_s, u"STRASSE"_s, false },
        { u"Name"_s, u"NAME"_s, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first.toStdString() + " then " + c.second.toStdString());
        TMemTable table;
        table.addField(c.first, ftInteger);
        if (c.refused) {
            EXPECT_THROW(table.addField(c.second, ftInteger), EZyrError);
        } else {
            table.addField(c.second, ftInteger);
            table.createDataSet();
            EXPECT_EQ(table.fieldIndex(c.second), 1);
            EXPECT_EQ(table.fieldIndex(c.first), 0);
        }
    }
}

} // namespace
