/*
 * Exercises the filter window of a pivot bar, from its pure size and position arithmetic up to
 * live windows driven by clicks, keys and menu actions. The live tests build a Bench, which puts a
 * bar over a small test cube, open the window by field name, and change checks in its list. What
 * follows is judged by the dimension's saved filters, the cube's build count and its remaining
 * rows. A closed window is freed by deferred deletion, so the tests call settle() before they look
 * at a QPointer or let the Bench go.
 */
#include "views/cubefilterform.h"
#include "views/cubemask.h"
#include "views/unipivot.h"
#include "views/unipivotbutton.h"

#include "unipivot_testcube.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using pivottest::TestCube;

namespace {

// Brings the effects of a close to completion. Call it while the Bench is still alive, so that the
// window is gone before the button and cube it was opened for.
void settle()
{
    // Deferred deletions are sent explicitly because processEvents() on its own does not carry out
    // a deleteLater() posted outside a running event loop. Without this a QPointer to a closed
    // window would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Returns the checked texts in list order. Checked means the value is kept; the unchecked ones
// become the filter, so tests compare this list with the complement of SavedFilters().
QStringList checkedTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

// Changes one value as a user's tick would. The text must match exactly one item. A failed ASSERT
// leaves only this helper, not the calling test, which then goes on with the list unchanged.
void setCheck(QListWidget *list, const QString &text, bool checked)
{
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    items.front()->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// A pivot bar over the sales cube, on screen at a given place.
struct Bench {
    // Declared before the bar on purpose: members are destroyed in reverse order, so the bar,
    // which is given a raw pointer to the cube, goes first.
    TestCube cube;
    TUniPivot bar;

    explicit Bench(QPoint at = { 40, 40 },
        const std::vector<pivottest::DimensionSpec> &dimensions = pivottest::salesDimensions(),
        std::unique_ptr<TMemTable> table = pivottest::salesTable())
        : cube(dimensions, std::move(table))
    {
        bar.setGeometry(QRect(at, QSize(600, 37)));
        bar.show();
        // The bar gets its cube before the cube is attached. Once the constructor is done the cube
        // has been built exactly once, which is the baseline for the later checks of builds: 1
        // means nothing was recalculated, 2 means one apply.
        bar.SetDecisionCube(cube.cube.get());
        cube.attach();
        bar.resize(600, 37);
    }
    // Looks a button up by field name, not by caption. Buttons without a dimension are skipped,
    // and an unknown name gives null, which open() passes on unchecked.
    TPivotButton *button(const QString &name) const
    {
        for (TPivotButton *b : bar.Buttons())
            if (b->Dimension() && b->Dimension()->CubeFieldName() == name)
                return b;
        return nullptr;
    }
    TCubeFiltersFRM *open(const QString &name) const
    {
        return TCubeFiltersFRM::ShowFilterWindow(button(name));
    }
};

// One integer dimension over a table with the given values (null for none).
const std::vector<pivottest::DimensionSpec> sizeDimension = { { u"Size"_s, u"Μέγεθος"_s } };
// Each value becomes one row with an amount of 1.0, in the order given, so a test can supply
// unsorted values and see what order the window puts them in.
std::unique_ptr<TMemTable> numberTable(const std::vector<QVariant> &values)
{
    std::vector<std::vector<QVariant>> rows;
    for (const QVariant &v : values)
        rows.push_back({ v, QVariant(1.0) });
    return pivottest::makeTable({ { u"Size"_s, ftInteger }, { u"Amount"_s, ftFloat } }, rows);
}

} // namespace

// Width is the button's, capped at 300. Height is 15 per value plus 39, but only while that stays
// below 200; otherwise it is 181.
TEST(FilterWindowGeometry, SizeFollowsTheButtonAndTheNumberOfValues)
{
    struct Case {
        int buttonWidth;
        int values;
        QSize expected;
    };
    // The height is not monotonic around the limit: 10 values give 150 + 39 = 189, which is used
    // as it is, while 11 give 204 and fall back to 181. An empty list keeps the bare 39.
    const std::vector<Case> cases = {
        { 142, 5, { 142, 114 } }, // 5 x 15 + 29 + 10
        { 142, 20, { 142, 181 } }, // 339 is not below 200: the design height
        { 142, 10, { 142, 189 } }, // 189 is below 200, though above the design height
        { 142, 11, { 142, 181 } },
        { 142, 0, { 142, 39 } },
        { 299, 3, { 299, 84 } },
        { 300, 3, { 300, 84 } }, // not narrower: the design width
        { 640, 3, { 300, 84 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCubeFiltersFRM::filterWindowSize(c.buttonWidth, c.values), c.expected)
            << c.buttonWidth << " wide, " << c.values << " values";
}

// Covers the vertical and the horizontal choice separately, then both together on a screen whose
// origin is not 0.
TEST(FilterWindowGeometry, PlacedUnderTheButtonAndKeptOnTheScreen)
{
    struct Case {
        const char *name;
        QRect button;
        QSize window;
        QRect screen;
        QPoint expected;
    };
    const QRect screen(0, 0, 1600, 1000);
    // A button at y 829 ends at 856, and 856 + 114 = 970 is still accepted on a screen 1000 high;
    // 971 is not, so the window goes to 830 - 114 = 716. Sideways, 1500 + 300 passes 1600, so x
    // becomes 1500 + 142 - 300 = 1342. On the second screen, which spans x 1600 to 2880, both
    // rules apply: 2700 + 142 - 300 = 2542 and 900 - 181 = 719.
    const std::vector<Case> cases = {
        { "under the button", { 100, 50, 142, 27 }, { 142, 114 }, screen, { 100, 77 } },
        { "bottom edge just at the limit", { 100, 829, 142, 27 }, { 142, 114 }, screen, { 100, 856 } },
        { "one pixel lower goes above", { 100, 830, 142, 27 }, { 142, 114 }, screen, { 100, 716 } },
        { "near the bottom: above", { 100, 900, 142, 27 }, { 142, 114 }, screen, { 100, 786 } },
        { "past the right edge: right edges line up", { 1500, 50, 142, 27 }, { 300, 181 }, screen,
            { 1342, 77 } },
        { "button not right of the screen's left edge: flush right", { -50, 50, 100, 27 }, { 1700, 181 },
            screen, { -100, 77 } },
        { "a second screen", { 2700, 900, 142, 27 }, { 300, 181 }, { 1600, 0, 1280, 1024 }, { 2542, 719 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCubeFiltersFRM::filterWindowPosition(c.button, c.window, c.screen), c.expected) << c.name;
}

TEST(FilterWindow, ListsTheValuesInTheirTypesOrderWithTheFiltersUnchecked)
{
    // 10 comes before 9 in the table and would also do so as text, so only a numeric sort gives 9,
    // 10. The null counts as a value of its own, listed first with an empty text.
    Bench bench({ 40, 40 }, sizeDimension, numberTable({ 10, 9, QVariant() }));
    TDimensionField *size = bench.cube.dimension(u"Size"_s);
    ASSERT_EQ(size->SavedValues().Count(), 3);
    // The filter is stored before the window opens, because the initial checks are what is being
    // tested.
    size->SavedFilters().Add(u"9"_s);
    TCubeFiltersFRM *window = bench.open(u"Size"_s);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(listTexts(window->chbDimFilter()), QStringList({ u""_s, u"9"_s, u"10"_s }));
    EXPECT_EQ(checkedTexts(window->chbDimFilter()), QStringList({ u""_s, u"10"_s }));
    window->close();
    settle();

    // Filters are found without regard to case.
    Bench sales;
    sales.cube.dimension(u"Product"_s)->SavedFilters().Add(u"ΛΆΔΙ"_s);
    window = sales.open(u"Product"_s);
    EXPECT_EQ(listTexts(window->chbDimFilter()), QStringList({ u"Κρασί"_s, u"Λάδι"_s }));
    EXPECT_EQ(checkedTexts(window->chbDimFilter()), QStringList({ u"Κρασί"_s }));
    window->close();
    settle();
}

TEST(FilterWindow, OpensUnderItsButtonSizedForItsValues)
{
    std::vector<QVariant> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back(i);
    struct Case {
        const char *name;
        std::vector<QVariant> values;
        int height;
    };
    const std::vector<Case> cases = {
        { "five values", { 1, 2, 3, 4, 5 }, 114 },
        { "twenty values", twenty, TCubeFiltersFRM::DesignSize.height() },
    };
    for (const Case &c : cases) {
        // One button fills the bar: 240 wide once resized to 250, 580 in 600.
        for (const auto &[barWidth, windowWidth] : { std::pair(250, 240), std::pair(600, 300) }) {
            SCOPED_TRACE(testing::Message() << c.name << " in a bar of " << barWidth);
            Bench bench({ 40, 40 }, sizeDimension, numberTable(c.values));
            bench.bar.resize(barWidth, 37);
            TPivotButton *button = bench.button(u"Size"_s);
            // Guards the premise of the case: the button must really be narrower than 300 exactly
            // where a narrower window is expected, or the width check below would prove nothing.
            ASSERT_EQ(button->width() < 300, windowWidth < 300);
            TCubeFiltersFRM *window = bench.open(u"Size"_s);
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->size(), QSize(windowWidth, c.height));
            EXPECT_EQ(window->minimumSize(), window->size()) << "it may grow but not shrink";
            // The window is frameless, so pos() is also the corner of its contents and can be
            // compared directly with the button's lower left corner.
            EXPECT_EQ(window->pos(), button->mapToGlobal(QPoint(0, button->height())));
            EXPECT_EQ(window->chbDimFilter()->count(), int(c.values.size()));
            window->close();
            settle();
        }
    }
}

TEST(FilterWindow, GoesAboveItsButtonNearTheBottomOfTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The bar's top is 60 pixels above the last screen row. Region has at least three values, so
    // its window is at least 3 x 15 + 39 = 84 high and cannot fit below.
    Bench bench({ 40, screen.bottom() - 60 });
    TPivotButton *button = bench.button(u"Region"_s);
    TCubeFiltersFRM *window = bench.open(u"Region"_s);
    ASSERT_NE(window, nullptr);
    const QPoint top = button->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(window->pos(), QPoint(top.x(), top.y() - window->height()));
    window->close();
    settle();
}

// Every way of confirming must store the same filter; Shift changes only whether the cube is built
// again.
TEST(FilterWindow, ApplyStoresTheUncheckedValuesAndBuildsUnlessShift)
{
    struct Case {
        const char *name;
        std::function<void(TCubeFiltersFRM *)> confirm;
        bool builds;
    };
    const std::vector<Case> cases = {
        { "select button", [](TCubeFiltersFRM *w) { QTest::mouseClick(w->btnSelect(), Qt::LeftButton); },
            true },
        { "Shift on the select button",
            [](TCubeFiltersFRM *w) { QTest::mouseClick(w->btnSelect(), Qt::LeftButton, Qt::ShiftModifier); },
            false },
        { "Enter in the list", [](TCubeFiltersFRM *w) { QTest::keyClick(w->chbDimFilter(), Qt::Key_Return); },
            true },
        { "keypad Enter",
            [](TCubeFiltersFRM *w) { QTest::keyClick(w->chbDimFilter(), Qt::Key_Enter, Qt::KeypadModifier); },
            true },
        { "ApplyFilter with Shift", [](TCubeFiltersFRM *w) { w->ApplyFilter(Qt::ShiftModifier); }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_EQ(bench.cube.dataRows(), 5);
        // A QPointer, since confirming deletes the window and the test has to notice that without
        // touching freed memory.
        QPointer<TCubeFiltersFRM> window = bench.open(u"Region"_s);
        ASSERT_TRUE(window);
        setCheck(window->chbDimFilter(), u"Βόλος"_s, false);
        setCheck(window->chbDimFilter(), u"Πάτρα"_s, false);
        c.confirm(window);
        settle();
        EXPECT_FALSE(window) << "the window closes and frees itself";
        TDimensionField *region = bench.cube.dimension(u"Region"_s);
        EXPECT_EQ(region->SavedFilters().Texts(), QStringList({ u"Βόλος"_s, u"Πάτρα"_s }));
        // Counts the build made while the Bench was set up, so 1 means no new one. With Shift the
        // filter is already stored, yet the cube still shows all 5 rows; after a build 2 are left.
        EXPECT_EQ(bench.cube.builds, c.builds ? 2 : 1);
        EXPECT_EQ(bench.cube.dataRows(), c.builds ? 2 : 5) << "Shift leaves the grid as it was";
    }
}

// Unchecking everything is a legitimate choice: it is stored as a filter on both products, not
// treated as no filter, and the result is empty.
TEST(FilterWindow, EverythingUncheckedFiltersEveryValueAndLeavesNoRows)
{
    Bench bench;
    TCubeFiltersFRM *window = bench.open(u"Product"_s);
    ASSERT_NE(window, nullptr);
    window->chbDimFilter()->setFocus();
    window->CancelAll()->trigger();
    EXPECT_TRUE(checkedTexts(window->chbDimFilter()).isEmpty());
    window->ApplyFilter(Qt::NoModifier);
    settle();
    EXPECT_EQ(
        bench.cube.dimension(u"Product"_s)->SavedFilters().Texts(), QStringList({ u"Κρασί"_s, u"Λάδι"_s }));
    EXPECT_EQ(bench.cube.result()->recordCount(), 0);
}

TEST(FilterWindow, CancelEscapeAndModifiedKeysLeaveTheFiltersAlone)
{
    struct Case {
        const char *name;
        std::function<void(TCubeFiltersFRM *)> act;
        bool closes;
    };
    const std::vector<Case> cases = {
        { "cancel button", [](TCubeFiltersFRM *w) { QTest::mouseClick(w->btnCancel(), Qt::LeftButton); },
            true },
        { "Escape", [](TCubeFiltersFRM *w) { QTest::keyClick(w->chbDimFilter(), Qt::Key_Escape); }, true },
        { "Shift+Enter is not Enter",
            [](TCubeFiltersFRM *w) { QTest::keyClick(w->chbDimFilter(), Qt::Key_Return, Qt::ShiftModifier); },
            false },
        { "Ctrl+Enter neither",
            [](TCubeFiltersFRM *w) {
                QTest::keyClick(w->chbDimFilter(), Qt::Key_Return, Qt::ControlModifier);
            },
            false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // One value is filtered beforehand and a different one is unchecked in the window. Both
        // storing the edit and clearing the old filter would therefore show up in the check below.
        bench.cube.dimension(u"Region"_s)->SavedFilters().Add(u"Αθήνα"_s);
        QPointer<TCubeFiltersFRM> window = bench.open(u"Region"_s);
        ASSERT_TRUE(window);
        setCheck(window->chbDimFilter(), u"Πάτρα"_s, false);
        c.act(window);
        settle();
        // Escape and the cancel button must free the window, while Enter with a modifier must
        // leave it open, unlike a click with Shift, which applies.
        EXPECT_EQ(!window, c.closes);
        EXPECT_EQ(bench.cube.dimension(u"Region"_s)->SavedFilters().Texts(), QStringList({ u"Αθήνα"_s }));
        EXPECT_EQ(bench.cube.builds, 1);
        // The modified Enter cases leave the window open, so it is closed here and freed by the
        // second settle() before the Bench is destroyed.
        if (window)
            window->close();
        settle();
    }
}

TEST(FilterWindow, PopupMenuChecksAllOrNone)
{
    Bench bench;
    TCubeFiltersFRM *window = bench.open(u"Region"_s);
    ASSERT_NE(window, nullptr);
    QListWidget *list = window->chbDimFilter();
    const QList<QAction *> items = window->PopupMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    struct Item {
        QString caption;
        QKeySequence keys;
    };
    const std::vector<Item> expected = { { u"Επιλογή όλων"_s, QKeySequence(u"Ctrl+A"_s) },
        { u"Ακύρωση όλων"_s, QKeySequence(u"Ctrl+D"_s) }, { u"Φίλτρα"_s, QKeySequence(u"Ctrl+F"_s) } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->text(), expected[size_t(i)].caption);
        EXPECT_EQ(items[i]->shortcut(), expected[size_t(i)].keys);
    }

    const QStringList all = listTexts(list);
    // One value is unchecked first so that selecting all has something to change; a freshly opened
    // window already has everything checked.
    setCheck(list, u"Αθήνα"_s, false);
    window->SelectAll()->trigger();
    EXPECT_EQ(checkedTexts(list), all);
    window->CancelAll()->trigger();
    EXPECT_TRUE(checkedTexts(list).isEmpty());

    // The keys work in the list, over the list's own Ctrl+A.
    window->activateWindow();
    list->setFocus();
    // Shortcuts are matched against the active window, so the key clicks below would miss the
    // actions if activation had not arrived yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(checkedTexts(list), all);
    QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(checkedTexts(list).isEmpty());
    // Checking and unchecking touches only the list; nothing is calculated until the choice is
    // applied.
    EXPECT_EQ(bench.cube.builds, 1);
    window->close();
    settle();
}

TEST(FilterWindow, ClosesWhenItLosesActivationButNotForItsMaskWindow)
{
    Bench bench;
    QPointer<TCubeFiltersFRM> window = bench.open(u"Region"_s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // The mask window takes the activation without closing the filter.
    bool stillOpen = false;
    // Queued before the mask is opened, because triggering the action does not return until the
    // mask closes. The lambda runs inside the mask's own modal loop. If no mask is found, its
    // ASSERT leaves only the lambda and stillOpen stays false, which fails the test afterwards.
    QTimer::singleShot(0, [&] {
        auto *mask = qobject_cast<TCubeMask *>(QApplication::activeModalWidget());
        ASSERT_NE(mask, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(mask));
        // Gives the filter window the chance to react to its lost activation before its state is
        // recorded; looking sooner could pass even if it were about to close.
        QCoreApplication::processEvents();
        stillOpen = window && window->isVisible() && window->maskWindowOpen();
        mask->edFrom()->setText(u"Β"_s);
        QTest::keyClick(mask->edFrom(), Qt::Key_Return);
    });
    window->mnMask()->trigger();
    EXPECT_TRUE(stillOpen);
    ASSERT_TRUE(window);
    // A mask starting from Β unchecks Αθήνα, which sorts before it, and keeps the two later names.
    EXPECT_EQ(checkedTexts(window->chbDimFilter()), QStringList({ u"Βόλος"_s, u"Πάτρα"_s }));

    QWidget other;
    other.setGeometry(700, 500, 50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    settle();
    EXPECT_FALSE(window) << "clicking elsewhere closes without applying";
    // The mask had left Αθήνα unchecked, so an empty filter shows that losing activation throws
    // the pending choice away.
    EXPECT_TRUE(bench.cube.dimension(u"Region"_s)->SavedFilters().IsEmpty());
    EXPECT_EQ(bench.cube.builds, 1);
}

TEST(FilterWindow, GoesWithItsButton)
{
    Bench bench;
    QPointer<TCubeFiltersFRM> window = bench.open(u"Region"_s);
    ASSERT_TRUE(window);
    // Closing the source takes the buttons off the bar. The window must go with its button,
    // without any close() from the test.
    bench.cube.source->close();
    settle();
    EXPECT_EQ(bench.bar.ButtonCount(), 0);
    EXPECT_FALSE(window);
}

TEST(FilterWindow, HintsAndParts)
{
    Bench bench;
    TCubeFiltersFRM *window = bench.open(u"Region"_s);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"Επιλογή"_s);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->btnSelect()->toolTip(), u"Επιλογή (Shift+Click Αλλαγή χωρίς υπολογισμό)"_s);
    EXPECT_EQ(window->btnCancel()->toolTip(), u"Ακύρωση"_s);
    EXPECT_EQ(window->btnSelect()->size(), QSize(23, 22));
    EXPECT_EQ(window->panel_buttons()->height(), TCubeFiltersFRM::ButtonPanelHeight);
    // Both buttons keep to the right edge, select left of cancel.
    EXPECT_EQ(window->btnCancel()->geometry().right(), window->panel_buttons()->width() - 4);
    // QRect::right() is the last column inside the rectangle, so adding 1 means the two buttons
    // touch with no gap.
    EXPECT_EQ(window->btnSelect()->geometry().right() + 1, window->btnCancel()->x());
    // The list fills the window above the buttons, inside the sizing frame.
    const int frame = TCubeFiltersFRM::FrameWidth;
    EXPECT_EQ(window->chbDimFilter()->geometry(),
        QRect(frame, frame, window->width() - 2 * frame,
            window->height() - 2 * frame - TCubeFiltersFRM::ButtonPanelHeight));
    // Growing the window must give all the extra height to the list, while the button panel keeps
    // its fixed height.
    window->resize(window->width() + 40, window->height() + 60);
    EXPECT_EQ(
        window->chbDimFilter()->height(), window->height() - 2 * frame - TCubeFiltersFRM::ButtonPanelHeight);
    window->close();
    settle();
}
