/*
 * Checks the text lists that hold a dimension's saved values and filters, the dimension and
 * summary definitions, and what a cube does with them short of building. The list tests compare
 * TCubeStringList with literal results or with a simple reference worked out on the spot. The
 * field tests use fields standing alone as well as fields added to a cube, because a field in a
 * cube can take its type from the source. Sources here are always closed tables, so attaching one
 * refreshes types without starting a build. List order depends on the process-wide default locale,
 * so tests that change it set it again at their end.
 */
#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"

#include <gtest/gtest.h>

#include <functional>

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Lets the tables below be written with plain u"" literals. An empty literal gives an empty text
// and is not dropped.
QStringList texts(std::initializer_list<const char16_t *> items)
{
    QStringList list;
    for (const char16_t *item : items)
        list << QString::fromUtf16(item);
    return list;
}

// Add() appends, so the first call gives Dimension(0), the next Dimension(1); tests below rely on
// these indexes.
TDimensionField *addDimension(TUniCube &cube, const QString &name)
{
    auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    d->SetCubeFieldName(name);
    return d;
}

} // namespace

// ---- The text list

struct ListCase {
    const char *name;
    // Applied before any text is added, since it decides both the order and whether a duplicate is
    // dropped.
    bool sorted;
    QStringList added;
    QStringList expected;
};

TEST(CubeStringList, AddFollowsSortednessAndIgnoresDuplicatesWhenSorted)
{
    // In the sorted b, A, a case, "a" equals the held "A" and is dropped, leaving A, b. For the
    // Greek words, code order would put "άλφα" last, because the accented small alpha has a higher
    // code than the capitals; collation puts it first. Accented capitals have lower codes than
    // plain ones, so the place names would go wrong by code too.
    const std::vector<ListCase> cases = {
        { "sorted, case-insensitive duplicate dropped", true, texts({ u"b", u"A", u"a" }),
            texts({ u"A", u"b" }) },
        { "unsorted keeps order and duplicates", false, texts({ u"b", u"A", u"a" }),
            texts({ u"b", u"A", u"a" }) },
        { "Greek letters by collation, not code", true, texts({ u"Ωμέγα", u"άλφα", u"Βήτα" }),
            texts({ u"άλφα", u"Βήτα", u"Ωμέγα" }) },
        { "Greek by its alphabet, accented capitals too", true,
            texts({ u"Ήπειρος", u"Ένδυση", u"Ανατολική Μακεδονία και Θράκη", u"Βιβλία" }),
            texts({ u"Ανατολική Μακεδονία και Θράκη", u"Βιβλία", u"Ένδυση", u"Ήπειρος" }) },
        { "Greek case folds, accents do not", true, texts({ u"ΆΛΦΑ", u"άλφα", u"αλφα" }),
            texts({ u"αλφα", u"ΆΛΦΑ" }) },
        { "empty text is a text", true, texts({ u"x", u"", u"" }), texts({ u"", u"x" }) },
    };
    // The same under the C locale (LANG=C.UTF-8), which has no collation of
    // its own: the lists take the Greek one.
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() }) {
        // Set before the lists are made, so each list lives under one locale from start to end.
        QLocale::setDefault(locale);
        for (const ListCase &c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + ": " + c.name);
            TCubeStringList list;
            list.SetSorted(c.sorted);
            for (const QString &t : c.added)
                list.Add(t);
            EXPECT_EQ(list.Texts(), c.expected);
            TCubeStringList set;
            set.SetSorted(c.sorted);
            // Replacing everything at once must end up the same as the single additions above.
            set.SetTexts(c.added);
            EXPECT_EQ(set.Texts(), c.expected) << "all at once";
        }
    }
    // Leaves Greek as the default for the tests that run after this one.
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
}

TEST(CubeStringList, IndexOfIsCaseInsensitiveInBothModes)
{
    // A sorted list can be searched by halves, an unsorted one cannot, so both ways of searching
    // must follow the same rules on case and accents.
    for (const bool sorted : { true, false }) {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        TCubeStringList list;
        list.SetSorted(sorted);
        list.SetTexts(texts({ u"Κρήτη", u"Αττική", u"Ήπειρος" }));
        EXPECT_GE(list.IndexOf(u"ΚΡΉΤΗ"_s), 0);
        // Goes through the index and does not expect a fixed one: "Αττική" is at 0 when sorted and
        // at 1 when not.
        EXPECT_EQ(list.Strings(list.IndexOf(u"αττική"_s)), u"Αττική"_s);
        EXPECT_EQ(list.IndexOf(u"Ηπειρος"_s), -1); // the accent counts
        EXPECT_FALSE(list.Contains(u"Θεσσαλία"_s));
    }
}

// Case-insensitive in every locale: sorting, removing duplicates and looking
// up agree also under the C locale, which many machines run.
TEST(CubeStringList, CaseIsIgnoredAlikeInGreekAndInTheCLocale)
{
    // A default-constructed QLocale is the current default, kept here so that it can be put back
    // at the end.
    const QLocale saved;
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() }) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        TCubeStringList list;
        list.SetSorted(true);
        list.SetTexts(texts({ u"b", u"A", u"a" }));
        EXPECT_EQ(list.Texts(), texts({ u"A", u"b" }));
        // "B" and "a" match texts already held and "αλφα" matches the "ΑΛΦΑ" added just before it,
        // so two held texts and four additions make three.
        for (const char16_t *added : { u"B", u"a", u"ΑΛΦΑ", u"αλφα" })
            list.Add(QString::fromUtf16(added));
        // Each first spelling stays once.
        const QStringList held = list.Texts();
        // Compared as a set, which leaves open where the Greek word stands among the Latin ones.
        EXPECT_EQ(QSet<QString>(held.begin(), held.end()), (QSet<QString> { u"A"_s, u"b"_s, u"ΑΛΦΑ"_s }));
        EXPECT_EQ(held.size(), 3);
        EXPECT_TRUE(list.Contains(u"B"_s));
        EXPECT_EQ(list.IndexOf(u"άλφα"_s), -1) << "the accent counts";
        // Keeps the first spelling and the order of the input: "X" goes because "x" came earlier.
        EXPECT_EQ(list.WithoutDuplicates(texts({ u"x", u"X", u"y" })), texts({ u"x", u"y" }));
    }
    QLocale::setDefault(saved);
}

// The build looks texts up by binary search: compare it with a plain sort
// and a linear search over a few hundred random texts.
TEST(CubeStringList, BinarySearchAgreesWithPlainSort)
{
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    // Five letters in both cases. Lengths run from 1 to 4, so about a hundred of the 400 texts
    // have one letter and share just five values apart from case; duplicates are plentiful.
    const QString letters = u"aAbBγΓδΔéÉ"_s;
    TCubeStringList list;
    list.SetSorted(true);
    QStringList all;
    for (int i = 0; i < 400; ++i) {
        QString text;
        const int length = 1 + int(random.bounded(4));
        for (int k = 0; k < length; ++k)
            text += letters.at(int(random.bounded(letters.size())));
        all << text;
        list.Add(text);
    }
    // Reference: distinct under the list's own comparison, sorted.
    QStringList reference;
    for (const QString &t : all) {
        bool held = false;
        // Asks the list's own comparison, so the reference and the list agree on what counts as
        // equal. Being linear, it does not depend on any order.
        for (const QString &r : reference)
            held = held || list.CompareStrings(r, t) == 0;
        if (!held)
            reference << t;
    }
    // No two texts here compare equal any more, so there is exactly one correct order to check
    // against.
    std::sort(reference.begin(), reference.end(),
        [&list](const QString &a, const QString &b) { return list.CompareStrings(a, b) < 0; });
    // Must be fatal: the loop below asks the list for as many texts as the reference has, and an
    // index out of range throws.
    ASSERT_EQ(list.Count(), reference.size());
    for (int i = 0; i < reference.size(); ++i)
        EXPECT_EQ(list.CompareStrings(list.Strings(i), reference.at(i)), 0) << i;
    // Looks up every text in capitals, including spellings the list dropped as duplicates; each
    // must lead to the text held in its place.
    for (const QString &t : all)
        EXPECT_EQ(list.CompareStrings(list.Strings(list.IndexOf(t.toUpper())), t), 0) << qPrintable(t);
}

// Replacing the texts at once must give what adding them one by one gives:
// the first of case-insensitively equal texts stays.
TEST(CubeStringList, SetTextsEqualsAddingOneByOne)
{
    QRandomGenerator random(11);
    // Only four letters differ beyond case, so 60 texts of one to three letters contain many that
    // are equal without case but spelled differently.
    const QString letters = u"aAbBάΆγΓ"_s;
    for (int round = 0; round < 20; ++round) {
        QStringList input;
        for (int i = 0; i < 60; ++i) {
            QString text;
            for (int k = 0, n = 1 + int(random.bounded(3)); k < n; ++k)
                text += letters.at(int(random.bounded(letters.size())));
            input << text;
        }
        TCubeStringList byAdd;
        byAdd.SetSorted(true);
        for (const QString &t : input)
            byAdd.Add(t);
        TCubeStringList atOnce;
        atOnce.SetSorted(true);
        // Must vanish: SetTexts() replaces the contents, and byAdd never held this text.
        atOnce.Add(u"stale"_s);
        atOnce.SetTexts(input);
        // Compares exact spellings, so keeping a later one of two equal texts would fail here.
        EXPECT_EQ(atOnce.Texts(), byAdd.Texts()) << round;
    }
}

// Assign shares a sorted source's texts when they are known to be in order
// without duplicates; whatever the source's history, the result must be
// what setting the source's texts gives.
TEST(CubeStringList, AssigningGivesWhatSettingTheTextsGives)
{
    const QLocale saved;
    const QLocale greek(QLocale::Greek, QLocale::Greece);
    // Out of order on purpose, with texts that differ only in case, such as A and a, and a pair
    // that differs only by its accent, α and ά.
    const QStringList mixed = texts({ u"γ", u"Β", u"α", u"β", u"b", u"A", u"a", u"ά" });
    struct Case {
        const char *name;
        std::function<void(TCubeStringList &)> make; // the source's history
        bool targetSorted;
        // The default locale in force while Assign() runs; the source may have been put in order
        // under a different one.
        QLocale assignedIn;
    };
    // Each history starts from an empty sorted list. They cover sources whose texts can be shared
    // as they are and sources where sharing would be wrong, because of duplicates, an order from
    // another locale, or a target that is sorted differently.
    const Case cases[] = {
        { "set sorted", [&](TCubeStringList &l) { l.SetTexts(mixed); }, true, greek },
        { "set sorted, then added and deleted",
            [&](TCubeStringList &l) {
                l.SetTexts(mixed);
                l.Add(u"Αα"_s);
                l.Add(u"ΓΑΜΑ"_s);
                l.Delete(0);
            },
            true, greek },
        { "sorted afterwards, duplicates kept",
            [&](TCubeStringList &l) {
                // The duplicates enter while the list is unsorted, so sorting turned on afterwards
                // says nothing about whether the texts are distinct.
                l.SetSorted(false);
                l.SetTexts(mixed);
                l.SetSorted(true);
            },
            true, greek },
        { "unsorted",
            [&](TCubeStringList &l) {
                l.SetSorted(false);
                l.SetTexts(mixed);
            },
            true, greek },
        { "into an unsorted list", [&](TCubeStringList &l) { l.SetTexts(mixed); }, false, greek },
        { "sorted under another locale", [&](TCubeStringList &l) { l.SetTexts(mixed); }, true, QLocale::c() },
        { "added to under a locale of another order",
            [&](TCubeStringList &l) {
                // The source ends as a, z, ä. The assignment runs under Greek, where the order is
                // a, ä, z, so texts taken over unchanged would be out of order.
                l.SetTexts(texts({ u"a", u"z" }));
                QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
                l.Add(u"ä"_s); // after z in Swedish, beside a in Greek
            },
            true, greek },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the one before may have left Swedish or C as the
        // default.
        QLocale::setDefault(greek);
        TCubeStringList source;
        source.SetSorted(true);
        c.make(source);
        QLocale::setDefault(c.assignedIn);
        TCubeStringList assigned;
        assigned.SetSorted(c.targetSorted);
        // Must be gone after Assign(), which replaces what the target held.
        assigned.Add(u"stale"_s);
        assigned.Assign(source);
        TCubeStringList reference;
        reference.SetSorted(c.targetSorted);
        // Runs under the same locale as the assignment, so any difference comes from how Assign()
        // took the texts over.
        reference.SetTexts(source.Texts());
        EXPECT_EQ(assigned.Texts(), reference.Texts());
        // An assigned list goes on as one set at once: in order, no duplicate.
        assigned.Add(u"ΒΗΤΑ"_s);
        // An addition relies on the order already held, so a list wrongly believed to be sorted
        // could put this text in a different place than the reference does.
        reference.Add(u"ΒΗΤΑ"_s);
        EXPECT_EQ(assigned.Texts(), reference.Texts()) << "after an addition";
    }
    QLocale::setDefault(saved);
}

// Turning sorting on orders the held texts at once. Turning it off moves nothing, but a new text
// then goes to the end: "0" would sort first, yet lands last.
TEST(CubeStringList, SortingSortsNowUnsortingKeepsOrder)
{
    TCubeStringList list;
    list.SetSorted(false);
    list.SetTexts(texts({ u"γ", u"α", u"β" }));
    list.SetSorted(true);
    EXPECT_EQ(list.Texts(), texts({ u"α", u"β", u"γ" }));
    list.SetSorted(false);
    list.Add(u"0"_s);
    EXPECT_EQ(list.Texts(), texts({ u"α", u"β", u"γ", u"0" }));
    // Four texts are held, so 3 is the last valid index. The -1 below is what IndexOf() returns
    // for a missing text, so deleting such a result throws.
    EXPECT_THROW(list.Strings(4), EZyrError);
    EXPECT_THROW(list.Delete(-1), EZyrError);
}

// ---- Field definitions

TEST(CubeFields, ValuesAtCreation)
{
    // Nothing is set here, so every value checked is the one a fresh object has; code that leaves
    // a property alone gets these.
    TUniCube cube;
    auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
    // Both kinds are read through the base class, since these properties must start alike; only
    // the size differs, 120 against 90.
    for (const TCubeField *f : { static_cast<const TCubeField *>(d), static_cast<const TCubeField *>(s) }) {
        EXPECT_TRUE(f->Active());
        EXPECT_TRUE(f->CubeFieldName().isEmpty());
        EXPECT_TRUE(f->CubeFieldDisplay().isEmpty());
        EXPECT_EQ(f->DataType(), ftUnknown);
    }
    EXPECT_EQ(d->CubeFieldSize(), 120);
    EXPECT_EQ(s->CubeFieldSize(), 90);
    EXPECT_TRUE(d->SortBy().isEmpty());
    EXPECT_TRUE(d->Show());
    EXPECT_TRUE(d->OpenActive());
    EXPECT_TRUE(d->SubTotal());
    EXPECT_EQ(d->OrderOption(), ooAscending);
    EXPECT_TRUE(d->SavedValues().Sorted());
    EXPECT_TRUE(d->SavedFilters().Sorted());
    EXPECT_EQ(s->Decimals(), 0);
    EXPECT_TRUE(s->Summary());
    EXPECT_EQ(s->SummaryType(), stSummary);
    EXPECT_TRUE(s->Expression().isEmpty());
    EXPECT_FALSE(cube.ShowSummaries());
    // Full applies to a cube that has not built yet; the case runner expects normal after each
    // build.
    EXPECT_EQ(cube.BuildMode(), bmFull);
    EXPECT_EQ(cube.DecisionDataset(), nullptr);
    // The result table exists from the start but is closed. Fatal on null, because the next line
    // dereferences it.
    ASSERT_NE(cube.DataSet(), nullptr);
    EXPECT_FALSE(cube.DataSet()->active());
}

TEST(CubeFields, DisplayNameIsTheNameOrCubeFieldAndIndex)
{
    // The fallback name is made from the current index on each call and is not stored. Moving the
    // last field to the front therefore turns "CubeField2" into "CubeField0".
    TUniCube cube;
    addDimension(cube, u"Year"_s);
    addDimension(cube, QString());
    addDimension(cube, QString());
    EXPECT_EQ(cube.Dimensions()->GetCubeField(0)->DisplayName(), u"Year"_s);
    EXPECT_EQ(cube.Dimensions()->GetCubeField(1)->DisplayName(), u"CubeField1"_s);
    EXPECT_EQ(cube.Dimensions()->GetCubeField(2)->DisplayName(), u"CubeField2"_s);
    cube.Dimensions()->Move(2, 0);
    EXPECT_EQ(cube.Dimensions()->GetCubeField(0)->DisplayName(), u"CubeField0"_s);
    // Three fields are held, so 3 is the first index past the end.
    EXPECT_THROW(cube.Dimensions()->GetCubeField(3), EZyrError);
    EXPECT_THROW(cube.Dimensions()->GetCubeField(-1), EZyrError);
}

TEST(CubeFields, SortBySwitchesSavedValuesBetweenSortedAndStreamOrder)
{
    // A dimension outside any cube is enough here: the switch depends only on SortBy being empty
    // or not.
    TDimensionField d;
    d.SetSortBy(u"MonthNo"_s);
    EXPECT_FALSE(d.SavedValues().Sorted());
    d.SavedValues().SetTexts(texts({ u"Μάρτιος", u"Απρίλιος", u"Μάιος" }));
    d.SetSortBy(u"X"_s); // another partner: still unsorted, order kept
    EXPECT_EQ(d.SavedValues().Texts(), texts({ u"Μάρτιος", u"Απρίλιος", u"Μάιος" }));
    // Clearing the partner sorts the texts held so far; their earlier order is lost.
    d.SetSortBy(QString());
    EXPECT_TRUE(d.SavedValues().Sorted());
    EXPECT_EQ(d.SavedValues().Texts(), texts({ u"Απρίλιος", u"Μάιος", u"Μάρτιος" }));
    EXPECT_TRUE(d.SavedFilters().Sorted()); // never affected
}

TEST(CubeFields, AssignAcrossClassesCopiesOnlyTheBase)
{
    // Assign() between a summary and a dimension copies what the common base has: name, display
    // text, size, active flag and type. Everything else must keep the target's own value, so the
    // target gets unusual values first.
    TSummaryField s;
    s.SetCubeFieldName(u"Amount"_s);
    s.SetCubeFieldDisplay(u"Αξία"_s);
    s.SetCubeFieldSize(77);
    s.SetActive(false);
    s.SetDataType(ftFloat);
    s.SetDecimals(3);

    TDimensionField d;
    d.SetSortBy(u"P"_s);
    d.SetShow(false);
    d.SetOrderOption(ooDescending);
    d.SavedFilters().Add(u"x"_s);
    d.SavedValues().Add(u"y"_s);
    d.Assign(s);
    EXPECT_EQ(d.CubeFieldName(), u"Amount"_s);
    EXPECT_EQ(d.CubeFieldDisplay(), u"Αξία"_s);
    EXPECT_EQ(d.CubeFieldSize(), 77);
    EXPECT_FALSE(d.Active());
    EXPECT_EQ(d.DataType(), ftFloat);
    EXPECT_EQ(d.SortBy(), u"P"_s);
    EXPECT_FALSE(d.Show());
    EXPECT_EQ(d.OrderOption(), ooDescending);
    EXPECT_EQ(d.SavedFilters().Texts(), texts({ u"x" }));
    EXPECT_EQ(d.SavedValues().Texts(), texts({ u"y" }));

    TSummaryField target;
    target.SetExpression(u"a/b"_s);
    target.SetSummaryType(stMaximum);
    // Back from the dimension, the name still arrives, but Decimals stays 0: the 3 set on s had no
    // place in d.
    target.Assign(d);
    EXPECT_EQ(target.CubeFieldName(), u"Amount"_s);
    EXPECT_EQ(target.Expression(), u"a/b"_s);
    EXPECT_EQ(target.SummaryType(), stMaximum);
    EXPECT_EQ(target.Decimals(), 0);
}

// Assign() copies the lists before it sets SortBy, and the result depends on that order. A fresh
// target is still sorted when β, α arrive, so it stores α, β, and the partner set afterwards stops
// sorting without restoring the old order.
TEST(CubeFields, AssignDimensionCopiesListsThenSortBy)
{
    TDimensionField source;
    source.SetSortBy(u"MonthNo"_s);
    source.SavedValues().SetTexts(texts({ u"β", u"α" }));
    source.SavedFilters().SetTexts(texts({ u"γ", u"α" }));
    source.SetShow(false);
    source.SetOpenActive(false);
    source.SetSubTotal(false);
    source.SetOrderOption(ooDescending);

    TDimensionField target;
    target.Assign(source);
    // The lists were copied while the target was still sorted.
    EXPECT_EQ(target.SavedValues().Texts(), texts({ u"α", u"β" }));
    EXPECT_EQ(target.SavedFilters().Texts(), texts({ u"α", u"γ" }));
    EXPECT_EQ(target.SortBy(), u"MonthNo"_s);
    EXPECT_FALSE(target.SavedValues().Sorted());
    EXPECT_FALSE(target.Show());
    EXPECT_FALSE(target.OpenActive());
    EXPECT_FALSE(target.SubTotal());
    EXPECT_EQ(target.OrderOption(), ooDescending);

    // Into a target that already has a partner the order is kept.
    TDimensionField partnered;
    // With a partner already set, the list is unsorted when the texts arrive, so β, α stays as it
    // was.
    partnered.SetSortBy(u"Other"_s);
    partnered.Assign(source);
    EXPECT_EQ(partnered.SavedValues().Texts(), texts({ u"β", u"α" }));
}

TEST(CubeFields, CollectionAssignReportsOneChange)
{
    TUniCube from;
    addDimension(from, u"A"_s);
    addDimension(from, u"B"_s);
    addDimension(from, u"C"_s);
    TUniCube to;
    addDimension(to, u"Old"_s);
    int changes = 0;
    // Installed after "Old" was added, so only the assignment is counted. Dropping one field and
    // adding three must still arrive as a single change.
    to.Dimensions()->OnChange = [&changes] { ++changes; };
    to.Dimensions()->Assign(*from.Dimensions());
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(to.Dimensions()->Count(), 3);
    EXPECT_EQ(to.Dimensions()->GetCubeField(2)->CubeFieldName(), u"C"_s);
    // The target must hold copies, not the source's own field objects.
    EXPECT_NE(to.Dimensions()->GetCubeField(2), from.Dimensions()->GetCubeField(2));

    changes = 0;
    // Assigning one field sets several properties, yet this too is reported once.
    to.Dimensions()->GetCubeField(0)->Assign(*from.Dimensions()->GetCubeField(1));
    EXPECT_EQ(changes, 1);
}

// ---- Names, lists of names and the order of the dimensions

TEST(UniCube, FindComparesOnlyAsciiLettersWithoutCase)
{
    // Name lookup is stricter than the text lists: only A to Z fold, so "ΈΤΟΣ" does not find
    // "Έτος". Blanks count as well, and an empty name finds nothing.
    TUniCube cube;
    addDimension(cube, u"Year"_s);
    addDimension(cube, u"Έτος"_s);
    addDimension(cube, u"year"_s); // a second match is never found
    static_cast<TSummaryField *>(cube.Summaries()->Add())->SetCubeFieldName(u"Amount"_s);
    struct Case {
        QString name;
        int dimension; // -1: none
    };
    const std::vector<Case> cases = {
        { u"YEAR"_s, 0 },
        { u"yEaR"_s, 0 },
        { u"Έτος"_s, 1 },
        { u"ΈΤΟΣ"_s, -1 },
        { u"έτος"_s, -1 },
        { u"Year "_s, -1 },
        { QString(), -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TDimensionField *found = cube.FindDimension(c.name);
        EXPECT_EQ(found, c.dimension < 0 ? nullptr : cube.Dimensions()->Dimension(c.dimension));
    }
    EXPECT_EQ(cube.FindSummary(u"AMOUNT"_s), cube.Summaries()->Summary(0));
    // "Year" is a dimension here; summaries are searched separately.
    EXPECT_EQ(cube.FindSummary(u"Year"_s), nullptr);
}

TEST(UniCube, NameListsFollowTheFlags)
{
    TUniCube cube;
    struct Dim {
        const char16_t *name;
        bool active, show, openActive;
        TOrderOption order;
    };
    // Each field after A differs in a flag: P is hidden, B is closed, C is inactive. Together they
    // show which flags each name list looks at.
    const std::vector<Dim> dims = {
        { u"A", true, true, true, ooAscending },
        { u"P", true, false, true, ooDescending },
        { u"B", true, true, false, ooDescending },
        { u"C", false, true, true, ooDescending },
        { u"D", true, true, true, ooDescending },
    };
    for (const Dim &d : dims) {
        TDimensionField *f = addDimension(cube, QString::fromUtf16(d.name));
        f->SetActive(d.active);
        f->SetShow(d.show);
        f->SetOpenActive(d.openActive);
        f->SetOrderOption(d.order);
    }
    for (const char16_t *name : { u"S1", u"S2", u"S3" })
        cube.Summaries()->Add()->SetCubeFieldName(QString::fromUtf16(name));
    cube.Summaries()->GetCubeField(1)->SetActive(false);

    // Pivot names need active and shown, which drops P and C. Shown names must be open too, which
    // also drops B.
    EXPECT_EQ(cube.PivotFieldNames(), u"A;B;D;"_s);
    EXPECT_EQ(cube.ShownFieldNames(), u"A;D;"_s);
    QString fields, desc;
    cube.IndexFieldNames(&fields, &desc);
    // Index names need active and open but not shown, so the hidden P is in and B is out. The
    // second list holds the descending ones among them.
    EXPECT_EQ(fields, u"A;P;D;"_s);
    EXPECT_EQ(desc, u"P;D;"_s);
    // Unlike the dimension lists, this one has no semicolon at its end.
    EXPECT_EQ(cube.SummaryFieldNames(), u"S1;S3"_s);
}

TEST(UniCube, ReorderDimensionsPutsPartnersBeforeTheirDimension)
{
    struct Case {
        const char *name;
        QStringList start; // names; "M>P" is M with SortBy P
        QStringList list; // the chosen order, same notation
        QStringList expected; // names
    };
    // In the partner case M is chosen first and pulls P in front of it, then comes A, and the
    // unlisted B follows: P, M, A, B. Where the partner is listed itself, it must still appear
    // only once.
    const std::vector<Case> cases = {
        { "plain order", { u"A"_s, u"B"_s, u"C"_s }, { u"C"_s, u"A"_s, u"B"_s }, { u"C"_s, u"A"_s, u"B"_s } },
        { "unlisted ones follow in their order", { u"A"_s, u"B"_s, u"C"_s, u"D"_s }, { u"D"_s, u"B"_s },
            { u"D"_s, u"B"_s, u"A"_s, u"C"_s } },
        { "partner lands before its dimension", { u"A"_s, u"P"_s, u"M>P"_s, u"B"_s }, { u"M>P"_s, u"A"_s },
            { u"P"_s, u"M"_s, u"A"_s, u"B"_s } },
        { "partner naming nothing is ignored", { u"A"_s, u"M>Z"_s, u"B"_s }, { u"M>Z"_s, u"B"_s, u"A"_s },
            { u"M"_s, u"B"_s, u"A"_s } },
        { "partner listed too stays in range", { u"P"_s, u"M>P"_s }, { u"P"_s, u"M>P"_s },
            { u"P"_s, u"M"_s } },
        { "names compare without case", { u"a"_s, u"b"_s }, { u"B"_s, u"A"_s }, { u"b"_s, u"a"_s } },
    };
    const auto fill = [](TUniCube &cube, const QStringList &specs) {
        for (const QString &spec : specs) {
            // "M>P" splits into the name M and the partner P; a spec without ">" has one part and
            // gets no partner.
            const QStringList parts = spec.split(u'>');
            TDimensionField *d = addDimension(cube, parts.at(0));
            if (parts.size() > 1)
                d->SetSortBy(parts.at(1));
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TUniCube cube;
        fill(cube, c.start);
        // The chosen order is passed as the dimensions of a second cube, which serves only to
        // carry names and partners.
        TUniCube order;
        fill(order, c.list);
        cube.ReorderDimensions(*order.Dimensions());
        QStringList names;
        for (int i = 0; i < cube.Dimensions()->Count(); ++i)
            names << cube.Dimensions()->GetCubeField(i)->CubeFieldName();
        EXPECT_EQ(names, c.expected);
    }
}

// ---- The source table and the fields' DataType

namespace {

// A closed table whose columns are defined: attaching it starts no build.
void defineClosedSource(TMemTable &table)
{
    table.clearFields();
    table.addField(u"Region"_s, ftString, 40);
    table.addField(u"Amount"_s, ftFloat);
    // Creating the table and closing it again leaves the columns defined, so types can be looked
    // up, while the table is not active.
    table.createDataSet();
    table.close();
}

} // namespace

TEST(UniCube, AttachingTheSourceRefreshesDataTypesOfNamedColumnsOnly)
{
    TUniCube cube;
    // Written in small letters although the column is "Region": columns are matched without case,
    // as "AMOUNT" shows below.
    TDimensionField *region = addDimension(cube, u"region"_s);
    TDimensionField *missing = addDimension(cube, u"Missing"_s);
    // A known type set beforehand shows whether attaching the source wrongly resets a field that
    // matches no column.
    missing->SetDataType(ftDate);
    auto *amount = static_cast<TSummaryField *>(cube.Summaries()->Add());
    amount->SetDataType(ftCurrency);
    amount->SetCubeFieldName(u"AMOUNT"_s); // no source yet: the type stays
    EXPECT_EQ(amount->DataType(), ftCurrency);

    TMemTable source;
    defineClosedSource(source);
    // The names were set before there was a source, so this call has to look the types up: unknown
    // becomes string and currency becomes float.
    cube.SetDecisionDataset(&source);
    EXPECT_EQ(cube.DecisionDataset(), &source);
    EXPECT_EQ(region->DataType(), ftString);
    EXPECT_EQ(amount->DataType(), ftFloat);
    EXPECT_EQ(missing->DataType(), ftDate); // names no column: keeps what it had
}

TEST(UniCube, NameSetterTakesTheTypeButAssignCopiesIt)
{
    TUniCube cube;
    TMemTable source;
    defineClosedSource(source);
    cube.SetDecisionDataset(&source);

    TCubeField *f = cube.Summaries()->Add();
    // The source is already attached, so the name setter takes the column's type at once.
    f->SetCubeFieldName(u"Amount"_s);
    EXPECT_EQ(f->DataType(), ftFloat);
    // Differs from the column's type on purpose: if setting the same name again looked the type
    // up, it would turn back to float.
    f->SetDataType(ftBoolean);
    f->SetCubeFieldName(u"Amount"_s); // unchanged name: nothing happens
    EXPECT_EQ(f->DataType(), ftBoolean);
    f->SetCubeFieldName(u"Nothing"_s); // names no column: the type stays
    EXPECT_EQ(f->DataType(), ftBoolean);

    // Belongs to no cube, so its type stays as set here and disagrees with the source's string
    // column "Region".
    TSummaryField loose;
    loose.SetCubeFieldName(u"Region"_s);
    loose.SetDataType(ftDate);
    // If the copied name had the last word, the type would become string from the attached source.
    // Date shows that the copied type wins.
    f->Assign(loose);
    EXPECT_EQ(f->CubeFieldName(), u"Region"_s);
    EXPECT_EQ(f->DataType(), ftDate);
}

TEST(UniCube, ShowSummariesOnAClosedSourceOnlyRecords)
{
    TUniCube cube;
    TMemTable source;
    defineClosedSource(source);
    cube.SetDecisionDataset(&source);
    int builds = 0;
    // Counts attempts to build. Neither changing the flag nor setting it to the value it already
    // has may start one on a closed source.
    cube.OnBeforeBuilding = [&builds](QObject *) { ++builds; };
    cube.SetShowSummaries(true);
    EXPECT_TRUE(cube.ShowSummaries());
    cube.SetShowSummaries(true);
    cube.SetShowSummaries(false);
    EXPECT_FALSE(cube.ShowSummaries());
    EXPECT_EQ(builds, 0);
}

TEST(UniCube, ASourceThatGoesAwayLeavesNoSource)
{
    TUniCube cube;
    // Held by pointer so that the table can be destroyed while the cube still lives, the reverse
    // of the usual order.
    auto source = std::make_unique<TMemTable>();
    defineClosedSource(*source);
    cube.SetDecisionDataset(source.get());
    source.reset();
    // The cube must notice the destruction itself; nobody calls SetDecisionDataset() with null
    // here.
    EXPECT_EQ(cube.DecisionDataset(), nullptr);
    EXPECT_FALSE(cube.hasSource());
    TCubeField *f = cube.Dimensions()->Add();
    f->SetCubeFieldName(u"Region"_s); // must not touch the freed table
    EXPECT_EQ(f->DataType(), ftUnknown);
}
