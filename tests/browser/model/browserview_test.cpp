/*
 * Loads small reports from bytes and checks what TBrowserView shows of them after sorting,
 * filtering, grouping and opening lines. The view is given the report's address and writes its
 * filters into the report's own data sets, so cases that must not influence each other need a
 * fresh pair. Lines are reached in two ways: by node and index within that node, or by one running
 * number over the open lines. The expected order of Greek texts and the decimal commas depend on
 * the default locale.
 */
#include "browser/model/browserview.h"

#include "browser_fixture.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace Qt::StringLiterals;
using namespace browsertest;

namespace {

// Sales (LID, region, kind, amount with a sum, pieces) and their invoices.
TBrowserReport salesReport()
{
    // The rows are picked for their edge cases: LID 2 and 5 have regions that differ in case only,
    // LID 3 has a negative amount and LID 4 a null one. The non-null amounts sum to 10 + 2.5 - 1 +
    // 7 = 18.5, which the top footer is checked against.
    auto sales
        = makeTable({ { u"LID"_s, ftInteger }, { u"Περιοχή"_s, ftString, 30 }, { u"Είδος"_s, ftString, 30 },
                        { u"Ποσό"_s, ftFloat }, { u"Τεμάχια"_s, ftInteger } },
            { { 1, u"Ήπειρος"_s, u"Βιβλία"_s, 10.0, 2 }, { 2, u"Ανατολική"_s, u"Ένδυση"_s, 2.5, 1 },
                { 3, u"Ήπειρος"_s, u"Ένδυση"_s, -1.0, 5 }, { 4, u"Κρήτη"_s, u"Βιβλία"_s, QVariant(), 3 },
                { 5, u"ανατολική"_s, u"Βιβλία"_s, 7.0, 4 } });
    // MID refers to a sale's LID: sale 1 has two invoices, sales 3 and 5 one each, and sales 2 and
    // 4 none, so these two have nothing to open.
    auto invoices
        = makeTable({ { u"MID"_s, ftInteger }, { u"Αριθμός"_s, ftString, 12 }, { u"Ποσό"_s, ftFloat } },
            { { 1, u"Τ-1"_s, 3.0 }, { 1, u"Τ-2"_s, 4.0 }, { 3, u"Τ-3"_s, 5.0 }, { 5, u"Χ-1"_s, 1.0 } });
    // The number in each record is the column's place in its table, while the view numbers columns
    // by the order of the records. MID has no record, so at level 1 view column 0 is Αριθμός and
    // column 1 is Ποσό.
    const QByteArray bytes = browserFileBytes(u"Πωλήσεις"_s,
        { { sales.get(),
              { record(u"LID"_s, 0), record(u"Περιοχή"_s, 1), record(u"Είδος"_s, 2),
                  record(u"Ποσό"_s, 3, 1, 2), record(u"Τεμάχια"_s, 4) } },
            { invoices.get(), { record(u"Αριθμός"_s, 1), record(u"Ποσό"_s, 2, 1, 2) } } });
    TBrowserReport report;
    report.LoadBrowserBytes(bytes, u"sales.pbw"_s);
    return report;
}

// View column numbers at level 0, in the order of the records in salesReport; a record added or
// moved there must be matched here.
enum Col { Lid, Region, Kind, Amount, Pieces };

// Level 0's shown rows by their LID.
std::vector<int> lids(const TBrowserView &view)
{
    std::vector<int> list;
    for (int row : view.topRows())
        list.push_back(view.cellText(0, Lid, row).toInt());
    return list;
}

std::vector<TBrLineKind> kinds(const TBrowserView &view, const TBrNode *node)
{
    std::vector<TBrLineKind> list;
    for (int i = 0; i < view.lineCount(node); ++i)
        list.push_back(view.lineOf(node, i).kind);
    return list;
}

class BrowserView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        view.setReport(&report);
    }
    // The default locale belongs to the whole process and outlives the fixture, and the locale
    // test ends its loop with the C locale in place.
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece)); }

    // Declared before view because members are destroyed in reverse order: the view, which was
    // given the report's address, goes first.
    TBrowserReport report = salesReport();
    TBrowserView view;
};

} // namespace

TEST_F(BrowserView, SortsByTheCollationAndByNumbersStably)
{
    // Descending is not the ascending list read backwards: LID 2 and 5 have equal regions and stay
    // in that order both ways. Among the amounts, null counts as lower than -1. Column -1 removes
    // the sort and gives the rows in their stored order.
    const struct {
        int level, column;
        Qt::SortOrder order;
        std::vector<int> expected;
    } cases[] = {
        // Equal texts by case keep their order; Greek by its alphabet.
        { 0, Region, Qt::AscendingOrder, { 2, 5, 1, 3, 4 } },
        { 0, Region, Qt::DescendingOrder, { 4, 1, 3, 2, 5 } },
        // Nulls first, then numbers by value.
        { 0, Amount, Qt::AscendingOrder, { 4, 3, 2, 5, 1 } },
        { 0, Amount, Qt::DescendingOrder, { 1, 5, 2, 3, 4 } },
        { 0, Pieces, Qt::AscendingOrder, { 2, 1, 4, 5, 3 } },
        { 0, -1, Qt::AscendingOrder, { 1, 2, 3, 4, 5 } },
    };
    for (const auto &c : cases) {
        view.setSort(c.level, c.column, c.order);
        EXPECT_EQ(lids(view), c.expected) << c.column << " " << int(c.order);
    }
    // Clicking turns the order; a new column starts ascending.
    view.toggleSort(0, Pieces);
    EXPECT_EQ(lids(view), (std::vector<int> { 2, 1, 4, 5, 3 }));
    view.toggleSort(0, Pieces);
    EXPECT_EQ(lids(view), (std::vector<int> { 3, 5, 4, 1, 2 }));
    EXPECT_TRUE(view.isColumnSorted(0, Pieces));
    EXPECT_FALSE(view.isColumnSorted(0, Region));
}

TEST_F(BrowserView, LatinTextSortsCaseInsensitivelyUnderBothLocales)
{
    auto table
        = makeTable({ { u"Όνομα"_s, ftString, 10 } }, { { u"b"_s }, { u"A"_s }, { u"c"_s }, { u"a"_s } });
    TBrowserReport r;
    r.LoadBrowserBytes(browserFileBytes(u"t"_s, { { table.get(), { record(u"Όνομα"_s, 0) } } }), u"t.pbw"_s);
    // Each locale gets a new view, so no order made under the previous one carries over. A comes
    // before a because the two are equal and A is stored first.
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() }) {
        QLocale::setDefault(locale);
        TBrowserView v;
        v.setReport(&r);
        v.setSort(0, 0, Qt::AscendingOrder);
        QStringList shown;
        for (int row : v.topRows())
            shown << v.cellText(0, 0, row);
        EXPECT_EQ(shown, (QStringList { u"A"_s, u"a"_s, u"b"_s, u"c"_s })) << locale.name().toStdString();
    }
}

TEST_F(BrowserView, FilterRowTextsBecomeTheTablesFilter)
{
    // A plain text on a string column means "begins with", so ανα becomes 'ανα%'. Once the text
    // has * or ?, they turn into % and _ and no % is added at the end. The integer column is
    // compared with =. The quote in it's is doubled, as it would otherwise end the literal.
    const struct {
        QStringList texts; // per column
        QString expression;
        std::vector<int> expected;
    } cases[] = {
        { { {}, u"ανα"_s }, u"[Περιοχή] LIKE 'ανα%'"_s, { 2, 5 } },
        { { {}, {}, u"*δυσ*"_s }, u"[Είδος] LIKE '%δυσ%'"_s, { 2, 3 } },
        { { {}, {}, {}, {}, u"5"_s }, u"[Τεμάχια] = '5'"_s, { 3 } },
        { { {}, u"Ή?ειρος"_s, u"Β*"_s }, u"[Περιοχή] LIKE 'Ή_ειρος' AND [Είδος] LIKE 'Β%'"_s, { 1 } },
        { { {}, u"it's"_s }, u"[Περιοχή] LIKE 'it''s%'"_s, {} },
        { {}, QString(), { 1, 2, 3, 4, 5 } },
    };
    for (const auto &c : cases) {
        // Sets all five columns in every case: value() gives an empty text past the end of the
        // list, and this clears what the previous case left.
        for (int column = 0; column < 5; ++column)
            ASSERT_TRUE(view.setFilterText(0, column, c.texts.value(column)));
        EXPECT_EQ(report.Level(0).DataSet().filter(), c.expression);
        EXPECT_EQ(lids(view), c.expected) << c.expression.toStdString();
    }
    // A text the column cannot take: refused, said in the interface's
    // language, the previous filter stays.
    ASSERT_TRUE(view.setFilterText(0, Region, u"Ήπ"_s));
    // The refused text must change no filter: Pieces keeps its empty one, the Region filter still
    // leaves LID 1 and 3, and the footer sums just those, 10 - 1 = 9,00.
    EXPECT_FALSE(view.setFilterText(0, Pieces, u"abc"_s));
    EXPECT_EQ(view.state(0).filterError, u"Φίλτρο: το «abc» δεν είναι έγκυρη τιμή για το πεδίο «Τεμάχια»"_s);
    EXPECT_EQ(view.state(0).filters[Pieces], QString());
    EXPECT_EQ(lids(view), (std::vector<int> { 1, 3 }));
    EXPECT_EQ(view.topFooterTexts()[Amount], u"9,00"_s);
}

TEST_F(BrowserView, FilterValuesAreWhatTheOtherColumnsLeave)
{
    // Values that differ only in case are offered once, in the spelling of the first row left.
    // Without filters that is Ανατολική from LID 2; with Kind filtered to Βιβλία, LID 1, 4 and 5
    // remain, so the ανατολική of LID 5 appears instead.
    const struct {
        QStringList texts;
        int column;
        QStringList expected;
    } cases[] = {
        { {}, Region, { u"Ανατολική"_s, u"Ήπειρος"_s, u"Κρήτη"_s } },
        // Its own filter does not narrow a column's list...
        { { {}, u"Κρήτη"_s }, Region, { u"Ανατολική"_s, u"Ήπειρος"_s, u"Κρήτη"_s } },
        // ...the other columns' filters do.
        { { {}, u"Κρήτη"_s }, Kind, { u"Βιβλία"_s } },
        { { {}, {}, u"Βιβλία"_s }, Region, { u"ανατολική"_s, u"Ήπειρος"_s, u"Κρήτη"_s } },
        { { {}, u"Ήπ"_s, u"Βιβλία"_s }, Kind, { u"Βιβλία"_s, u"Ένδυση"_s } },
        // Numbers in their order, not their texts'; nulls are not offered.
        { {}, Amount, { u"-1,00"_s, u"2,50"_s, u"7,00"_s, u"10,00"_s } },
        { { {}, {}, u"Ένδυση"_s }, Amount, { u"-1,00"_s, u"2,50"_s } },
    };
    for (const auto &c : cases) {
        for (int column = 0; column < 5; ++column)
            ASSERT_TRUE(view.setFilterText(0, column, c.texts.value(column)));
        EXPECT_EQ(view.filterValues(0, c.column, 100), c.expected) << c.texts.join(u'|').toStdString();
    }
    bool more = false;
    for (int column = 0; column < 5; ++column)
        ASSERT_TRUE(view.setFilterText(0, column, QString()));
    // There are two kinds, so a limit of 1 leaves one out and sets more, while a limit of exactly
    // 2 does not. more is still true going into the second call, so the call itself has to clear
    // it.
    EXPECT_EQ(view.filterValues(0, Kind, 1, &more), QStringList { u"Βιβλία"_s });
    EXPECT_TRUE(more);
    view.filterValues(0, Kind, 2, &more);
    EXPECT_FALSE(more);
    EXPECT_TRUE(view.filterValues(0, 9, 10).isEmpty());
    EXPECT_TRUE(view.filterValues(3, 0, 10).isEmpty());
}

TEST_F(BrowserView, GroupsWithTheirFootersAndTheTopFooter)
{
    view.groupBy(Region);
    ASSERT_EQ(view.lineCount(view.root()), 3);
    // Groups follow the collation: Ανατολική with LID 2 and 5, Ήπειρος with 1 and 3, Κρήτη with 4.
    // Nodes are looked up anew after each change of the grouping.
    const TBrNode *epirus = view.childNode(view.root(), 1);
    ASSERT_NE(epirus, nullptr);
    EXPECT_EQ(view.groupText(epirus), u"Περιοχή: Ήπειρος"_s);
    EXPECT_EQ(kinds(view, epirus),
        (std::vector<TBrLineKind> { TBrLineKind::Data, TBrLineKind::Data, TBrLineKind::GroupFooter }));
    // The group's amounts give 10 - 1 = 9, against 18,50 for all rows. A column without a sum,
    // such as Region, has an empty text, so the list can be indexed by column number.
    EXPECT_EQ(view.footerTexts(epirus)[Amount], u"9,00"_s);
    EXPECT_EQ(view.footerTexts(epirus)[Region], QString());
    EXPECT_EQ(view.topFooterTexts()[Amount], u"18,50"_s);
    // Case-different texts are one group, in its order turned.
    view.toggleGroupOrder(Region);
    EXPECT_EQ(view.groupText(view.childNode(view.root(), 2)), u"Περιοχή: Ανατολική"_s);
    EXPECT_EQ(view.groupRows(view.childNode(view.root(), 2)).size(), 2u);
    // A second column nests; ungrouping gives the rows back.
    view.groupBy(Kind);
    EXPECT_EQ(view.groupColumns(), (QList<int> { Region, Kind }));
    const TBrNode *inner = view.childNode(view.childNode(view.root(), 1), 0);
    EXPECT_EQ(view.groupText(inner), u"Είδος: Βιβλία"_s);
    EXPECT_TRUE(view.isColumnSorted(0, Kind));
    view.ungroup(Region);
    view.ungroup(Kind);
    EXPECT_FALSE(view.isGrouped());
    EXPECT_EQ(view.lineCount(view.root()), 5);
}

TEST_F(BrowserView, DetailLinesHaveCaptionsAFilterRowAndAFooter)
{
    int rebuilt = 0;
    view.OnRebuilt = [&] { ++rebuilt; };
    // Sale 1 has Τ-1 with 3 and Τ-2 with 4, so the footer is 7,00 in either order and 4,00 when
    // τ-2, matched without regard to case, leaves one row. When no row is left, an Empty line
    // takes the place of the rows and the footer.
    const struct {
        QString filter;
        Qt::SortOrder order;
        std::vector<TBrLineKind> kinds;
        QStringList numbers;
        QString footer;
    } cases[] = {
        { QString(), Qt::AscendingOrder,
            { TBrLineKind::Captions, TBrLineKind::Filters, TBrLineKind::Data, TBrLineKind::Data,
                TBrLineKind::Footer },
            { u"Τ-1"_s, u"Τ-2"_s }, u"7,00"_s },
        { QString(), Qt::DescendingOrder,
            { TBrLineKind::Captions, TBrLineKind::Filters, TBrLineKind::Data, TBrLineKind::Data,
                TBrLineKind::Footer },
            { u"Τ-2"_s, u"Τ-1"_s }, u"7,00"_s },
        { u"τ-2"_s, Qt::AscendingOrder,
            { TBrLineKind::Captions, TBrLineKind::Filters, TBrLineKind::Data, TBrLineKind::Footer },
            { u"Τ-2"_s }, u"4,00"_s },
        { u"Ζ"_s, Qt::AscendingOrder, { TBrLineKind::Captions, TBrLineKind::Filters, TBrLineKind::Empty }, {},
            QString() },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(view.setFilterText(1, 0, c.filter));
        view.setSort(1, 0, c.order);
        // A master whose invoices are all filtered out still has child lines, so its filter row
        // stays within reach for changing the text.
        ASSERT_TRUE(view.hasChildLines(view.root(), 0));
        const TBrNode *detail = view.childNode(view.root(), 0);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->level, 1);
        EXPECT_EQ(kinds(view, detail), c.kinds) << c.filter.toStdString();
        QStringList numbers;
        for (int i = 0; i < view.lineCount(detail); ++i)
            if (const TBrLine l = view.lineOf(detail, i); l.kind == TBrLineKind::Data)
                numbers << view.cellText(1, 0, l.row);
        EXPECT_EQ(numbers, c.numbers);
        if (!c.footer.isEmpty()) {
            EXPECT_EQ(view.footerTexts(detail)[1], c.footer);
        }
    }
    // Four cases with one setFilterText and one setSort each make 8 calls, and each call reports
    // one rebuild, even where it sets a value already in force, such as the empty filter of the
    // second case.
    EXPECT_EQ(rebuilt, 8);
    // No invoices: no detail lines; hiding a column does not remake the lines.
    EXPECT_FALSE(view.hasChildLines(view.root(), 1));
    EXPECT_EQ(view.childNode(view.root(), 1), nullptr);
    view.setColumnHidden(0, Kind, true);
    EXPECT_EQ(view.shownColumns(0), (std::vector<int> { Lid, Region, Amount, Pieces }));
    EXPECT_EQ(rebuilt, 8);
}

TEST_F(BrowserView, MergedCellsMatchTheLineAbove)
{
    view.setSort(0, Region, Qt::AscendingOrder);
    view.setColumnMerged(0, Region, true);
    const struct {
        int line;
        int column;
        bool merged;
    } cases[] = {
        { 0, Region, false }, // the first line has nothing above
        { 1, Region, false }, // "ανατολική" under "Ανατολική": the texts differ
        { 3, Region, true }, // Ήπειρος under Ήπειρος
        { 3, Kind, false }, // merging is off for the column
        { 4, Region, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(view.mergedWithAbove(view.root(), c.line, c.column), c.merged) << c.line << " " << c.column;
}

TEST(BrowserViewEmpty, NoReportShowsNothing)
{
    TBrowserView view;
    EXPECT_EQ(view.levelCount(), 0);
    EXPECT_EQ(view.lineCount(view.root()), 0);
    EXPECT_FALSE(view.setFilterText(0, 0, u"x"_s));
    EXPECT_TRUE(view.filterValues(0, 0, 10).isEmpty());
    view.setSort(0, 0, Qt::AscendingOrder);
    view.groupBy(0);
    EXPECT_FALSE(view.isGrouped());
}

namespace {

// Every open line by number: its depth in dots, then a data line's first
// cell, a group's text, or C(aptions), F(ilters), Σ (footer), ΣΟ (group
// footer), Τίποτα. Each line's number is checked back from its place.
QStringList openLines(const TBrowserView &view)
{
    QStringList list;
    for (qint64 i = 0; i < view.flatLineCount(); ++i) {
        const TBrFlatLine f = view.flatLine(i);
        // A null node means that the number has no line. Going on would dereference it, so the
        // list ends early with a ? that makes the comparison fail.
        if (!f.node)
            return list << u"?"_s;
        EXPECT_EQ(view.flatNumber(f.node, f.line), i);
        const TBrLine l = view.lineOf(f.node, f.line);
        QString text;
        switch (l.kind) {
        case TBrLineKind::Data:
            text = view.cellText(l.level, 0, l.row);
            break;
        case TBrLineKind::Group:
            text = view.groupText(l.group);
            break;
        case TBrLineKind::Captions:
            text = u"C"_s;
            break;
        case TBrLineKind::Filters:
            text = u"F"_s;
            break;
        case TBrLineKind::Footer:
            text = u"Σ"_s;
            break;
        case TBrLineKind::GroupFooter:
            text = u"ΣΟ"_s;
            break;
        case TBrLineKind::Empty:
            text = u"Τίποτα"_s;
            break;
        default:
            text = u"?"_s;
        }
        list << QString(f.node->depth, u'.') + text;
    }
    return list;
}

// Opens or shuts the first open line that shows a text.
void setOpen(TBrowserView &view, const QString &text, bool open)
{
    // openLines gives one entry per open line, so an index in this list is also the number to pass
    // to flatLine. Dots are removed before comparing, so the caller names a line without its
    // depth.
    const QStringList lines = openLines(view);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (QString(lines[i]).remove(u'.') == text) {
            const TBrFlatLine f = view.flatLine(i);
            // ASSERT_TRUE and FAIL return from this helper only, so it must return void, and the
            // calling test goes on after a failure.
            ASSERT_TRUE(view.setExpanded(f.node, f.line, open)) << text.toStdString();
            return;
        }
    FAIL() << "no line " << text.toStdString();
}

} // namespace

TEST(BrowserViewOpenLines, LinesByNumberFollowWhatIsOpen)
{
    // With everything open Αττική takes 16 lines, Κρήτη 10 and Ήπειρος 1, so 27 in all. Καφενείο
    // has no invoices and therefore no lines below it.
    const QStringList attica = { u"Αττική"_s, u".C"_s, u".F"_s, u".Φούρνος; Παππάς"_s, u"..C"_s, u"..F"_s,
        u"..Α-1"_s, u"..Α-3"_s, u"..Α-6"_s, u"..Σ"_s, u".Ψιλικά \"Η Γωνιά\""_s, u"..C"_s, u"..F"_s,
        u"..Α-2"_s, u"..Σ"_s, u".Σ"_s };
    const QStringList crete = { u"Κρήτη"_s, u".C"_s, u".F"_s, u".Κάβα Νικολάου"_s, u"..C"_s, u"..F"_s,
        u"..Α-4"_s, u"..Σ"_s, u".Καφενείο"_s, u".Σ"_s };
    const QStringList epirus = { u"Ήπειρος"_s }; // no customers: nothing to open
    const struct {
        const char *name;
        std::function<void(TBrowserView &)> act;
        QStringList lines;
    } cases[] = {
        { "nothing open", [](TBrowserView &) {}, { u"Αττική"_s, u"Κρήτη"_s, u"Ήπειρος"_s } },
        { "all open, every level", [](TBrowserView &v) { v.expandAll(); }, attica + crete + epirus },
        { "all open, then a region shut",
            [](TBrowserView &v) {
                v.expandAll();
                setOpen(v, u"Αττική"_s, false);
            },
            QStringList { u"Αττική"_s } + crete + epirus },
        { "all open, then a customer shut",
            [](TBrowserView &v) {
                v.expandAll();
                setOpen(v, u"Φούρνος; Παππάς"_s, false);
            },
            QStringList { u"Αττική"_s, u".C"_s, u".F"_s, u".Φούρνος; Παππάς"_s, u".Ψιλικά \"Η Γωνιά\""_s,
                u"..C"_s, u"..F"_s, u"..Α-2"_s, u"..Σ"_s, u".Σ"_s }
                + crete + epirus },
        { "all open, then the invoices filtered: masters left empty show Τίποτα",
            [](TBrowserView &v) {
                v.expandAll();
                ASSERT_TRUE(v.setFilterText(2, 0, u"Α-1"_s));
            },
            { u"Αττική"_s, u".C"_s, u".F"_s, u".Φούρνος; Παππάς"_s, u"..C"_s, u"..F"_s, u"..Α-1"_s, u"..Σ"_s,
                u".Ψιλικά \"Η Γωνιά\""_s, u"..C"_s, u"..F"_s, u"..Τίποτα"_s, u".Σ"_s, u"Κρήτη"_s, u".C"_s,
                u".F"_s, u".Κάβα Νικολάου"_s, u"..C"_s, u"..F"_s, u"..Τίποτα"_s, u".Καφενείο"_s, u".Σ"_s,
                u"Ήπειρος"_s } },
        { "all open, then the regions filtered",
            [](TBrowserView &v) {
                v.expandAll();
                ASSERT_TRUE(v.setFilterText(0, 0, u"Κ"_s));
            },
            crete },
        { "a shut customer stays shut when its level is sorted",
            [](TBrowserView &v) {
                v.expandAll();
                setOpen(v, u"Φούρνος; Παππάς"_s, false);
                // The sort moves the shut customer from first to last under Αττική, so being shut
                // has to belong to the master row and not to its line number.
                v.setSort(1, 0, Qt::DescendingOrder);
            },
            QStringList { u"Αττική"_s, u".C"_s, u".F"_s, u".Ψιλικά \"Η Γωνιά\""_s, u"..C"_s, u"..F"_s,
                u"..Α-2"_s, u"..Σ"_s, u".Φούρνος; Παππάς"_s, u".Σ"_s, u"Κρήτη"_s, u".C"_s, u".F"_s,
                u".Καφενείο"_s, u".Κάβα Νικολάου"_s, u"..C"_s, u"..F"_s, u"..Α-4"_s, u"..Σ"_s, u".Σ"_s }
                + epirus },
        { "opened by hand, one master at a time",
            [](TBrowserView &v) {
                // The region has to be opened first: until then the customer has no line, and
                // setOpen looks only among open lines.
                setOpen(v, u"Κρήτη"_s, true);
                setOpen(v, u"Κάβα Νικολάου"_s, true);
            },
            QStringList { u"Αττική"_s } + crete + epirus },
        { "all open, then all shut",
            [](TBrowserView &v) {
                v.expandAll();
                setOpen(v, u"Αττική"_s, false);
                // Αττική was shut on its own before this call, and it must end up shut like the
                // others rather than be flipped open.
                v.collapseAll();
            },
            { u"Αττική"_s, u"Κρήτη"_s, u"Ήπειρος"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const browsertest::ThreeLevels t = browsertest::threeLevels();
        // Every case gets a fresh report as well as a fresh view, since filters are stored in the
        // report's data sets and would leak into the next case.
        TBrowserReport report;
        report.LoadBrowserBytes(t.bytes(), u"three.pbw"_s);
        TBrowserView view;
        view.setReport(&report);
        c.act(view);
        EXPECT_EQ(openLines(view), c.lines);
        EXPECT_EQ(view.flatLineCount(), c.lines.size());
        EXPECT_EQ(view.flatLine(view.flatLineCount()).node, nullptr);
    }
}

TEST_F(BrowserView, GroupsOpenWithTheirMastersAndStayOpenAcrossFilters)
{
    view.groupBy(Region);
    view.expandAll();
    // Groups by the collation, case-insensitive: "Ανατολική" takes LID 5 too.
    const QStringList all
        = { u"Περιοχή: Ανατολική"_s, u".2"_s, u".5"_s, u"..C"_s, u"..F"_s, u"..Χ-1"_s, u"..Σ"_s, u".ΣΟ"_s,
              u"Περιοχή: Ήπειρος"_s, u".1"_s, u"..C"_s, u"..F"_s, u"..Τ-1"_s, u"..Τ-2"_s, u"..Σ"_s, u".3"_s,
              u"..C"_s, u"..F"_s, u"..Τ-3"_s, u"..Σ"_s, u".ΣΟ"_s, u"Περιοχή: Κρήτη"_s, u".4"_s, u".ΣΟ"_s };
    EXPECT_EQ(openLines(view), all);
    // A group shut after "all open" stays shut through a filter that keeps it.
    setOpen(view, u"Περιοχή: Ήπειρος"_s, false);
    // The node of a shut group can still be reached from root(), but the lines in it have no
    // running number.
    const TBrNode *epirus = view.childNode(view.root(), 1);
    EXPECT_EQ(view.flatNumber(epirus, 0), -1); // under a shut line
    // The group's text is its first row's: LID 2 is filtered out.
    ASSERT_TRUE(view.setFilterText(0, Kind, u"Βιβ"_s));
    EXPECT_EQ(openLines(view),
        (QStringList { u"Περιοχή: ανατολική"_s, u".5"_s, u"..C"_s, u"..F"_s, u"..Χ-1"_s, u"..Σ"_s, u".ΣΟ"_s,
            u"Περιοχή: Ήπειρος"_s, u"Περιοχή: Κρήτη"_s, u".4"_s, u".ΣΟ"_s }));
    // A line without lines under it cannot open.
    const TBrFlatLine four = view.flatLine(9);
    // In the list above, number 9 is LID 4, a sale without invoices. setExpanded answers false for
    // it and opens nothing.
    EXPECT_FALSE(view.setExpanded(four.node, four.line, true));
    EXPECT_EQ(view.openLineCount(four.node, four.line), 0);
}

// Expanding every master costs counts, not lines: far past the size the
// grid once stopped at, every master is open and the last line is found.
TEST(BrowserViewOpenLines, AllOpenAtAnySize)
{
    // A multiple of 3, so each remainder of i % 3 occurs exactly 40,000 times and the divisions
    // below are exact. The expected total is 120000 + 40000 * 4 + 40000 * 5 = 480000 lines.
    constexpr int masters = 120000;
    std::vector<std::vector<QVariant>> top, details;
    top.reserve(masters);
    for (int i = 1; i <= masters; ++i) {
        top.push_back({ i, u"Κ%1"_s.arg(i) });
        // Every third master has no details, the others one or two.
        for (int d = 0; d < i % 3; ++d)
            details.push_back({ i, double(d) });
    }
    auto t0 = browsertest::makeTable({ { u"LID"_s, ftInteger }, { u"Όνομα"_s, ftString, 12 } }, top);
    auto t1 = browsertest::makeTable({ { u"MID"_s, ftInteger }, { u"Ποσό"_s, ftFloat } }, details);
    TBrowserReport report;
    report.LoadBrowserBytes(browserFileBytes(u"Μεγάλη"_s,
                                { { t0.get(), { browsertest::record(u"Όνομα"_s, 1) } },
                                    { t1.get(), { browsertest::record(u"Ποσό"_s, 1, 1, 2) } } }),
        u"big.pbw"_s);
    TBrowserView view;
    view.setReport(&report);
    view.expandAll();
    // Per master: itself; with n > 0 details also captions, filters, n rows, footer.
    const qint64 withOne = masters / 3, withTwo = masters / 3;
    EXPECT_EQ(view.flatLineCount(), masters + withOne * 4 + withTwo * 5);
    // The last master (120000 % 3 == 0) has none; the one before has two.
    const TBrFlatLine last = view.flatLine(view.flatLineCount() - 1);
    EXPECT_EQ(view.cellText(0, 0, view.lineOf(last.node, last.line).row), u"Κ120000"_s);
    const TBrFlatLine footer = view.flatLine(view.flatLineCount() - 2);
    EXPECT_EQ(view.lineOf(footer.node, footer.line).kind, TBrLineKind::Footer);
    EXPECT_EQ(view.footerTexts(footer.node)[0], u"1,00"_s);
    // Shutting one master far down takes only its lines away.
    const TBrFlatLine master = view.flatLine(view.flatLineCount() - 1 - 6);
    ASSERT_EQ(view.cellText(0, 0, view.lineOf(master.node, master.line).row), u"Κ119999"_s);
    ASSERT_TRUE(view.setExpanded(master.node, master.line, false));
    EXPECT_EQ(view.flatLineCount(), masters + withOne * 4 + withTwo * 5 - 5);
    // With five lines gone the shut master is the last but one. The node compared is the one that
    // holds its line, not the one it opens.
    EXPECT_EQ(view.flatLine(view.flatLineCount() - 2).node, master.node);
}
