/*
 * Drives a TCubeGrid bound to the sales cube and checks what the user would see: the popup menu,
 * column titles and widths, dragged titles, fonts, cut texts and the current row. Most checks
 * follow one path: a menu item, a mouse drag or a direct setter changes the cube's definition, a
 * build makes a new result, and the grid takes its look from that. Menu tests assign the events
 * first, then AutoPopUp, then the cube. Real Qt events are sent to the viewports where the mouse
 * matters. The cube is declared before the grid, so the grid is destroyed first.
 */
#include "cubegrid_fixture.h"

#include "cube/dimensionorder.h"
#include "platform/widgets/dialogs.h"
#include "views/cubegrid.h"
#include "views/cuberesultmodel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace cubegridtest;

namespace {

// The menu as text: "-" for a separator, a submenu as caption[items], hidden
// items left out.
QStringList describe(const QMenu *menu)
{
    QStringList lines;
    // Only one level of submenu is written out, and hidden items are skipped on both levels. An
    // empty submenu reads as caption[].
    for (QAction *item : menu->actions()) {
        if (!item->isVisible())
            continue;
        if (item->isSeparator()) {
            lines << u"-"_s;
        } else if (QMenu *sub = item->menu()) {
            QStringList subItems;
            for (QAction *subItem : sub->actions())
                if (subItem->isVisible())
                    subItems << subItem->text();
            lines << item->text() + u'[' + subItems.join(u',') + u']';
        } else {
            lines << item->text();
        }
    }
    return lines;
}

// Looks at the menu's own items only, not into submenus, and takes hidden ones too. The result is
// nullptr when the caption is missing, and several tests trigger it unchecked, so their captions
// have to exist.
QAction *findItem(const QMenu *menu, const QString &text)
{
    for (QAction *item : menu->actions())
        if (item->text() == text)
            return item;
    return nullptr;
}

// Which optional events a grid has.
enum Events : unsigned {
    // Powers of two, so that a case can combine events with | and assignEvents can test them one
    // by one.
    evDimOrder = 1,
    evRefresh = 2,
    evPrint = 4,
    evGraphics = 8,
    evSave = 16,
    evChoose = 32,
    evDelete = 64,
};

// The handlers keep the calls pointer, so the list has to exist for as long as an item may be
// triggered.
void assignEvents(TCubeGrid &grid, unsigned events, QList<QPair<QString, QObject *>> *calls)
{
    // Makes a handler that records its own name and the sender; the name is copied into it, so one
    // list can tell the events apart.
    const auto notify = [calls](const QString &name) {
        return [calls, name](QObject *sender) { calls->append({ name, sender }); };
    };
    // Answers with no fields, so the submenus for views exist but have nothing to list.
    const auto load = [](TMemField *&master, TMemField *&descr, TCubeGrid::TNotifyEvent &) {
        master = nullptr;
        descr = nullptr;
    };
    if (events & evDimOrder)
        grid.OnChangeDimOrder = notify(u"dimorder"_s);
    if (events & evRefresh)
        grid.OnRefresh = notify(u"refresh"_s);
    if (events & evPrint)
        grid.OnPrint = notify(u"print"_s);
    if (events & evGraphics)
        grid.OnDoGraphics = notify(u"graphics"_s);
    if (events & evSave)
        grid.OnSaveConfiguration = notify(u"save"_s);
    if (events & evChoose)
        grid.OnChooseConfiguration = load;
    if (events & evDelete)
        grid.OnDeleteConfiguration = load;
}

const QString sums = u"Αθροίσματα[Ποσό,Ποσότητα]"_s;
// MonthNo is missing here because its Show is false.
const QString subs = u"Αθροιζόμενες διαστάσεις[Περιοχή,Πόλη,Μήνας]"_s;

} // namespace

// ---- Popup menu

TEST(CubeGridMenu, ItemsFollowTheAssignedEvents)
{
    // One set of assigned events, with or without a cube, and the menu as describe() writes it.
    struct Case {
        const char *name;
        unsigned events;
        bool bound;
        QStringList expected;
    };
    // The separator before the totals is there even with nothing above it. Print or graphics adds
    // a second one behind its group, and save adds one before its own. So order and print together
    // give order, "-", print, "-", totals.
    const std::vector<Case> cases = {
        { "none", 0, true, { u"-"_s, u"Σύνολα"_s, sums, subs } },
        { "print only", evPrint, true, { u"-"_s, u"Εκτύπωση"_s, u"-"_s, u"Σύνολα"_s, sums, subs } },
        { "graphics only", evGraphics, true, { u"-"_s, u"Γραφικά"_s, u"-"_s, u"Σύνολα"_s, sums, subs } },
        { "order and refresh", evDimOrder | evRefresh, true,
            { u"Αλλαγή σειράς διαστάσεων"_s, u"Ανανέωση"_s, u"-"_s, u"Σύνολα"_s, sums, subs } },
        { "the grid window's", evDimOrder | evPrint, true,
            { u"Αλλαγή σειράς διαστάσεων"_s, u"-"_s, u"Εκτύπωση"_s, u"-"_s, u"Σύνολα"_s, sums, subs } },
        { "save only", evSave, true, { u"-"_s, u"Σύνολα"_s, sums, subs, u"-"_s, u"Καταχώρηση"_s } },
        { "all", evDimOrder | evRefresh | evPrint | evGraphics | evSave | evChoose | evDelete, true,
            { u"Αλλαγή σειράς διαστάσεων"_s, u"Ανανέωση"_s, u"-"_s, u"Εκτύπωση"_s, u"Γραφικά"_s, u"-"_s,
                u"Σύνολα"_s, sums, subs, u"-"_s, u"Καταχώρηση"_s, u"Προβολές[]"_s,
                u"Διαγραφή προβολών[]"_s } },
        { "no cube", evPrint, false,
            { u"-"_s, u"Εκτύπωση"_s, u"-"_s, u"Σύνολα"_s, u"Αθροίσματα[]"_s,
                u"Αθροιζόμενες διαστάσεις[]"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesCube sales;
        TCubeGrid grid;
        QList<QPair<QString, QObject *>> calls;
        assignEvents(grid, c.events, &calls);
        grid.SetAutoPopUp(true);
        // Binding no cube still has to give a menu, only with empty summary and dimension
        // submenus.
        grid.SetDecisionCube(c.bound ? sales.cube.get() : nullptr);
        ASSERT_NE(grid.PopupMenu(), nullptr);
        EXPECT_EQ(describe(grid.PopupMenu()), c.expected);
        // The views submenus depend on their event alone: without it the accessor gives nullptr,
        // not an empty menu.
        EXPECT_EQ(grid.ViewsMenu() != nullptr, bool(c.events & evChoose));
        EXPECT_EQ(grid.DeleteViewsMenu() != nullptr, bool(c.events & evDelete));
    }
}

// The two events that fill submenus are left out, since they are not called as plain
// notifications.
TEST(CubeGridMenu, NotifyItemsCallTheirEventWithTheItem)
{
    const std::vector<std::pair<QString, QString>> items = {
        { u"Αλλαγή σειράς διαστάσεων"_s, u"dimorder"_s },
        { u"Ανανέωση"_s, u"refresh"_s },
        { u"Εκτύπωση"_s, u"print"_s },
        { u"Γραφικά"_s, u"graphics"_s },
        { u"Καταχώρηση"_s, u"save"_s },
    };
    SalesCube sales;
    TCubeGrid grid;
    QList<QPair<QString, QObject *>> calls;
    assignEvents(grid, evDimOrder | evRefresh | evPrint | evGraphics | evSave, &calls);
    grid.SetAutoPopUp(true);
    grid.SetDecisionCube(sales.cube.get());
    for (const auto &[caption, event] : items) {
        SCOPED_TRACE(caption.toStdString());
        // Cleared per item, so that a size of 1 proves this trigger called one handler, and called
        // it once.
        calls.clear();
        QAction *item = findItem(grid.PopupMenu(), caption);
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].first, event);
        // The sender is the menu item itself, not the grid.
        EXPECT_EQ(calls[0].second, item);
    }
}

TEST(CubeGridMenu, BindingAgainRebuildsTheMenuAndFalseFreesIt)
{
    SalesCube sales;
    SalesCube other;
    // A third summary, on a source column already in use, makes the second cube's menu differ from
    // the first one's by its item count.
    addSummary(*other.cube, u"Amount"_s, u"Ξανά ποσό"_s);
    TCubeGrid grid;
    EXPECT_EQ(grid.PopupMenu(), nullptr) << "a new grid has no menu";
    grid.SetAutoPopUp(true);
    grid.SetDecisionCube(sales.cube.get());
    // A QPointer turns null when its object is deleted, which shows that the old menu was freed
    // and not merely replaced.
    QPointer<QMenu> first = grid.PopupMenu();
    grid.SetDecisionCube(other.cube.get());
    EXPECT_TRUE(first.isNull()) << "the old menu is gone";
    ASSERT_NE(grid.SummariesMenu(), nullptr);
    EXPECT_EQ(grid.SummariesMenu()->actions().size(), 3);
    QPointer<QMenu> second = grid.PopupMenu();
    grid.SetAutoPopUp(false);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(grid.PopupMenu(), nullptr);
    // Binding must not bring the menu back once AutoPopUp is off.
    grid.SetDecisionCube(sales.cube.get());
    EXPECT_EQ(grid.PopupMenu(), nullptr) << "binding keeps AutoPopUp false";
}

TEST(CubeGridMenu, FieldItemsToggleAndRebuild)
{
    SalesCube sales;
    sales.attach();
    TCubeGrid grid;
    grid.SetAutoPopUp(true);
    grid.SetDecisionCube(sales.cube.get());
    // Builds are counted from here, after attach and binding, so only those caused by the items
    // are measured.
    const int before = sales.builds;

    // Totals: ShowSummaries flips and the cube rebuilds with total rows.
    const int rowsWithout = sales.cube->DataSet()->recordCount();
    grid.TotalsItem()->trigger();
    EXPECT_TRUE(sales.cube->ShowSummaries());
    EXPECT_EQ(sales.builds, before + 1);
    EXPECT_GT(sales.cube->DataSet()->recordCount(), rowsWithout);

    // A summary item switches its summary.
    TSummaryField *qty = sales.cube->FindSummary(u"Qty"_s);
    // Items are looked up afresh for each trigger, so the test does not hold on to an action
    // across a build. Off and on again are two builds.
    findItem(grid.SummariesMenu(), u"Ποσότητα"_s)->trigger();
    EXPECT_FALSE(qty->Active());
    EXPECT_EQ(sales.builds, before + 2);
    findItem(grid.SummariesMenu(), u"Ποσότητα"_s)->trigger();
    EXPECT_TRUE(qty->Active());

    // A dimension item switches its subtotals.
    TDimensionField *region = sales.cube->FindDimension(u"Region"_s);
    // Read first and compared with the opposite afterwards, so the test does not depend on the
    // default of SubTotal.
    const bool subTotal = region->SubTotal();
    findItem(grid.DimensionsMenu(), u"Περιοχή"_s)->trigger();
    EXPECT_NE(region->SubTotal(), subTotal);
    // Four toggles so far, four builds: totals, Qty off, Qty on, Region.
    EXPECT_EQ(sales.builds, before + 4);

    // A field that is gone is skipped: no toggle, no build.
    sales.cube->Summaries()->Delete(qty->Index());
    // The menu was not made anew after the deletion, so the item is still found, while the cube no
    // longer has a field for it.
    findItem(grid.SummariesMenu(), u"Ποσότητα"_s)->trigger();
    EXPECT_EQ(sales.builds, before + 4);
}

TEST(CubeGridMenu, OpeningSetsTheCheckMarks)
{
    SalesCube sales;
    TCubeGrid grid;
    grid.SetAutoPopUp(true);
    grid.SetDecisionCube(sales.cube.get());
    struct Case {
        bool totals, amount, qty, regionSub, citySub;
    };
    // The second row is the opposite of the first in all five values, so each mark has to be seen
    // both set and cleared.
    const std::vector<Case> cases = {
        { true, true, false, false, true },
        { false, false, true, true, false },
    };
    for (const Case &c : cases) {
        sales.cube->SetShowSummaries(c.totals);
        sales.cube->FindSummary(u"Amount"_s)->SetActive(c.amount);
        sales.cube->FindSummary(u"Qty"_s)->SetActive(c.qty);
        sales.cube->FindDimension(u"Region"_s)->SetSubTotal(c.regionSub);
        sales.cube->FindDimension(u"City"_s)->SetSubTotal(c.citySub);
        // Stands for opening the menu: the marks are refreshed by this signal, and no window is
        // needed.
        emit grid.PopupMenu()->aboutToShow();
        EXPECT_EQ(grid.TotalsItem()->isChecked(), c.totals);
        EXPECT_EQ(findItem(grid.SummariesMenu(), u"Ποσό"_s)->isChecked(), c.amount);
        EXPECT_EQ(findItem(grid.SummariesMenu(), u"Ποσότητα"_s)->isChecked(), c.qty);
        EXPECT_EQ(findItem(grid.DimensionsMenu(), u"Περιοχή"_s)->isChecked(), c.regionSub);
        EXPECT_EQ(findItem(grid.DimensionsMenu(), u"Πόλη"_s)->isChecked(), c.citySub);
    }
    // An item whose field is gone keeps its mark.
    ASSERT_TRUE(findItem(grid.SummariesMenu(), u"Ποσότητα"_s)->isChecked());
    // The last case left Qty checked. With the field deleted there is no state to read, and the
    // refresh has to leave the mark as it was.
    sales.cube->Summaries()->Delete(sales.cube->FindSummary(u"Qty"_s)->Index());
    grid.UpdatePopupMenu();
    EXPECT_TRUE(findItem(grid.SummariesMenu(), u"Ποσότητα"_s)->isChecked());
}

TEST(CubeGridMenu, SavedViewsFillTheirSubmenusWhenTheMenuOpens)
{
    // The tables stand before the grid so that they outlive the handlers that refer to them. The
    // first column becomes an item's data, the second its caption.
    TMemTable views;
    views.addField(u"ViewID"_s, ftInteger);
    views.addField(u"Caption"_s, ftString, 40);
    views.createDataSet();
    const int first = views.beginBulk(2);
    views.setInteger(0, first, 7);
    views.setString(1, first, u"Πωλήσεις ανά μήνα"_s);
    views.setInteger(0, first + 1, 12);
    views.setString(1, first + 1, u"Ανά πόλη"_s);
    views.endBulk();
    // Same columns but no rows, to tell an empty table from a handler that gives no fields.
    TMemTable empty;
    empty.addField(u"ViewID"_s, ftInteger);
    empty.addField(u"Caption"_s, ftString, 40);
    empty.createDataSet();

    QList<QObject *> chosen;
    SalesCube sales;
    TCubeGrid grid;
    // The handler answers through its three reference parameters: the key field, the caption
    // field, and what to call when a view is picked.
    grid.OnChooseConfiguration
        = [&](TMemField *&master, TMemField *&descr, TCubeGrid::TNotifyEvent &onChoose) {
              master = views.field(0);
              descr = views.field(1);
              onChoose = [&](QObject *sender) { chosen << sender; };
          };
    grid.OnDeleteConfiguration = [&](TMemField *&master, TMemField *&descr, TCubeGrid::TNotifyEvent &) {
        master = empty.field(0);
        descr = empty.field(1);
    };
    grid.SetAutoPopUp(true);
    grid.SetDecisionCube(sales.cube.get());
    for (int opening = 0; opening < 2; ++opening) { // refilled, not appended
        // Each opening reads the table again, so the second pass would count four items if the old
        // ones were not removed.
        emit grid.PopupMenu()->aboutToShow();
        const QList<QAction *> items = grid.ViewsMenu()->actions();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->text(), u"Πωλήσεις ανά μήνα"_s);
        EXPECT_EQ(items[0]->data().toInt(), 7);
        EXPECT_EQ(items[1]->text(), u"Ανά πόλη"_s);
        EXPECT_EQ(items[1]->data().toInt(), 12);
        EXPECT_TRUE(grid.ViewsMenu()->menuAction()->isVisible());
        EXPECT_FALSE(grid.DeleteViewsMenu()->menuAction()->isVisible()) << "an empty table hides its submenu";
    }
    // The handler gets the chosen item as sender, and the view's key travels in its data: the
    // second item carries 12.
    grid.ViewsMenu()->actions()[1]->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(qobject_cast<QAction *>(chosen[0])->data().toInt(), 12);
}

// ---- Columns

// The grid takes every column's look from the cube, on binding and after
// every build: shown dimensions and active summaries, titled with their
// display names; the sort partner MonthNo (not Show) and the row kind hidden.
TEST(CubeGridMenu, OpensOnTheCellsAndOnTheTitles)
{
    SalesCube sales;
    sales.attach();
    TCubeGrid grid;
    grid.resize(500, 300);
    grid.SetAutoPopUp(true);
    grid.SetDecisionCube(sales.cube.get());
    grid.show();
    // Lets the pending show and layout events run, so the viewports have their final place before
    // positions are mapped.
    QCoreApplication::processEvents();
    ASSERT_NE(grid.PopupMenu(), nullptr);
    // Three separate widgets receive the mouse, and a handler on the cells alone would miss both
    // headers.
    const struct {
        const char *name;
        QWidget *where;
    } places[] = {
        { "cells", grid.viewport() },
        { "titles", grid.horizontalHeader()->viewport() },
        { "row indicator", grid.verticalHeader()->viewport() },
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.name);
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, place.where->mapToGlobal(at));
        // sendEvent returns only after the event is handled, so the menu has to open without
        // waiting; one run with exec() would block here.
        QApplication::sendEvent(place.where, &event);
        EXPECT_TRUE(grid.PopupMenu()->isVisible());
        // Closed again, so that the next place cannot pass on the menu left open by this one.
        grid.PopupMenu()->hide();
    }
}

TEST(CubeGridColumns, ColumnsTakeTheirLookFromTheCube)
{
    SalesCube sales;
    // Set before the build, because the grid takes the width over with the result.
    sales.cube->FindSummary(u"Amount"_s)->SetCubeFieldSize(120);
    sales.attach();
    TCubeGrid grid;
    grid.SetDecisionCube(sales.cube.get());
    struct Expect {
        QString field;
        QString title;
        bool visible;
    };
    const auto check = [&](const std::vector<Expect> &expected) {
        // An ASSERT here leaves only the lambda, not the test, yet it still keeps the loop from
        // reading past the expected list.
        ASSERT_EQ(grid.ColumnCount(), int(expected.size()));
        for (int i = 0; i < grid.ColumnCount(); ++i) {
            SCOPED_TRACE(expected[size_t(i)].field.toStdString());
            EXPECT_EQ(grid.ColumnFieldName(i), expected[size_t(i)].field);
            EXPECT_EQ(grid.ColumnTitle(i), expected[size_t(i)].title);
            EXPECT_EQ(grid.ColumnVisible(i), expected[size_t(i)].visible);
            // The header's own state is compared as well, so the grid's answer and what is on
            // screen cannot drift apart.
            EXPECT_EQ(grid.horizontalHeader()->isSectionHidden(i), !expected[size_t(i)].visible);
        }
    };
    // Seven columns: four dimensions, two summaries and the row kind, which comes last and has no
    // display name of its own.
    check({ { u"Region"_s, u"Περιοχή"_s, true }, { u"City"_s, u"Πόλη"_s, true },
        { u"Month"_s, u"Μήνας"_s, true }, { u"MonthNo"_s, u"Αρ. μήνα"_s, false },
        { u"Amount"_s, u"Ποσό"_s, true }, { u"Qty"_s, u"Ποσότητα"_s, true },
        { u"UniInternalSummaryType"_s, u"UniInternalSummaryType"_s, false } });
    EXPECT_EQ(grid.ColumnWidth(grid.FindColumn(u"amount"_s)), 120) << "a field's width, found without case";
    EXPECT_EQ(grid.FindColumn(u"Nothing"_s), -1);

    // A change of the definition shows after the build that follows it.
    sales.cube->FindDimension(u"City"_s)->SetActive(false);
    sales.cube->FindSummary(u"Qty"_s)->SetActive(false);
    // The old result is still shown, so City stays visible until the cube is built.
    EXPECT_TRUE(grid.ColumnVisible(grid.FindColumn(u"City"_s)));
    sales.cube->BuildCube();
    // Switched-off fields keep their column in the result and are only hidden, so the column
    // numbers do not change.
    check({ { u"Region"_s, u"Περιοχή"_s, true }, { u"City"_s, u"Πόλη"_s, false },
        { u"Month"_s, u"Μήνας"_s, true }, { u"MonthNo"_s, u"Αρ. μήνα"_s, false },
        { u"Amount"_s, u"Ποσό"_s, true }, { u"Qty"_s, u"Ποσότητα"_s, false },
        { u"UniInternalSummaryType"_s, u"UniInternalSummaryType"_s, false } });
}

TEST(CubeGridColumns, FittingRuleScalesVisibleColumns)
{
    // Starting widths and visibility for the first columns, the grid's width, and the widths after
    // fitting.
    struct Case {
        const char *name;
        std::vector<int> widths;
        std::vector<bool> visible;
        int gridWidth;
        std::vector<int> expected;
    };
    // The expected widths follow from a factor of grid width / (sum of visible widths + 30). For
    // 100 and 200 in 660 that is 660 / 330 = 2. For 45 and 15 in 99 it is 99 / 90 = 1.1, giving
    // 49.5 and 16.5, which round to the even 50 and 16. For 300 and 300 in 315 it is 0.5. A hidden
    // column neither counts in the sum nor changes.
    const std::vector<Case> cases = {
        { "two columns", { 100, 200 }, { true, true }, 660, { 200, 400 } },
        { "all hidden", { 100, 200 }, { false, false }, 660, { 100, 200 } },
        { "hidden kept", { 100, 80, 200 }, { true, false, true }, 660, { 200, 80, 400 } },
        { "halves to even", { 45, 15 }, { true, true }, 99, { 50, 16 } },
        { "narrower grid", { 300, 300 }, { true, true }, 315, { 150, 150 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesCube sales;
        sales.attach();
        TCubeGrid grid;
        grid.resize(c.gridWidth, 300);
        grid.SetDecisionCube(sales.cube.get());
        // The result has more columns than a case lists. All are hidden first, so only the listed
        // ones enter the sum.
        for (int i = 0; i < grid.ColumnCount(); ++i)
            grid.SetColumnVisible(i, false);
        for (size_t i = 0; i < c.widths.size(); ++i) {
            grid.SetColumnWidth(int(i), c.widths[i]);
            grid.SetColumnVisible(int(i), c.visible[i]);
        }
        grid.FixColWidths();
        for (size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_EQ(grid.ColumnWidth(int(i)), c.expected[i]) << "column " << i;
            // The header reports size 0 for a hidden section, so its size can be compared only for
            // visible columns.
            if (c.visible[i]) {
                EXPECT_EQ(grid.horizontalHeader()->sectionSize(int(i)), c.expected[i]);
            }
        }
    }
}

TEST(CubeGridColumns, AutoFixColWidthAppliesOnlyWithAnOpenSource)
{
    SalesCube sales;
    TCubeGrid grid;
    grid.resize(660, 300);
    grid.SetDecisionCube(sales.cube.get());
    grid.SetAutoFixColWidth(true); // no source: nothing to fit
    EXPECT_EQ(grid.ColumnCount(), 0);

    // The grid is already bound, so its columns arrive with this build.
    sales.attach();
    for (int i = 0; i < grid.ColumnCount(); ++i)
        grid.SetColumnVisible(i, i < 2);
    // With only two columns left visible, the widths 100 and 200 give the factor 660 / (300 + 30)
    // = 2 used below.
    grid.SetColumnWidth(0, 100);
    grid.SetColumnWidth(1, 200);
    // Switching the option off leaves the widths alone; switching it on fits them at once.
    grid.SetAutoFixColWidth(false);
    EXPECT_EQ(grid.ColumnWidth(0), 100);
    grid.SetAutoFixColWidth(true);
    EXPECT_EQ(grid.ColumnWidth(0), 200);
    EXPECT_EQ(grid.ColumnWidth(1), 400);
    sales.source->close();
    // With the source closed there is no column 0 any more, and both calls have to cope with that.
    grid.SetColumnWidth(0, 100);
    grid.SetAutoFixColWidth(true);
    EXPECT_EQ(grid.ColumnCount(), 0) << "a closed source closes the result";
}

TEST(CubeGridColumns, ResizedWidthsGoToTheCubeAndSurviveRebuilds)
{
    SalesCube sales;
    sales.attach();
    TCubeGrid grid;
    grid.resize(900, 300);
    grid.SetDecisionCube(sales.cube.get());
    grid.show();
    QHeaderView *header = grid.horizontalHeader();
    // City has a neighbour on both sides, so its right edge is one the header can drag.
    const int city = grid.FindColumn(u"City"_s);
    // Drag the right edge of the City title 30 pixels to the right.
    const int edge = header->sectionViewportPosition(city) + header->sectionSize(city) - 1;
    const int y = header->height() / 2;
    // A move event carries no button of its own, only the ones held down; a release names the
    // button but holds none. Qt's header tells dragging from hovering by these.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), header->viewport()->mapToGlobal(QPointF(x, y)),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    };
    const int before = header->sectionSize(city);
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    // Two moves rather than one, so the width has to follow the whole drag and not just its first
    // step.
    send(QEvent::MouseMove, edge + 15, Qt::LeftButton);
    send(QEvent::MouseMove, edge + 30, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge + 30, Qt::NoButton);
    const int after = header->sectionSize(city);
    ASSERT_EQ(after, before + 30);
    EXPECT_EQ(sales.cube->FindDimension(u"City"_s)->CubeFieldSize(), after);
    // A column that was not dragged has its width stored too.
    EXPECT_EQ(sales.cube->FindSummary(u"Amount"_s)->CubeFieldSize(),
        grid.ColumnWidth(grid.FindColumn(u"Amount"_s)));

    // A summary off and on again: the width stays.
    TSummaryField *qty = sales.cube->FindSummary(u"Qty"_s);
    // Two builds, one without Qty. City's width can survive them only if it comes back from the
    // cube's field.
    qty->SetActive(false);
    sales.cube->BuildCube();
    qty->SetActive(true);
    sales.cube->BuildCube();
    EXPECT_EQ(grid.ColumnWidth(city), after);
    EXPECT_EQ(header->sectionSize(city), after);
}

TEST(CubeGridColumns, HiddenColumnsKeepTheirWidth)
{
    SalesCube sales;
    sales.attach();
    TCubeGrid grid;
    grid.SetDecisionCube(sales.cube.get());
    // The header drops a hidden section's size to 0, so the grid has to remember the 150 itself
    // for the three checks that follow.
    grid.SetColumnWidth(1, 150);
    grid.SetColumnVisible(1, false);
    EXPECT_EQ(grid.ColumnWidth(1), 150);
    EXPECT_TRUE(grid.horizontalHeader()->isSectionHidden(1));
    // Storing covers hidden columns too; writing the header's size instead would put 0 into the
    // cube.
    grid.StoreColumnWidths();
    EXPECT_EQ(sales.cube->FindDimension(u"City"_s)->CubeFieldSize(), 150);
    grid.SetColumnVisible(1, true);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 150);
}

// ---- Moving columns

TEST(CubeGridMove, DimensionOrderFollowsTheColumns)
{
    struct Case {
        const char *name;
        QStringList dimensions; // initial order
        QStringList sortBy; // "" or the partner, per initial dimension
        QStringList columns; // visible columns left to right
        QStringList expected;
    };
    // A dimension's sort key ends up directly before it, wherever its own column stands. For A, M
    // (sorted by N), N with columns M, A: the columns give M, A, the hidden N follows behind, then
    // N moves before M, giving N, M, A. That holds even for a visible N: columns N, A, M end as A,
    // N, M. Summaries among the columns are passed over.
    const std::vector<Case> cases = {
        { "swap", { u"A"_s, u"B"_s, u"C"_s }, { {}, {}, {} }, { u"B"_s, u"A"_s, u"C"_s },
            { u"B"_s, u"A"_s, u"C"_s } },
        { "summary between", { u"A"_s, u"B"_s, u"C"_s }, { {}, {}, {} }, { u"A"_s, u"S"_s, u"C"_s, u"B"_s },
            { u"A"_s, u"C"_s, u"B"_s } },
        { "hidden ones keep their order behind", { u"A"_s, u"B"_s, u"C"_s, u"D"_s }, { {}, {}, {}, {} },
            { u"D"_s, u"B"_s }, { u"D"_s, u"B"_s, u"A"_s, u"C"_s } },
        { "sort key without a column goes just before", { u"A"_s, u"M"_s, u"N"_s }, { {}, u"N"_s, {} },
            { u"M"_s, u"A"_s }, { u"N"_s, u"M"_s, u"A"_s } },
        { "sort key already just before stays", { u"N"_s, u"M"_s, u"A"_s }, { {}, u"N"_s, {} },
            { u"N"_s, u"M"_s, u"A"_s }, { u"N"_s, u"M"_s, u"A"_s } },
        { "sort key further before moves up", { u"N"_s, u"A"_s, u"M"_s }, { {}, {}, u"N"_s },
            { u"N"_s, u"A"_s, u"M"_s }, { u"A"_s, u"N"_s, u"M"_s } },
        { "unknown sort key ignored", { u"A"_s, u"B"_s }, { u"X"_s, {} }, { u"B"_s, u"A"_s },
            { u"B"_s, u"A"_s } },
        { "names without case", { u"A"_s, u"B"_s }, { {}, {} }, { u"b"_s, u"a"_s }, { u"B"_s, u"A"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No source and no grid: only the order of the definition is tested, so nothing is built.
        TUniCube cube;
        for (qsizetype i = 0; i < c.dimensions.size(); ++i)
            addDimension(cube, c.dimensions[i], c.dimensions[i], true, c.sortBy[i]);
        addSummary(cube, u"S"_s, u"S"_s);
        moveDimensionsToColumns(cube, c.columns);
        EXPECT_EQ(dimensionOrder(cube), c.expected);
    }
}

namespace {

// Drags the title of column `from` onto the title of column `to` with the
// mouse; returns whether the header moved a section.
bool dragTitle(TCubeGrid &grid, int from, int to, Qt::KeyboardModifiers modifiers)
{
    QHeaderView *header = grid.horizontalHeader();
    const int y = header->height() / 2;
    // The press lands in the middle of the title, away from the edges where the header would
    // resize instead of move.
    const int start = header->sectionViewportPosition(from) + header->sectionSize(from) / 2;
    // Past the middle of the target title, seen from where the drag comes.
    const int past = header->visualIndex(to) > header->visualIndex(from) ? 2 : -2;
    // Two pixels beyond the middle, in the direction of the drag. City onto Region goes left, so
    // the target lies two pixels left of Region's middle.
    const int target = header->sectionViewportPosition(to) + header->sectionSize(to) / 2 + past;
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), header->viewport()->mapToGlobal(QPointF(x, y)),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(header->viewport(), &event);
    };
    bool moved = false;
    // Tells a real move from a refused one: when the header leaves the sections alone, no signal
    // comes and the result stays false.
    const auto link = QObject::connect(header, &QHeaderView::sectionMoved, [&] { moved = true; });
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Small steps like a real mouse, so that the header sees the pointer leave the start and cross
    // the titles between.
    const int step = target > start ? 10 : -10;
    for (int x = start + step; step > 0 ? x < target : x > target; x += step)
        send(QEvent::MouseMove, x, Qt::LeftButton);
    // The loop stops short of the target, so this last move puts the pointer exactly there before
    // the release.
    send(QEvent::MouseMove, target, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, target, Qt::NoButton);
    // The lambda refers to a local variable, so the connection has to end before the function
    // returns.
    QObject::disconnect(link);
    return moved;
}

} // namespace

TEST(CubeGridMove, DraggingTitlesReordersAndRebuilds)
{
    // A drag by field names, whether the header should move, the dimension order afterwards, and
    // whether a build follows.
    struct Case {
        const char *name;
        QString from, to;
        Qt::KeyboardModifiers modifiers;
        bool moves;
        QStringList dimensions; // afterwards
        bool rebuilt;
    };
    const QStringList initial = { u"Region"_s, u"City"_s, u"Month"_s, u"MonthNo"_s };
    // MonthNo starts behind Month but ends directly before it after any accepted move, because it
    // is Month's sort key. City onto Region therefore gives City, Region, MonthNo, Month. Shift
    // changes the order in the same way but leaves out the build, and a summary cannot be moved
    // among the dimensions.
    const std::vector<Case> cases = {
        { "dimension onto dimension", u"City"_s, u"Region"_s, Qt::NoModifier, true,
            { u"City"_s, u"Region"_s, u"MonthNo"_s, u"Month"_s }, true },
        { "with shift no build", u"City"_s, u"Region"_s, Qt::ShiftModifier, true,
            { u"City"_s, u"Region"_s, u"MonthNo"_s, u"Month"_s }, false },
        { "summary refused", u"Amount"_s, u"Region"_s, Qt::NoModifier, false, initial, false },
        { "dimension among summaries", u"Region"_s, u"Amount"_s, Qt::NoModifier, true,
            { u"City"_s, u"MonthNo"_s, u"Month"_s, u"Region"_s }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesCube sales;
        sales.attach();
        TCubeGrid grid;
        grid.resize(900, 300);
        grid.SetDecisionCube(sales.cube.get());
        // Hides the two columns explicitly, so the drags pass only titles the user could see.
        grid.SetColumnVisible(grid.FindColumn(u"MonthNo"_s), false);
        grid.SetColumnVisible(grid.FindColumn(u"UniInternalSummaryType"_s), false);
        grid.show();
        // Taken after attach and binding, so the drag accounts for any difference.
        const int builds = sales.builds;
        const QStringList columnsBefore = resultColumns(*sales.cube);
        EXPECT_EQ(dragTitle(grid, grid.FindColumn(c.from), grid.FindColumn(c.to), c.modifiers), c.moves);
        EXPECT_EQ(dimensionOrder(*sales.cube), c.dimensions);
        EXPECT_EQ(sales.builds, builds + (c.rebuilt ? 1 : 0));
        if (c.rebuilt) {
            // The result's columns follow the new order and the grid shows them unmoved.
            EXPECT_EQ(resultColumns(*sales.cube).mid(0, 4), c.dimensions);
            // The new result already has the columns in their new order. If the header kept its
            // own move as well, the columns would be shifted twice.
            EXPECT_EQ(grid.ColumnsInViewOrder(), QList<int>({ 0, 1, 2, 3, 4, 5, 6 }));
        } else {
            EXPECT_EQ(resultColumns(*sales.cube), columnsBefore) << "the old result stays";
        }
    }
}

// ---- Painting

TEST(CubeGridPaint, SummaryFontIsAskedPerRowKind)
{
    SalesCube sales;
    // Set before the build, so that the result has subtotal and total rows to ask about.
    sales.cube->SetShowSummaries(true);
    sales.attach();
    TCubeGrid grid;
    grid.resize(900, 400);
    grid.SetDecisionCube(sales.cube.get());
    QList<TRecordType> kinds;
    // Bold for everything but data rows makes the answer visible in the returned font, and the
    // list shows which kinds were asked for.
    grid.OnGetSummaryFont = [&](QFont &font, TRecordType kind) {
        kinds << kind;
        font.setBold(kind != rtData);
    };
    // Every painted row asks once per visible column; the font follows the kind.
    TCubeResultModel *model = grid.resultModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Cleared per row, so that a size of 1 means one question for one cell.
        kinds.clear();
        const QFont font = grid.cellFont(1, row);
        ASSERT_EQ(kinds.size(), 1);
        // Holds the model's plain numbers to the TRecordType values; data rows have to be 0 for
        // the bold check below.
        EXPECT_EQ(int(kinds[0]), model->rowKind(row));
        EXPECT_EQ(font.bold(), model->rowKind(row) != 0);
    }
    EXPECT_EQ(model->rowKind(model->rowCount() - 1), int(rtTotal));

    kinds.clear();
    // grab() paints the grid into a pixmap at once, so the real painting path runs without the
    // window being shown.
    grid.grab();
    EXPECT_TRUE(kinds.contains(rtData));
    EXPECT_TRUE(kinds.contains(rtSubTotal));
    EXPECT_TRUE(kinds.contains(rtTotal));

    // No shown dimension: the handler is not asked.
    for (int i = 0; i < sales.cube->Dimensions()->Count(); ++i)
        sales.cube->Dimensions()->GetCubeField(i)->SetActive(false);
    // The dimensions are switched off in the definition only; this build makes the grid see it.
    sales.cube->BuildCube();
    ASSERT_EQ(sales.cube->FirstDimensionField(), nullptr);
    kinds.clear();
    // Column 4 is Amount: switched-off dimensions keep their columns, so the numbering is
    // unchanged.
    grid.cellFont(4, 0);
    grid.grab();
    EXPECT_TRUE(kinds.isEmpty());
}

// A subtotal caption wider than its column ends in "…" rather than being
// cut, and the cell's tooltip holds the whole text; a text that fits is
// shown whole and has no tooltip.
TEST(CubeGridPaint, TextsWiderThanTheirColumnEndInAnEllipsisWithATooltip)
{
    SalesCube sales;
    sales.cube->SetShowSummaries(true);
    sales.attach();
    TCubeGrid grid;
    grid.resize(900, 400);
    grid.SetDecisionCube(sales.cube.get());
    grid.show();
    TCubeResultModel *model = grid.resultModel();
    // Takes the first row of kind 1 that has a text in column 0; rows of that kind with an empty
    // first cell are of no use here.
    int subtotal = -1;
    for (int row = 0; row < model->rowCount() && subtotal < 0; ++row)
        if (model->rowKind(row) == 1 && !model->index(row, 0).data().toString().isEmpty())
            subtotal = row;
    // Without such a row the index below would be invalid and the texts empty, and the rest would
    // prove nothing.
    ASSERT_GE(subtotal, 0);
    const QModelIndex caption = model->index(subtotal, 0);
    const QString full = caption.data().toString();
    // Measured with the cell's own font, because a subtotal row may have a different one from the
    // data rows.
    const QFontMetrics metrics(grid.cellFont(0, subtotal));
    // Sends the help event straight to the viewport, so no hovering time is needed. An empty
    // string means that no tooltip is up.
    auto tooltipAt = [&](const QModelIndex &index) {
        QToolTip::hideText();
        const QPoint at = grid.visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };

    struct Case {
        const char *name;
        int width;
        bool whole;
    };
    // Widths are derived from the measured text, so the cases hold with any installed font. Six
    // pixels of a column are not available to the text: "Σύν…" + 7 leaves one to spare, and a
    // width of 8 leaves only two.
    const Case cases[] = {
        { "wide enough", metrics.horizontalAdvance(full) + 10, true },
        { "half as wide", metrics.horizontalAdvance(full) / 2, false },
        { "room for a few letters", metrics.horizontalAdvance(u"Σύν…"_s) + 7, false },
        { "hardly any room", 8, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetColumnWidth(0, c.width);
        const QString shown = grid.CellText(caption);
        // A caption that fits must come back unchanged, and a tooltip repeating it would be noise.
        if (c.whole) {
            EXPECT_EQ(shown, full);
            EXPECT_TRUE(tooltipAt(caption).isEmpty());
        } else {
            // Where not even "…" fits, nothing is drawn; never a cut text.
            if (!shown.isEmpty()) {
                ASSERT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
                // Without its last character the shown text must be a true beginning of the
                // caption, so nothing is dropped from the middle.
                EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
                EXPECT_LE(metrics.horizontalAdvance(shown), c.width - 6);
            }
            EXPECT_EQ(tooltipAt(caption), full);
        }
    }
    // An index that points at no cell gives an empty text.
    EXPECT_TRUE(grid.CellText(QModelIndex()).isEmpty());
}

TEST(CubeGridRows, EveryBuildShowsTheFirstRowAsCurrent)
{
    SalesCube sales;
    sales.cube->SetShowSummaries(true);
    sales.attach();
    TCubeGrid grid;
    grid.resize(160, 90); // a few rows and columns in sight
    grid.SetDecisionCube(sales.cube.get());
    grid.show();
    // The scroll ranges come from the layout, which has to run before the bars can be read.
    QCoreApplication::processEvents();
    TCubeResultModel *model = grid.resultModel();
    ASSERT_GT(model->rowCount(), 4);
    // Goes by the order on screen, not by column number, since titles can be moved; -1 when no
    // column is shown.
    const auto firstShownColumn = [&grid] {
        for (int column : grid.ColumnsInViewOrder())
            if (grid.ColumnVisible(column))
                return column;
        return -1;
    };
    EXPECT_EQ(grid.currentIndex(), model->index(0, firstShownColumn())) << "on binding";

    // The user scrolls to the last row and the last column, then switches a
    // dimension: the new result starts at its top again.
    grid.setCurrentIndex(model->index(model->rowCount() - 1, 4));
    // Row and column both lie outside the small window, so both bars have to move.
    grid.scrollTo(grid.currentIndex());
    // If a bar were still at 0 here, finding it at 0 after the build would prove nothing.
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
    sales.cube->FindDimension(u"City"_s)->SetActive(false);
    sales.cube->BuildCube();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    // The model pointer from before the build still serves: the grid keeps its model and only the
    // contents change.
    EXPECT_EQ(grid.currentIndex(), model->index(0, firstShownColumn()));

    // The first shown column may change with the build (Region off).
    sales.cube->FindDimension(u"Region"_s)->SetActive(false);
    sales.cube->BuildCube();
    // With Region and City off, Month is the first column shown. The current cell has to move
    // there and not stay on a hidden column.
    EXPECT_EQ(grid.ColumnFieldName(firstShownColumn()), u"Month"_s);
    EXPECT_EQ(grid.currentIndex(), model->index(0, firstShownColumn()));
}

TEST(CubeGridErrors, AFailedRebuildIsShownAndTheGridGoesOn)
{
    // Made first, so it is in place before anything can fail, and it outlives the grid that
    // reports to it.
    TScriptedDialogs dialogs;
    SalesCube sales;
    sales.attach();
    TCubeGrid grid;
    grid.SetAutoPopUp(true);
    grid.SetDecisionCube(sales.cube.get());
    // A dimension naming no source column fails the build.
    TDimensionField *bad = addDimension(*sales.cube, u"Missing"_s, u"Λείπει"_s);
    // Added after binding, so the menu does not know this dimension; the definition changes, but
    // nothing is built yet.
    bad->SetActive(true);
    // Any item that rebuilds would do. The failure has to be caught behind the menu item and
    // shown: an exception coming out of trigger() would fail the test.
    findItem(grid.DimensionsMenu(), u"Πόλη"_s)->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message has to name the column that was not found, so that the user can tell which field
    // is wrong.
    EXPECT_TRUE(dialogs.messages[0].text.contains(u"Missing"_s)) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
}
