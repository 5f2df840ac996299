/*
 * Tests the window that reorders a cube's dimensions. The window lists the shown dimensions of the
 * grid's cube and keeps copies of them in the same order; drops, MoveSelected() and mouse drags
 * change both together. The cube itself changes only when applyResult() runs after the window was
 * accepted, and that rebuilds it once. The tests compare the visible list with the copies, and use
 * a build counter to tell whether the cube was touched. The last test goes through
 * EditDimensionOrder(), which runs the window modally.
 */
#include "app/dimorderform.h"
#include "cubedoc_fixture.h"

#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"
#include "views/cubegrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace cubedoc;

namespace {

// A built sales cube, a grid bound to it and the window over them.
class DimOrderTest : public ::testing::Test
{
protected:
    // The counter is attached before the dataset, so that a build set off by the assignment is
    // counted too. Tests therefore compare with a count taken just before the step they check, not
    // with a fixed number.
    void SetUp() override
    {
        fillSalesCube(cube, source);
        cube.OnAfterBuilding = [this](QObject *) { ++builds; };
        cube.SetDecisionDataset(&source);
        grid.SetDecisionCube(&cube);
        window = std::make_unique<TDimOrderFRM>(&grid);
        window->show();
        // The window has to be laid out before itemPoint() can ask the list where its items are.
        QApplication::processEvents();
    }

    QStringList listed() const
    {
        QStringList texts;
        for (int i = 0; i < window->Dim_Fields()->count(); ++i)
            texts << window->Dim_Fields()->item(i)->text();
        return texts;
    }
    // Captions of the working copies, in their order. Comparing them with listed() catches a move
    // that changed the list but not the copies, or the reverse.
    QStringList workNames() const
    {
        QStringList names;
        for (int i = 0; i < window->WorkFields().Count(); ++i)
            names << window->WorkFields().GetCubeField(i)->CubeFieldDisplay();
        return names;
    }
    // The middle of item i in the list's viewport; past the last item for -1.
    QPoint itemPoint(int i) const
    {
        QListWidget *list = window->Dim_Fields();
        if (i < 0) {
            // Six pixels under the last item's lower edge, which is empty list area and hits no
            // item.
            const QRect last = list->visualItemRect(list->item(list->count() - 1));
            return QPoint(last.center().x(), last.bottom() + 6);
        }
        return list->visualItemRect(list->item(i)).center();
    }
    // The buttons argument is the state after the event, so a release passes none. The button that
    // caused the event is the left one, except for a move, which has none.
    void sendMouse(QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
    {
        // A scroll area takes its mouse events on the viewport, in whose coordinates itemPoint()
        // answers. Key events go to the list itself.
        QWidget *viewport = window->Dim_Fields()->viewport();
        QMouseEvent event(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    void sendKey(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window->Dim_Fields(), &event);
    }

    // Members are destroyed in reverse order: the window goes before the grid it was given, and
    // the grid before the cube it is bound to. Keep that order when adding members.
    TUniCube cube;
    TMemTable source;
    TCubeGrid grid;
    std::unique_ptr<TDimOrderFRM> window;
    int builds = 0;
};

// The starting order by caption. Tests also index it to name the item that a move began with.
const QStringList shown = { u"Περιοχή"_s, u"Πόλη"_s, u"Έτος"_s, u"Μήνας"_s, u"Προϊόν"_s };

TEST_F(DimOrderTest, ListsTheShownDimensionsWithCopiesOfThem)
{
    EXPECT_EQ(listed(), shown) << "MonthNo is not shown";
    EXPECT_EQ(workNames(), shown);
    // Index 3 is the month, the dimension here with a sort key of its own; the copy must carry
    // that key along.
    const TDimensionField *copy = static_cast<const TDimensionField *>(window->WorkFields().GetCubeField(3));
    EXPECT_EQ(copy->SortBy(), u"MonthNo"_s);
    EXPECT_NE(copy, cube.FindDimension(u"Month"_s)) << "a copy, not the cube's own";
    EXPECT_EQ(window->btnSelect()->toolTip(), u"Επιλογή"_s);
    EXPECT_EQ(window->btnCancel()->toolTip(), u"Ακύρωση"_s);
}

TEST_F(DimOrderTest, DropsMoveTheItemOnePlaceAtATime)
{
    struct Case {
        const char *name;
        int from; // -1: the empty area below the items
        int target; // -1: below the last item
        QStringList expected;
        int dragIndex;
    };
    // The dragged item ends at the index the target had, and those between shift by one. Taking
    // index 0 onto 3 moves the items at 1, 2 and 3 up to 0, 1 and 2, and the dragged one becomes
    // the fourth.
    const std::vector<Case> cases = {
        { "third onto first", 2, 0, { u"Έτος"_s, u"Περιοχή"_s, u"Πόλη"_s, u"Μήνας"_s, u"Προϊόν"_s }, 2 },
        { "first onto fourth", 0, 3, { u"Πόλη"_s, u"Έτος"_s, u"Μήνας"_s, u"Περιοχή"_s, u"Προϊόν"_s }, 0 },
        { "onto itself", 1, 1, shown, 1 },
        { "below the last goes to the end", 1, -1,
            { u"Περιοχή"_s, u"Έτος"_s, u"Μήνας"_s, u"Προϊόν"_s, u"Πόλη"_s }, 1 },
        { "started on no item", -1, 0, shown, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window starts again from the cube's order, because no earlier case applied its
        // result.
        window = std::make_unique<TDimOrderFRM>(&grid);
        window->show();
        QApplication::processEvents();
        if (c.from >= 0)
            window->Dim_Fields()->setCurrentRow(c.from);
        window->Dim_FieldsStartDrag(itemPoint(c.from));
        EXPECT_EQ(window->DragIndex(), c.dragIndex);
        // Accepted exactly when the drag began on an item. The drop is still sent after a refusal,
        // to show that it then changes nothing.
        EXPECT_EQ(window->Dim_FieldsDragOver(itemPoint(c.target)), c.dragIndex != -1);
        window->Dim_FieldsDragDrop(itemPoint(c.target));
        EXPECT_EQ(listed(), c.expected);
        EXPECT_EQ(workNames(), c.expected) << "the copies follow the list";
        if (c.from >= 0) {
            EXPECT_EQ(window->Dim_Fields()->currentItem()->text(), shown[c.from])
                << "the selection goes along";
        }
    }
}

TEST_F(DimOrderTest, MoveSelectedStopsAtTheEnds)
{
    struct Case {
        int selected, delta;
        QStringList expected;
    };
    // Five items, so row 0 cannot go up and row 4 cannot go down; the other two cases swap a pair
    // of neighbours.
    const std::vector<Case> cases = {
        { 0, -1, shown },
        { 4, +1, shown },
        { 0, +1, { u"Πόλη"_s, u"Περιοχή"_s, u"Έτος"_s, u"Μήνας"_s, u"Προϊόν"_s } },
        { 4, -1, { u"Περιοχή"_s, u"Πόλη"_s, u"Έτος"_s, u"Προϊόν"_s, u"Μήνας"_s } },
    };
    for (const Case &c : cases) {
        window = std::make_unique<TDimOrderFRM>(&grid);
        window->Dim_Fields()->setCurrentRow(c.selected);
        window->MoveSelected(c.delta);
        EXPECT_EQ(listed(), c.expected) << c.selected << " by " << c.delta;
        EXPECT_EQ(workNames(), c.expected);
    }
}

TEST_F(DimOrderTest, TheMouseDragsAnItem)
{
    sendMouse(QEvent::MouseButtonPress, itemPoint(4), Qt::LeftButton);
    // Goes up from the pressed item three pixels at a time with the button held. The first move
    // lies on the press point itself, so the drag has to begin during the later ones.
    for (int y = itemPoint(4).y(); y >= itemPoint(1).y(); y -= 3)
        sendMouse(QEvent::MouseMove, QPoint(itemPoint(4).x(), y), Qt::LeftButton);
    // Read before the release, while the drag is still in progress.
    EXPECT_EQ(window->DragIndex(), 4);
    sendMouse(QEvent::MouseButtonRelease, itemPoint(1), Qt::NoButton);
    EXPECT_EQ(listed(), (QStringList { u"Περιοχή"_s, u"Προϊόν"_s, u"Πόλη"_s, u"Έτος"_s, u"Μήνας"_s }));

    // Pressing below the items and dragging is refused; the drop does nothing.
    const QStringList before = listed();
    sendMouse(QEvent::MouseButtonPress, itemPoint(-1), Qt::LeftButton);
    for (int y = itemPoint(-1).y(); y >= itemPoint(0).y(); y -= 3)
        sendMouse(QEvent::MouseMove, QPoint(itemPoint(0).x(), y), Qt::LeftButton);
    EXPECT_EQ(window->DragIndex(), -1);
    sendMouse(QEvent::MouseButtonRelease, itemPoint(0), Qt::NoButton);
    EXPECT_EQ(listed(), before);
}

TEST_F(DimOrderTest, OkReordersAndRebuildsTheCube)
{
    window->Dim_Fields()->setCurrentRow(4);
    window->Dim_FieldsStartDrag(itemPoint(4));
    window->Dim_FieldsDragDrop(itemPoint(0));
    const int before = builds;
    sendKey(Qt::Key_Return);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // Accepting only sets the result; this separate call reorders and rebuilds the cube. A window
    // that is not run through EditDimensionOrder() needs it made explicitly.
    window->applyResult();
    EXPECT_EQ(builds, before + 1);
    // Listed ones first in list order, each sort key just before its
    // dimension; the hidden MonthNo is that key here.
    EXPECT_EQ(dimensionOrder(cube),
        (QStringList { u"Product"_s, u"Region"_s, u"City"_s, u"Year"_s, u"MonthNo"_s, u"Month"_s }));
    EXPECT_EQ(cube.DataSet()->fieldNames().first(), u"Product"_s) << "the result follows";
}

TEST_F(DimOrderTest, CancelAndEscLeaveTheCubeAlone)
{
    const QStringList order = dimensionOrder(cube);
    for (const bool byKey : { true, false }) {
        window = std::make_unique<TDimOrderFRM>(&grid);
        window->show();
        window->Dim_Fields()->setCurrentRow(3);
        // Makes a change first, so that there is something for the cancel to throw away.
        window->MoveSelected(-1);
        const int before = builds;
        if (byKey)
            sendKey(Qt::Key_Escape);
        else
            window->btnCancel()->click();
        EXPECT_EQ(window->result(), QDialog::Rejected);
        // Called after a rejection on purpose: it must neither rebuild the cube nor alter its
        // order.
        window->applyResult();
        EXPECT_EQ(builds, before);
        EXPECT_EQ(dimensionOrder(cube), order);
    }
    window = std::make_unique<TDimOrderFRM>(&grid);
    window->show();
    window->btnSelect()->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(DimOrderTest, ColoursComeFromTheThemeInForce)
{
    // Themes are numbered from 1 up to and including ThemeCount. Each window is created after its
    // theme is set, so this covers new windows and not a switch while one is open.
    for (int theme = 1; theme <= ThemeCount; ++theme) {
        SetCurrentTheme(theme);
        TDimOrderFRM themed(&grid);
        const TThemeColors colors = themeColors(theme);
        EXPECT_EQ(themed.palette().color(QPalette::Window), colors.AccentColor) << theme;
        EXPECT_EQ(themed.Dim_Fields()->palette().color(QPalette::Base), colors.WindowColor) << theme;
    }
    // The current theme is global to the process, so it is put back for the tests that run later.
    SetCurrentTheme(1);
}

TEST_F(DimOrderTest, EditDimensionOrderRunsTheWindowModallyAndShowsAFailedRebuild)
{
    TScriptedDialogs dialogs;
    // The modal window is answered from the event loop it runs.
    const auto answer = [](bool accept) {
        QTimer::singleShot(0, [accept] {
            auto *modal = qobject_cast<TDimOrderFRM *>(QApplication::activeModalWidget());
            ASSERT_NE(modal, nullptr);
            if (accept)
                modal->accept();
            else
                modal->reject();
        });
    };
    // Drops the fixture's own window, leaving the one that EditDimensionOrder() creates as the
    // only one over the grid.
    window.reset();
    int before = builds;
    answer(false);
    TDimOrderFRM::EditDimensionOrder(&grid);
    EXPECT_EQ(builds, before);
    answer(true);
    TDimOrderFRM::EditDimensionOrder(&grid);
    EXPECT_EQ(builds, before + 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A dimension whose column the source lacks makes the build fail.
    auto *bad = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    bad->SetCubeFieldName(u"Missing"_s);
    // Hidden, so the window does not list it; the failure comes from the rebuild and not from the
    // user's ordering.
    bad->SetShow(false);
    answer(true);
    TDimOrderFRM::EditDimensionOrder(&grid);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(u"Missing"_s)) << dialogs.messages[0].text.toStdString();
}

} // namespace
